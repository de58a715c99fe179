// archive_bench [--quick]: measures, on one deterministic corpus of mixed compressible data (about 20 MB
// in five files), in the same run:
//   - our decode (walk, unpack and CRC check of every entry, in memory) against zlib's inflate of the
//     same files compressed as gzip streams at level 6 (CRC checked too); goal: ratio <= 1.0;
//   - our extraction to disk (glenmoor-archive extract) against unar extracting the same archive;
//     goal: ours at least 3x faster;
//   - our packed size at method 3 against gzip -6 (zlib's and, when installed, the gzip program's);
//     goal: smaller;
//   - the encoder's speed at method 3.
// Times are the best of several runs. --quick uses a 4 MB corpus (for a smoke run).
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/ArchiveReader.h"
#include "media/Crc32.h"
#include "tools/archive/ArchiveWriter.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// xorshift64*: the corpus must be the same on every machine and every run.
struct Random {
  // Must not start at zero: the shifts and xors would keep it zero and every draw would be 0. The
  // seeds in main are 1 to 5.
  uint64_t s;
  uint32_t Next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    // The upper half of the product is returned, since its bits are better mixed than the low
    // ones.
    return uint32_t((s * 2685821657736338717ull) >> 32);
  }
};

// Builds the vocabulary first, from the same generator, so the seed fixes both the words and their
// order. Words have 2 to 10 letters.
std::vector<uint8_t> MakeText(size_t size, uint64_t seed) {
  // Words of a few hundred-word vocabulary with a skewed frequency, in sentences and lines.
  Random r{seed};
  std::vector<std::string> vocabulary;
  for (int i = 0; i < 600; ++i) {
    std::string w;
    const int n = 2 + int(r.Next() % 9);
    for (int k = 0; k < n; ++k) w += char('a' + r.Next() % 26);
    vocabulary.push_back(w);
  }
  std::vector<uint8_t> out;
  int column = 0;
  while (out.size() < size) {
    const uint32_t a = r.Next() % 600, b = r.Next() % 600;
    // Taking the smaller of two draws and squaring it favours low indices: 300 and 450 give 300 *
    // 300 / 600 = 150. The largest result is 599 * 599 / 600 = 598, inside the vocabulary.
    const std::string& w = vocabulary[std::min(a, b) * std::min(a, b) / 600];
    out.insert(out.end(), w.begin(), w.end());
    column += int(w.size()) + 1;
    if (r.Next() % 13 == 0) out.push_back(',');
    if (column > 72) {
      out.push_back('\n');
      column = 0;
    } else {
      out.push_back(' ');
    }
  }
  // The last word usually overshoots, so the text is cut to the exact size, perhaps in the middle
  // of a word.
  out.resize(size);
  return out;
}

std::vector<uint8_t> MakeRecords(size_t size, uint64_t seed) {
  // Vertex-like records: slowly varying floats, small indices, flags.
  Random r{seed};
  std::vector<uint8_t> out;
  float x = 0, y = 0, z = 0;
  for (uint32_t i = 0; out.size() < size; ++i) {
    // A random walk in steps of -1.00 to +0.99. The cast to int comes before the subtraction,
    // which would otherwise wrap in unsigned arithmetic.
    x += float(int(r.Next() % 200) - 100) * 0.01f;
    y = std::sin(float(i) * 0.01f) * 40.0f;
    z += 0.25f;
    const float u = float(i % 64) / 64.0f, v = float((i / 64) % 64) / 64.0f;
    const uint32_t index = i / 3 + r.Next() % 4, flags = (i % 7 == 0) ? 1 : 0;
    const float rec[5] = {x, y, z, u, v};
    const size_t at = out.size();
    // Each record is 28 bytes: five floats (20), the index (4) and the flags (4). Copying them one
    // by one keeps the layout free of padding.
    out.resize(at + 28);
    std::memcpy(out.data() + at, rec, 20);
    std::memcpy(out.data() + at + 20, &index, 4);
    std::memcpy(out.data() + at + 24, &flags, 4);
  }
  out.resize(size);
  return out;
}

// Only whole pixels are written; when size is not a multiple of 3, the one or two bytes left over
// stay zero.
std::vector<uint8_t> MakeImage(size_t size, uint64_t seed) {
  // RGB scanlines of smooth shapes with a little noise, like an uncompressed texture.
  Random r{seed};
  std::vector<uint8_t> out(size);
  const size_t width = 1024;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    const size_t px = i / 3, xx = px % width, yy = px / width;
    const double f = std::sin(double(xx) * 0.02) * std::cos(double(yy) * 0.015);
    // With f between -1 and 1, red stays within 20..184 and green within 80..202, so neither
    // conversion to a byte wraps.
    out[i] = uint8_t(100 + 80 * f + (r.Next() % 5));
    out[i + 1] = uint8_t(140 + 60 * f + (r.Next() % 3));
    // Blue carries no noise: it is a checkerboard of 64-pixel squares.
    out[i + 2] = uint8_t(((xx / 64 + yy / 64) % 2) ? 200 : 40);
  }
  return out;
}

