// The registry file as users leave it, read by the saver and written by the dialog's OK: each case is
// the file before (a fixture in registry-cases/, placed as the case says), one operation, and the file
// after. Every operation runs in a child process with an alarm, so a case that would hang fails
// instead of stopping the suite, and the unreadable-file case runs as an ordinary user even when the
// tests run as root.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "settings/RegistrySettings.h"

namespace {

using settings::SaverSettings;

enum class Place { Missing, File, Unreadable, DanglingLink, LinkToDotfile, Fifo, Large };
enum class Op { Read, Write };

struct Case {
  const char* name;
  Place place;
  const char* before;  // fixture placed as the file (or as the link's target)
  Op op;
  const char* after;   // fixture the file must equal afterwards; nullptr: exactly as before
  const char* result;  // a read: the Width it gives; a write: "saved" or a part of the refusal
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Fixture(const char* name) {
  return name == nullptr ? std::string() : Slurp(std::string(GLENMOOR_REGISTRY_CASES) + "/" + name);
}

SaverSettings Defaults() {
  SaverSettings s;
  s.Width = 800;
  return s;
}

SaverSettings Written() {
  SaverSettings s;
  s.ShowFPS = 1;
  s.DigClock_24H = 1;
  s.ShowTime = 0;
  s.ExitOnMouseMove = 0;
  s.SFX = 0;
  s.Music = 1;
  s.UseDesktopSettings = 0;
  s.GammControl = 150;
  s.Height = 768;
  s.Width = 1024;
  s.BitCount = 16;
  s.FSAA = 4;
  s.MusicVolume = 33;
  return s;
}

// Runs the operation in a child (as user nobody when asked and we are root); its report, or "hung".
std::string RunBounded(const std::string& file, Op op, bool asOrdinaryUser) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    alarm(10);
    if (asOrdinaryUser && geteuid() == 0) {
      const gid_t nobody = 65534;
      if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
          setresuid(nobody, nobody, nobody) != 0)
        _exit(3);
    }
    std::string report;
    if (op == Op::Read) {
      SaverSettings s = Defaults();
      settings::ReadSettingsFromRegistry(s, file);
      report = std::to_string(s.Width);
    } else {
      const platform::RegistryStatus status = settings::WriteSettingsToRegistry(Written(), file);
      report = status.ok() ? "saved" : status.message;
    }
    if (write(pipeFds[1], report.data(), report.size()) < 0) _exit(2);
    _exit(0);
  }
  close(pipeFds[1]);
  std::string report;
  char buffer[512];
  ssize_t n = 0;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) report.append(buffer, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return "hung (signal " + std::to_string(WTERMSIG(status)) + ")";
  if (WEXITSTATUS(status) == 3) return "could not become an ordinary user";
  return report;
}

class RegistryCases : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/glenmoor-cases-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    chmod(root_.c_str(), 0755);  // the unreadable case's ordinary user must reach its folder
  }
  void TearDown() override { std::system(("chmod -R u+rwx '" + root_ + "'; rm -rf '" + root_ + "'").c_str()); }

  // Makes a fresh folder with the file placed; returns the path the saver is given.
  std::string Place(const Case& c, int index, std::string* target) {
    const std::string dir = root_ + "/" + std::to_string(index);
    mkdir(dir.c_str(), 0755);
    const std::string file = dir + "/registry.reg";
    *target = file;
    std::string text = Fixture(c.before);
    switch (c.place) {
      case Place::Missing:
        break;
      case Place::File:
        std::ofstream(file, std::ios::binary) << text;
        break;
      case Place::Unreadable:
        chmod(dir.c_str(), 0777);
        std::ofstream(file, std::ios::binary) << text;
        chmod(file.c_str(), 0);
        break;
      case Place::DanglingLink:
        *target = dir + "/gone.reg";
        EXPECT_EQ(symlink("gone.reg", file.c_str()), 0);
        break;
      case Place::LinkToDotfile:
        *target = dir + "/.my-registry";
        std::ofstream(*target, std::ios::binary) << text;
        EXPECT_EQ(symlink(".my-registry", file.c_str()), 0);
        break;
      case Place::Fifo:
        EXPECT_EQ(mkfifo(file.c_str(), 0600), 0);
        break;
      case Place::Large: {
        // Our key first, then a hundred-thousand-line tail past the size any settings file has.
        std::ofstream out(file, std::ios::binary);
        out << text;
        const std::string pad = "; " + std::string(97, 'x') + "\n";
        for (size_t n = text.size(); n <= platform::kMaxRegistryFileBytes; n += pad.size()) out << pad;
        break;
      }
    }
    return file;
  }

  std::string root_;
};

