// RarEncoder: compresses entries into RAR 2.0 LZ streams that the program's decoder (and other RAR 2.0
// readers) unpack: LZ77 over hash chains reaching back through the 1 MiB window, canonical Huffman
// codes of at most 15 bits, tables delta-coded against the previous ones, the repeat and old-distance
// symbols, and new tables wherever a block's statistics make them pay.
//
// One encoder serves one archive. Encode is called once per entry, in archive order; a solid entry
// continues the dictionary, the distances and the tables of the entries before it, exactly as the
// decoder will. Sampled sound is also coded in the audio mode (deltas against the decoder's adaptive
// predictor) when that comes out smaller. Levels 1 to 5 trade speed for size (longer chains, lazy matching). Memory: the hash
// chains (about 4.5 MiB) and a copy of the entry plus up to 1 MiB of history.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace archive {

class RarEncoder {
 public:
  explicit RarEncoder(int level);
  ~RarEncoder();
  RarEncoder(const RarEncoder&) = delete;
  RarEncoder& operator=(const RarEncoder&) = delete;

  // Appends the packed stream of one entry to out. A sampled sound (a RIFF WAVE file) that is not solid
  // may come out in audio mode, whichever is smaller.
  void Encode(const uint8_t* data, size_t size, bool solid, std::vector<uint8_t>* out);

  // False after an entry in audio mode: the next entry must then start its own stream (not solid).
  bool CanContinue() const;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace archive
