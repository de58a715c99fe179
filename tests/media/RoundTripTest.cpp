/*
 * Packs generated files with WriteArchive, reads them back with ExtractEntry and compares each
 * byte. The generators use fixed seeds, so each run packs the same data, and the main set is built
 * once and shared between tests. Several tests also walk the finished archive to check the method,
 * the sizes and the audio header the writer chose. The last test hands the archives to the
 * external program unar, which would expose a mistake that writer and reader have in common.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <random>

#include "media/ArchiveReader.h"
#include "media/MediaArchive.h"
#include "tests/media/ArchiveTestUtil.h"
#include "tools/archive/ArchiveWriter.h"

namespace {

namespace fs = std::filesystem;
using archive::PackEntry;
using archive_test::BlobOf;

// Picks from 18 words at random, with a line break after about one word in eleven, so the text is
// full of repeats and packs well. The final resize cuts the last word to reach the exact size.
std::vector<uint8_t> Text(size_t size, uint32_t seed) {
  static const char* words[] = {"forest", "river", "the", "of", "glen", "moor", "light", "shaft", "smoke",
                                "bridge", "and", "grass", "sways", "in", "wind", "camera", "track", "birds"};
  std::mt19937 rng(seed);
  std::vector<uint8_t> out;
  while (out.size() < size) {
    const char* w = words[rng() % std::size(words)];
    out.insert(out.end(), w, w + std::strlen(w));
    out.push_back(rng() % 11 == 0 ? '\n' : ' ');
  }
  out.resize(size);
  return out;
}

std::vector<uint8_t> Binary(size_t size, uint32_t seed) {
  // Records of little-endian integers and floats, the shape of the world files.
  std::mt19937 rng(seed);
  std::vector<uint8_t> out;
  float x = 0;
  for (uint32_t i = 0; out.size() < size; ++i) {
    // Grows by 0 to 1.98 per record, so neighbouring records have similar but not equal bytes.
    x += float(rng() % 100) / 50.0f;
    uint8_t rec[12];
    std::memcpy(rec, &i, 4);
    std::memcpy(rec + 4, &x, 4);
    const uint32_t tag = rng() % 4;
    std::memcpy(rec + 8, &tag, 4);
    out.insert(out.end(), rec, rec + 12);
  }
  // Whole 12-byte records can overshoot: for 20000 bytes, 1667 records make 20004 and the last
  // four are dropped.
  out.resize(size);
  return out;
}

// Noise with next to nothing to compress, which shows how a method copes when packing can't gain
// anything.
std::vector<uint8_t> Random(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(size);
  for (uint8_t& b : out) b = uint8_t(rng());
  return out;
}

// Run lengths range from 1 to 700: i = 0 gives 1, i = 1 gives 38, and i = 19 gives 1 + 703 % 700 =
// 4. The byte value wraps after 255.
std::vector<uint8_t> Runs(size_t size) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; out.size() < size; ++i) out.insert(out.end(), 1 + (i * 37) % 700, uint8_t(i));
  out.resize(size);
  return out;
}

// Text with whole passages repeated from more than a window back and from just inside it, so matches
// reach across the window's wrap.
std::vector<uint8_t> Wrapping() {
  std::vector<uint8_t> out = Text(700 * 1024, 11);
  // Noise offers hardly any matches, so this stretch fills the window with new bytes.
  const std::vector<uint8_t> middle = Random(400 * 1024, 12);
  out.insert(out.end(), middle.begin(), middle.end());
  out.insert(out.end(), out.begin() + 5000, out.begin() + 400 * 1024);
  return out;
}

// A RIFF WAVE file whose samples interleave `channels` smooth byte signals of different pitch.
std::vector<uint8_t> Wave(uint32_t channels, size_t frames) {
  // A 44-byte header for 8-bit PCM at 22050 Hz (0x5622). With one byte per sample, a frame has as
  // many bytes as there are channels.
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                              16, 0, 0, 0, 1, 0, uint8_t(channels), 0, 0x22, 0x56, 0, 0, 0, 0, 0, 0,
                              uint8_t(channels), 0, 8, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
  // Adds noise of -3 to 3 to a wave of height 90 around 128, so samples stay between 35 and 221
  // and never wrap around a byte.
  std::mt19937 rng(channels);
  for (size_t f = 0; f < frames; ++f)
    for (uint32_t c = 0; c < channels; ++c)
      out.push_back(uint8_t(128 + 90 * std::sin(double(f) * 0.01 * (c + 1) + c) + int(rng() % 7) - 3));
  return out;
}

std::vector<PackEntry> Corpus() {
  // Covers the extremes: no data, a single byte, long runs, noise, and a file larger than the
  // decoder's window.
  std::vector<PackEntry> entries = {
      {"Data\\Cam_Tracks.evd", Binary(20000, 1)},
      {"Data\\empty.bin", {}},
      {"Data\\one.txt", {'x'}},
      {"Data\\runs.bin", Runs(90000)},
      {"Models\\random.bin", Random(70000, 2)},
      {"shaders\\River.vsh", Text(5000, 3)},
      {"texture\\wrap.bin", Wrapping()},
      {"zz\\text.txt", Text(150000, 4)},
      {"sound\\stereo.wav", Wave(2, 40000)},
  };
  // Thirty small files, from 50 to 50 + 29 * 37 = 1123 bytes, make the walk cross many headers.
  for (int i = 0; i < 30; ++i) entries.push_back({"many\\f" + std::to_string(100 + i), Text(50 + i * 37, 100 + i)});
  // Sorting by byte value puts capitals first and leaves zz\text.txt last, right after the large
  // wrapping file.
  std::sort(entries.begin(), entries.end(), [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
  return entries;
}

const std::vector<PackEntry>& SharedCorpus() {
  // Built on first use and kept until the program ends, so the nine modes don't each generate it
  // again.
  static const std::vector<PackEntry> corpus = Corpus();
  return corpus;
}

struct Mode { int method; bool solid; };

class RoundTrip : public ::testing::TestWithParam<Mode> {};

TEST_P(RoundTrip, EveryEntryComesBackWhole) {
  const Mode mode = GetParam();
  const std::vector<PackEntry>& corpus = SharedCorpus();
  std::vector<uint8_t> bytes;
  ASSERT_EQ(archive::WriteArchive(corpus, archive::PackOptions{mode.method, mode.solid}, &bytes), "");
  media::ResourceBlob blob = BlobOf(bytes);
  // Last entry first: in a solid archive that unpacks every entry before it through the window.
  for (auto it = corpus.rbegin(); it != corpus.rend(); ++it) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // Passes the stored name with its backslashes and no password.
    ASSERT_EQ(media::ExtractEntry(&data, &size, it->name.c_str(), &blob, nullptr), 1) << it->name;
    // The size is tested first because memcmp must not be given a null pointer, which an empty
    // entry may have.
    EXPECT_TRUE(size == it->data.size() && (size == 0 || std::memcmp(data, it->data.data(), size) == 0)) << it->name;
    std::free(data);
  }
  // The method byte is the one asked for, and compressed entries come out smaller where they can.
  media::ResourceBlob walkBlob = BlobOf(bytes);
  media::ArchiveWalk walk(walkBlob);
  ASSERT_TRUE(walk.ReadArchiveHeader());
  media::ArchiveEntry e;
  while (walk.Next(&e) == media::WalkResult::Entry) {
    // Entries without data are left out of the method check.
    if (e.unpackedSize == 0) continue;
    // The header stores the method as an ASCII digit: method 3 is 0x33.
    EXPECT_EQ(e.method, 0x30 + mode.method) << e.name;
    EXPECT_EQ(e.unpackVersion, 20);
    if (mode.method > 0 && e.name == "zz\\text.txt") {
      // 150000 bytes made of 18 words must shrink below 75000.
      EXPECT_LT(e.packedSize, e.unpackedSize / 2);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, RoundTrip,
                         ::testing::Values(Mode{0, false}, Mode{1, false}, Mode{2, false}, Mode{3, false},
                                           Mode{4, false}, Mode{5, false}, Mode{1, true}, Mode{3, true},
                                           Mode{5, true}),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                           // Test names must be unique, so the solid modes get a suffix: Method3
                           // and Method3Solid.
                           return "Method" + std::to_string(info.param.method) + (info.param.solid ? "Solid" : "");
                         });

// Sampled sound goes out in audio mode with the channel count that fits it, and comes back whole.
TEST(RoundTrip, SoundInAudioModeWithOneToFourChannels) {
  for (uint32_t channels = 1; channels <= 4; ++channels) {
    const std::vector<PackEntry> entries = {{"a.wav", Wave(channels, 30000)}, {"b.txt", Text(3000, 5)}};
    std::vector<uint8_t> bytes;
    ASSERT_EQ(archive::WriteArchive(entries, archive::PackOptions{3, true}, &bytes), "");
    media::ResourceBlob blob = BlobOf(bytes);
    media::ArchiveWalk walk(blob);
    ASSERT_TRUE(walk.ReadArchiveHeader());
    media::ArchiveEntry e;
    ASSERT_EQ(walk.Next(&e), media::WalkResult::Entry);
    // The first byte of the packed data holds the mode: 0x80 marks audio, and bits 4 and 5 hold
    // the channel count less one. For three channels, 0xA0 gives (0xA0 >> 4) & 3 = 2, plus 1 = 3.
    const uint8_t header = bytes[e.dataStart];
    EXPECT_EQ(header & 0x80, 0x80) << channels << " channels: not in audio mode";
    EXPECT_EQ(((header >> 4) & 3) + 1u, channels);
    EXPECT_LT(e.packedSize, e.unpackedSize / 2);
    ASSERT_EQ(walk.Next(&e), media::WalkResult::Entry);
    // Solid packing was asked for, yet the text after the sound must not depend on the audio
    // stream before it.
    EXPECT_FALSE(e.IsSolid()) << "the entry after a sound starts its own stream";
    for (const PackEntry& entry : entries) {
      uint8_t* data = nullptr;
      uint32_t size = 0;
      ASSERT_EQ(media::ExtractEntry(&data, &size, entry.name.c_str(), &blob, nullptr), 1) << channels;
      EXPECT_TRUE(size == entry.data.size() && (size == 0 || std::memcmp(data, entry.data.data(), size) == 0)) << channels;
      std::free(data);
    }
  }
}

TEST(RoundTrip, HigherMethodsAreNotLarger) {
  const std::vector<PackEntry> corpus = {{"text", Text(300000, 9)}, {"binary", Binary(200000, 10)}};
  // Starts at the largest value so that method 1 passes; methods 3 and 5 are then each held to the
  // size before them.
  size_t previous = SIZE_MAX;
  for (int method = 1; method <= 5; method += 2) {
    std::vector<uint8_t> bytes;
    ASSERT_EQ(archive::WriteArchive(corpus, archive::PackOptions{method, false}, &bytes), "");
    EXPECT_LE(bytes.size(), previous) << "method " << method;
    previous = bytes.size();
  }
}

// An independent RAR reader must accept what pack writes.
TEST(RoundTrip, AnotherReaderAcceptsOurArchives) {
  if (std::system("command -v unar >/dev/null 2>&1") != 0) GTEST_SKIP() << "unar is not installed";
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // string literal.
  char pattern[] = "/tmp/glenmoor-unar-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  std::vector<PackEntry> corpus = SharedCorpus();
  // Only the names used to find the unpacked files get forward slashes; the archives are written
  // from an unchanged copy with backslashes.
  for (PackEntry& e : corpus) std::replace(e.name.begin(), e.name.end(), '\\', '/');
  for (const Mode mode : {Mode{0, false}, Mode{3, false}, Mode{5, true}}) {
    std::vector<PackEntry> entries = SharedCorpus();
    std::vector<uint8_t> bytes;
    ASSERT_EQ(archive::WriteArchive(entries, archive::PackOptions{mode.method, mode.solid}, &bytes), "");
    // The paths carry the method but not the solid flag, so the modes listed above need different
    // method numbers.
    const fs::path archivePath = dir / ("m" + std::to_string(mode.method) + ".rar");
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before unar opens it.
    std::ofstream(archivePath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const fs::path out = dir / ("out" + std::to_string(mode.method));
    // -no-directory keeps unar from adding a folder of its own, so each file lands at out / name,
    // where the loop below looks for it.
    const std::string command = "unar -q -no-directory -o '" + out.string() + "' '" + archivePath.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    for (const PackEntry& e : corpus) {
      const std::vector<uint8_t> got = archive_test::ReadFile((out / e.name).string());
      EXPECT_TRUE(got == e.data) << "method " << mode.method << " " << e.name;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