TEST_F(RegistryCases, AReadNeverWritesAndAWriteChangesOnlyItsOwnValues) {
  const Case cases[] = {
      {"no file, read", Place::Missing, nullptr, Op::Read, nullptr, "800"},
      {"no file, write", Place::Missing, nullptr, Op::Write, "new.after-write.reg", "saved"},
      {"other keys, comments and a bad line, read", Place::File, "kept.reg", Op::Read, nullptr, "1280"},
      {"other keys, comments and a bad line, write", Place::File, "kept.reg", Op::Write, "kept.after-write.reg",
       "saved"},
      {"CRLF export without our key, read", Place::File, "crlf-without-key.reg", Op::Read, nullptr, "800"},
      {"CRLF export without our key, write", Place::File, "crlf-without-key.reg", Op::Write,
       "crlf-without-key.after-write.reg", "saved"},
      {"mode 000, read", Place::Unreadable, "kept.reg", Op::Read, nullptr, "800"},
      {"mode 000, write", Place::Unreadable, "kept.reg", Op::Write, nullptr, "Permission denied"},
      {"larger than 8 MiB, read", Place::Large, "kept.reg", Op::Read, nullptr, "800"},
      {"larger than 8 MiB, write", Place::Large, "kept.reg", Op::Write, nullptr, "larger than 8 MiB"},
      {"UTF-16 export, read", Place::File, "utf16-export.reg", Op::Read, nullptr, "800"},
      {"UTF-16 export, write", Place::File, "utf16-export.reg", Op::Write, nullptr, "UTF-16"},
      {"binary garbage, read", Place::File, "garbage.bin", Op::Read, nullptr, "800"},
      {"binary garbage, write", Place::File, "garbage.bin", Op::Write, nullptr, "not a text file"},
      {"dangling link, read", Place::DanglingLink, nullptr, Op::Read, nullptr, "800"},
      {"dangling link, write", Place::DanglingLink, nullptr, Op::Write, "new.after-write.reg", "saved"},
      {"link to a dotfile, read", Place::LinkToDotfile, "kept.reg", Op::Read, nullptr, "1280"},
      {"link to a dotfile, write", Place::LinkToDotfile, "kept.reg", Op::Write, "kept.after-write.reg", "saved"},
      {"FIFO, read", Place::Fifo, nullptr, Op::Read, nullptr, "800"},
      {"FIFO, write", Place::Fifo, nullptr, Op::Write, nullptr, "not a regular file"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string target;
    const std::string file = Place(c, index++, &target);
    struct stat before {};
    const bool existed = lstat(file.c_str(), &before) == 0;
    const std::string textBefore = c.place == Place::Fifo ? std::string() : Slurp(target);
    const std::string report = RunBounded(file, c.op, c.place == Place::Unreadable);

    if (std::strcmp(c.result, "saved") == 0 || c.op == Op::Read) {
      EXPECT_EQ(report, c.result);
    } else {
      EXPECT_NE(report.find(c.result), std::string::npos) << report;
      EXPECT_NE(report.find("was left as it was"), std::string::npos) << report;
    }

    // The path keeps its kind: a link stays a link, a FIFO a FIFO, nothing appears where nothing was.
    struct stat after {};
    const bool exists = lstat(file.c_str(), &after) == 0;
    if (c.op == Op::Read || existed) {
      EXPECT_EQ(exists, existed);
      if (existed && exists) {
        EXPECT_EQ(after.st_mode, before.st_mode);
      }
    }
    if (c.place == Place::Fifo) continue;
    struct stat targetStat {};
    const bool targetExists = stat(target.c_str(), &targetStat) == 0;
    if (c.after == nullptr) {
      EXPECT_EQ(targetExists, !textBefore.empty() || c.place == Place::File);
      EXPECT_TRUE(Slurp(target) == textBefore) << "the file changed";
    } else {
      EXPECT_TRUE(targetExists);
      EXPECT_EQ(Slurp(target), Fixture(c.after));
    }
    // A read leaves nothing behind, not even a lock file.
    if (c.op == Op::Read) {
      struct stat lockStat {};
      EXPECT_NE(stat((target + ".lock").c_str(), &lockStat), 0);
    }
  }
}

}  // namespace
