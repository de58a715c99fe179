// Raw streams for the RAR 2.0 decoder: two entries, the second continuing the first (solid), with
// unpacked sizes taken from the input; the output buffers must never be overrun.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "media/RarDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Header: the two unpacked sizes and the length of the first stream, 4 bytes each.
  if (size < 12) return 0;
  uint32_t header[3];
  std::memcpy(header, data, 12);
  // Up to 2 MiB each, so the window wraps.
  const uint32_t sizes[2] = {header[0] & 0x1FFFFF, header[1] & 0x1FFFFF};
  data += 12;
  size -= 12;
  const size_t split = header[2] <= size ? header[2] : size;
  static std::unique_ptr<uint8_t[]> window(new uint8_t[media::RarDecoder::kWindowSize]);
  auto decoder = std::make_unique<media::RarDecoder>();
  const std::span<const uint8_t> parts[2] = {{data, split}, {data + split, size - split}};
  for (int i = 0; i < 2; ++i) {
    // Exactly the unpacked size, so the sanitizer sees any write past it.
    std::vector<uint8_t> out(sizes[i]);
    uint32_t written = 0;
    decoder->Decompress(window.get(), parts[i], sizes[i], i == 1, out.data(), &written);
    if (written > sizes[i]) std::abort();
  }
  return 0;
}