std::vector<uint8_t> MakeSparse(size_t size, uint64_t seed) {
  Random r{seed};
  std::vector<uint8_t> out(size, 0);
  // Steps of 1 to 300 leave about one byte in 150 written, and the rest zero.
  for (size_t i = 0; i < size; i += 1 + r.Next() % 300) out[i] = uint8_t(r.Next());
  return out;
}

// Bytes without any pattern, which a compressor cannot be expected to shrink.
std::vector<uint8_t> MakeRandom(size_t size, uint64_t seed) {
  Random r{seed};
  std::vector<uint8_t> out(size);
  for (uint8_t& b : out) b = uint8_t(r.Next());
  return out;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

template <typename F>
double Best(int runs, F f) {
  // Starts above any real time, so the first run always replaces it. The function is called afresh
  // for each run and must therefore reset its own output.
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    f();
    best = std::min(best, Seconds(t0, Clock::now()));
  }
  return best;
}

std::vector<uint8_t> GzipCompress(const std::vector<uint8_t>& in, int level) {
  z_stream z{};
  // 15 is the largest window (32 KB) and the added 16 selects the gzip wrapper; 8 is zlib's
  // default memory level.
  deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflateBound needs the initialised stream, as the bound depends on its settings. The buffer
  // must hold the whole result, because the single deflate call below has to reach the end of the
  // stream.
  std::vector<uint8_t> out(deflateBound(&z, in.size()) + 64);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int rc = deflate(&z, Z_FINISH);
  if (rc != Z_STREAM_END) std::abort();
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The caller sizes out to the uncompressed length beforehand; it is not resized here. A buffer too
// small keeps inflate from reaching the end of the stream, and the program aborts.
void GzipInflate(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) {
  z_stream z{};
  inflateInit2(&z, 15 + 16);  // gzip wrapper: zlib checks the CRC-32 of the output
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out->data();
  z.avail_out = uInt(out->size());
  if (inflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
  inflateEnd(&z);
}

// Returns the command's exit code, or -1 when it did not exit normally, such as when a signal
// killed it.
int Run(const std::string& command) {
  const int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  // The unit of the corpus sizes: 1 MiB, or 200 KiB with --quick. The five files add up to 20
  // units, so 20,971,520 or 4,096,000 bytes.
  const size_t mb = quick ? 200 * 1024 : 1024 * 1024;
  std::vector<archive::PackEntry> corpus = {
      {"corpus\\image.rgb", MakeImage(4 * mb, 3)},
      {"corpus\\random.bin", MakeRandom(1 * mb, 5)},
      {"corpus\\records.bin", MakeRecords(6 * mb, 2)},
      {"corpus\\sparse.bin", MakeSparse(1 * mb, 4)},
      {"corpus\\text.txt", MakeText(8 * mb, 1)},
  };
  size_t total = 0;
  for (const auto& e : corpus) total += e.data.size();
  std::printf("corpus: %zu bytes in %zu files (text, records, image, sparse, random)\n", total, corpus.size());

  // Encoding, method 3.
  std::vector<uint8_t> archiveBytes;
  const double encodeTime = Best(quick ? 1 : 2, [&] {
    // Every run encodes from an empty buffer, and the last run's bytes are the ones used from here
    // on. WriteArchive returns a text that is empty on success.
    archiveBytes.clear();
    if (!archive::WriteArchive(corpus, archive::PackOptions{3, false}, &archiveBytes).empty()) std::abort();
  });
  // Kept in corpus order: gz[i] is the stream of corpus[i], which the zlib decoding below relies
  // on.
  std::vector<std::vector<uint8_t>> gz;
  const double gzipTime = Best(quick ? 1 : 2, [&] {
    gz.clear();
    for (const auto& e : corpus) gz.push_back(GzipCompress(e.data, 6));
  });
  size_t gzTotal = 0;
  for (const auto& g : gz) gzTotal += g.size();

  // Decoding in memory.
  const int runs = quick ? 2 : 5;
  std::vector<std::vector<uint8_t>> outputs;
  // Allocated at full size before the clock starts, so neither decoder is charged for its output
  // buffers; both write into the same ones.
  for (const auto& e : corpus) outputs.emplace_back(e.data.size());
  const double ourDecode = Best(runs, [&] {
    media::ResourceBlob blob{archiveBytes.data(), uint32_t(archiveBytes.size()), 0};
    media::ArchiveReader reader(blob);
    if (!reader.Open()) std::abort();
    media::ArchiveEntry entry;
    // Entries are matched to buffers by position alone, so the archive must list them in corpus
    // order. Any result other than Entry ends the walk, including a failure, which the comparison
    // after the timing is there to notice.
    for (size_t i = 0; reader.Next(&entry) == media::WalkResult::Entry; ++i) {
      uint32_t written = 0;
      if (reader.Unpack(entry, outputs[i].data(), &written) != media::UnpackResult::Ok) std::abort();
    }
  });
  // Checked outside the timed part, and before zlib writes over the same buffers. A file that was
  // never unpacked would still be all zeros and differ.
  for (size_t i = 0; i < corpus.size(); ++i)
    if (outputs[i] != corpus[i].data) std::abort();
  const double zlibDecode = Best(runs, [&] {
    for (size_t i = 0; i < corpus.size(); ++i) GzipInflate(gz[i], &outputs[i]);
  });

  std::printf("encode method 3: %.3f s, %.1f MB/s; zlib level 6: %.3f s, %.1f MB/s\n", encodeTime,
              double(total) / 1e6 / encodeTime, gzipTime, double(total) / 1e6 / gzipTime);
  // Compares one archive holding all five files, its headers included, with the sum of five
  // separate gzip streams. Below 1 means ours is smaller.
  std::printf("size: ours (method 3 archive) %zu bytes (%.2f%%); zlib gzip -6 streams %zu bytes; ours/zlib %.3f\n",
              archiveBytes.size(), 100.0 * double(archiveBytes.size()) / double(total), gzTotal,
              double(archiveBytes.size()) / double(gzTotal));
  std::printf("decode in memory: ours %.3f s (%.0f MB/s), zlib inflate %.3f s (%.0f MB/s); ours/zlib %.3f\n",
              ourDecode, double(total) / 1e6 / ourDecode, zlibDecode, double(total) / 1e6 / zlibDecode,
              ourDecode / zlibDecode);

  // On disk: the gzip program, our tool's extract and unar on the same archive.
  char pattern[] = "/tmp/glenmoor-archive-bench-XXXXXX";
  // mkdtemp writes the chosen name over the X's, which is why pattern is a writable array and not
  // a pointer to a literal.
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path dir = pattern;
  const fs::path archivePath = dir / "corpus.rar";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // another program opens it.
  std::ofstream(archivePath, std::ios::binary).write(reinterpret_cast<const char*>(archiveBytes.data()),
                                                      std::streamsize(archiveBytes.size()));
  fs::create_directories(dir / "plain");
  for (const auto& e : corpus) {
    // Drops the folder: "corpus\text.txt" becomes "text.txt". Without a backslash, npos + 1 wraps
    // to 0 and the whole name is kept.
    const std::string name = e.name.substr(e.name.find('\\') + 1);
    std::ofstream(dir / "plain" / name, std::ios::binary).write(reinterpret_cast<const char*>(e.data.data()),
                                                                 std::streamsize(e.data.size()));
  }
  if (Run("command -v gzip >/dev/null 2>&1") == 0) {
    size_t gzipProgram = 0;
    for (const auto& e : corpus) {
      const std::string name = e.name.substr(e.name.find('\\') + 1);
      // -n leaves the file name and time out of the header, and -c writes to standard output, so
      // the plain file stays in place.
      const std::string cmd = "gzip -6 -n -c '" + (dir / "plain" / name).string() + "' > '" +
                              (dir / (name + ".gz")).string() + "'";
      if (Run(cmd) != 0) std::abort();
      gzipProgram += fs::file_size(dir / (name + ".gz"));
    }
    std::printf("size: gzip -6 program %zu bytes; ours/gzip %.3f\n", gzipProgram,
                double(archiveBytes.size()) / double(gzipProgram));
  }
  const std::string tool = GLENMOOR_ARCHIVE_TOOL;
  const int diskRuns = quick ? 1 : 3;
  const double ourExtract = Best(diskRuns, [&] {
    // Clearing the previous output is part of the measured time, as is starting the shell and the
    // tool. The unar run below does the same, so both carry these costs.
    fs::remove_all(dir / "ours");
    if (Run("'" + tool + "' extract '" + archivePath.string() + "' -o '" + (dir / "ours").string() + "' >/dev/null") != 0)
      std::abort();
  });
  if (Run("command -v unar >/dev/null 2>&1") == 0) {
    const double unarExtract = Best(diskRuns, [&] {
      fs::remove_all(dir / "unar");
      if (Run("unar -q -f -no-directory -o '" + (dir / "unar").string() + "' '" + archivePath.string() + "' >/dev/null") != 0)
        std::abort();
    });
    // This ratio is the other way round from the decode one: unar's time over ours, so larger is
    // better and 3 is the goal.
    std::printf("extract to disk: ours %.3f s, unar %.3f s; unar/ours %.2f\n", ourExtract, unarExtract,
                unarExtract / ourExtract);
  } else {
    std::printf("extract to disk: ours %.3f s; unar is not installed\n", ourExtract);
  }
  fs::remove_all(dir);
  return 0;
}
