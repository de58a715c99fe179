#include "media/RarDecoder.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "media/RarTables.h"

namespace media {

namespace {

using namespace rar;

// Refill thresholds: the main loop, the start of a table read and each symbol of a table read. Between
// two checks the reader consumes less than the bytes left behind the threshold.
constexpr int kMainRefill = 8162;
constexpr int kTableRefill = 8167;
constexpr int kTableSymbolRefill = 8187;
// A refill keeps the buffer's last 32 bytes, so a pending multi-byte read is never split.
constexpr int kKeptBytes = 32;

// The window must keep this many free bytes ahead of the write position: the longest match is 260.
constexpr uint32_t kFlushMargin = 270;
constexpr uint32_t kMaxMatchLength = 260;
// A regular match: 15-bit symbol, 5 extra length bits, 15-bit distance symbol, 16 extra distance bits,
// from any bit position.
constexpr int kMaxSymbolInput = 7;

constexpr uint32_t kNewTablesAudio = 256;
constexpr uint32_t kNewTablesLz = 269;

}  // namespace

RarDecoder::RarDecoder() { ResetState(); }

void RarDecoder::ResetState() {
  currentChannel_ = 0;
  channelDelta_ = 0;
  for (AudioChannel& c : audioChannels_) c = AudioChannel{};
  std::memset(oldDistances_, 0, sizeof(oldDistances_));
  oldDistanceCount_ = 0;
  lastDistance_ = 0;
  lastLength_ = 0;
  std::memset(previousLengths_, 0, sizeof(previousLengths_));
  writePos_ = 0;
  flushedPos_ = 0;
  audio_ = false;
  channels_ = 1;
}

void RarDecoder::FillInput() {
  const size_t n = std::min<size_t>(kInputSize, packed_.size() - packedRead_);
  if (n > 0) std::memcpy(input_, packed_.data() + packedRead_, n);
  std::memset(input_ + n, 0, sizeof(input_) - n);
  packedRead_ += n;
  inputEnd_ = int(n);
}

void RarDecoder::RefillInput() {
  assert(inPos_ >= kInputSize - kKeptBytes && inPos_ < kInputSize);
  const int keptValid = std::max(0, inputEnd_ - (kInputSize - kKeptBytes));
  std::memmove(input_, input_ + kInputSize - kKeptBytes, kKeptBytes);
  inPos_ -= kInputSize - kKeptBytes;
  const size_t n = std::min<size_t>(kInputSize - kKeptBytes, packed_.size() - packedRead_);
  if (n > 0) std::memcpy(input_ + kKeptBytes, packed_.data() + packedRead_, n);
  std::memset(input_ + kKeptBytes + n, 0, sizeof(input_) - kKeptBytes - n);
  packedRead_ += n;
  // Count only real bytes: a kept tail that was already past the data stays past it.
  inputEnd_ = n > 0 ? kKeptBytes + int(n) : keptValid;
}

#define GLENMOOR_HOT inline __attribute__((always_inline))

GLENMOOR_HOT uint32_t RarDecoder::Peek16() const {
  // Four bytes where three would do: the padding behind the buffer makes that safe, and the fourth byte
  // falls off in the shift.
  uint32_t v;
  std::memcpy(&v, input_ + inPos_, 4);
  if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) v = __builtin_bswap32(v);
  return (v >> (16 - bitPos_)) & 0xFFFF;
}

GLENMOOR_HOT void RarDecoder::Consume(uint32_t bits) {
  const int total = bitPos_ + int(bits);
  inPos_ += total >> 3;
  bitPos_ = total & 7;
}

GLENMOOR_HOT uint32_t RarDecoder::ReadBits(uint32_t bits) {
  const uint32_t v = Peek16() >> (16 - bits);
  Consume(bits);
  return v;
}

bool RarDecoder::PastEnd() const { return inPos_ > inputEnd_ || (inPos_ == inputEnd_ && bitPos_ != 0); }

uint32_t RarDecoder::SlowSymbol(const DecodeTable& t, uint32_t value, uint32_t* length) {
  uint32_t len = 15;
  for (uint32_t l = 1; l < 15; ++l) {
    if (value < t.limit[l]) {
      len = l;
      break;
    }
  }
  *length = len;
  uint32_t index = t.position[len] + ((value - t.limit[len - 1]) >> (16 - len));
  if (index >= t.count) index = 0;
  return t.symbols[index];
}

void RarDecoder::BuildTable(DecodeTable* t, const uint8_t* lengths, uint32_t count) {
  uint32_t lengthCount[16] = {};
  for (uint32_t i = 0; i < count; ++i) lengthCount[lengths[i] & 15]++;
  lengthCount[0] = 0;
  t->limit[0] = 0;
  t->position[0] = 0;
  uint32_t next[16] = {};
  uint32_t n = 0;
  for (int l = 1; l < 16; ++l) {
    n = 2 * (n + lengthCount[l]);
    uint32_t m = n << (15 - l);
    if (m > 0xFFFF) m = 0xFFFF;
    t->limit[l] = m;
    t->position[l] = t->position[l - 1] + lengthCount[l - 1];
    next[l] = t->position[l];
  }
  // Slots no code reaches stay symbol 0, the same symbol an index past the table gives.
  std::memset(t->symbols, 0, sizeof(t->symbols));
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t l = lengths[i] & 15;
    if (l != 0) t->symbols[next[l]++] = uint16_t(i);
  }
  t->count = count;
  // Fast entries only where the full procedure gives one length and one symbol for the whole prefix.
  // The procedure's length is the smallest with value < limit; limits never decrease with the length,
  // so as the prefixes rise the length is found by stepping on from the previous one.
  const auto symbolAt = [t](uint32_t value, uint32_t length) {
    uint32_t index = t->position[length] + ((value - t->limit[length - 1]) >> (16 - length));
    if (index >= t->count) index = 0;
    return uint32_t(t->symbols[index]);
  };
  uint32_t loLength = 1, hiLength = 1;
  for (uint32_t p = 0; p < (1u << kFastBits); ++p) {
    const uint32_t lo = p << (16 - kFastBits);
    const uint32_t hi = lo | (((1u << (16 - kFastBits)) - 1) & 0xFFFE);
    while (loLength < 15 && lo >= t->limit[loLength]) ++loLength;
    while (hiLength < 15 && hi >= t->limit[hiLength]) ++hiLength;
    const bool fast = loLength <= kFastBits && loLength == hiLength;
    const uint32_t symbol = fast ? symbolAt(lo, loLength) : 0;
    t->fast[p] = (fast && symbol == symbolAt(hi, hiLength)) ? uint16_t((symbol << 4) | loLength) : 0;
  }
}

bool RarDecoder::FastDecodeAgrees(const uint8_t* lengths, uint32_t count) {
  assert(count <= kMainSymbols);
  DecodeTable t;
  BuildTable(&t, lengths, count);
  for (uint32_t v = 0; v < 0x10000; v += 2) {
    uint32_t length;
    const uint32_t symbol = SlowSymbol(t, v, &length);
    const uint16_t f = t.fast[v >> (16 - kFastBits)];
    if (f != 0 && (f >> 4 != symbol || (f & 15u) != length)) return false;
  }
  return true;
}

GLENMOOR_HOT uint32_t RarDecoder::DecodeSymbol(const DecodeTable& t) {
  const uint32_t value = Peek16() & 0xFFFE;
  const uint16_t f = t.fast[value >> (16 - kFastBits)];
  if (f != 0) {
    Consume(f & 15);
    return f >> 4;
  }
  uint32_t length;
  const uint32_t symbol = SlowSymbol(t, value, &length);
  Consume(length);
  return symbol;
}

void RarDecoder::ReadTables() {
  if (inPos_ > kTableRefill) RefillInput();
  const uint32_t header = Peek16();
  audio_ = (header & 0x8000) != 0;
  if (!(header & 0x4000)) std::memset(previousLengths_, 0, sizeof(previousLengths_));
  Consume(2);
  int tableSize;
  if (audio_) {
    channels_ = int((header >> 12) & 3) + 1;
    if (currentChannel_ >= channels_) currentChannel_ = 0;
    Consume(2);
    tableSize = kAudioSymbols * channels_;
  } else {
    tableSize = kMainSymbols + kDistanceSymbols + kRepeatSymbols;
  }
  uint8_t bitLengths[kBitLengthSymbols];
  for (uint8_t& b : bitLengths) b = uint8_t(ReadBits(4));
  BuildTable(&bitLengthTable_, bitLengths, kBitLengthSymbols);

  uint8_t lengths[kLengthTableSize] = {};
  for (int i = 0; i < tableSize;) {
    if (inPos_ > kTableSymbolRefill) RefillInput();
    const uint32_t symbol = DecodeSymbol(bitLengthTable_);
    if (symbol < 16) {
      lengths[i] = uint8_t((symbol + previousLengths_[i]) & 15);
      ++i;
    } else if (symbol == 16) {
      int n = int(ReadBits(2)) + 3;
      // A repeat at the very start has nothing before it; it repeats a zero length.
      const uint8_t repeated = i > 0 ? lengths[i - 1] : 0;
      while (n-- > 0 && i < tableSize) lengths[i++] = repeated;
    } else {
      int n = symbol == 17 ? int(ReadBits(3)) + 3 : int(ReadBits(7)) + 11;
      while (n-- > 0 && i < tableSize) lengths[i++] = 0;
    }
  }
  if (audio_) {
    for (int c = 0; c < channels_; ++c) BuildTable(&audioTables_[c], lengths + c * kAudioSymbols, kAudioSymbols);
  } else {
    BuildTable(&mainTable_, lengths, kMainSymbols);
    BuildTable(&distanceTable_, lengths + kMainSymbols, kDistanceSymbols);
    BuildTable(&repeatTable_, lengths + kMainSymbols + kDistanceSymbols, kRepeatSymbols);
  }
  std::memcpy(previousLengths_, lengths, sizeof(previousLengths_));
}

uint8_t RarDecoder::DecodeAudio(uint32_t delta) {
  AudioChannel& v = audioChannels_[currentChannel_];
  v.byteCount++;
  v.d4 = v.d3;
  v.d3 = v.d2;
  v.d2 = v.lastDelta - v.d1;
  v.d1 = v.lastDelta;
  const int prediction =
      ((8 * v.lastByte + v.k1 * v.d1 + v.k2 * v.d2 + v.k3 * v.d3 + v.k4 * v.d4 + v.k5 * channelDelta_) >> 3) & 0xFF;
  const uint8_t out = uint8_t(prediction - int(delta));
  const int e = int(int8_t(uint8_t(delta))) * 8;
  const int probes[11] = {e,         e - v.d1,      e + v.d1,      e - v.d2, e + v.d2, e - v.d3,
                          e + v.d3,  e - v.d4,      e + v.d4,      e - channelDelta_, e + channelDelta_};
  for (int i = 0; i < 11; ++i) v.errorSums[i] += uint32_t(std::abs(probes[i]));
  channelDelta_ = v.lastDelta = int(int8_t(uint8_t(out - v.lastByte)));
  v.lastByte = out;
  if ((v.byteCount & 31) == 0) {
    uint32_t smallest = v.errorSums[0];
    int which = 0;
    v.errorSums[0] = 0;
    for (int i = 1; i < 11; ++i) {
      if (v.errorSums[i] < smallest) {
        smallest = v.errorSums[i];
        which = i;
      }
      v.errorSums[i] = 0;
    }
    int* weights[5] = {&v.k1, &v.k2, &v.k3, &v.k4, &v.k5};
    if (which > 0) {
      int& k = *weights[(which - 1) / 2];
      if (which & 1) {
        if (k >= -16) --k;
      } else {
        if (k < 16) ++k;
      }
    }
  }
  return out;
}

void RarDecoder::Flush() {
  const uint32_t count = (writePos_ - flushedPos_) & kWindowMask;
  if (count == 0) return;
  if (uint64_t(entryFlushed_) + count > unpackedSize_) {
    // The stream asks for more than the entry holds: nothing more reaches the caller.
    remaining_ = -1;
    entryFlushed_ = unpackedSize_;
    flushedPos_ = writePos_;
    return;
  }
  if (out_ != nullptr) {
    uint8_t* dst = out_ + entryFlushed_;
    if (flushedPos_ < writePos_) {
      std::memcpy(dst, window_ + flushedPos_, count);
    } else {
      const uint32_t first = kWindowSize - flushedPos_;
      std::memcpy(dst, window_ + flushedPos_, first);
      std::memcpy(dst + first, window_, writePos_);
    }
    *written_ += count;
  }
  entryFlushed_ += count;
  flushedPos_ = writePos_;
}

// Up to count symbols of LZ mode, with the hot state in locals: every byte stored into the window could
// otherwise alias the members and force them to be reloaded. False when new tables were read (they may
// switch to audio mode).
bool RarDecoder::LzBurst(int count) {
  uint8_t* const window = window_;
  const uint8_t* const input = input_;
  uint32_t write = writePos_;
  uint32_t bit = uint32_t(inPos_) * 8 + uint32_t(bitPos_);
  int64_t remaining = remaining_;
  bool newTables = false;

  // The next bits sit left-aligned in a 64-bit register, reloaded from the buffer when fewer than 16
  // remain; `bit` keeps counting from the buffer start, as the byte and bit positions do.
  uint64_t bits = 0;
  uint32_t available = 0;
  const auto reload = [&]() {
    uint64_t v;
    std::memcpy(&v, input + (bit >> 3), 8);
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) v = __builtin_bswap64(v);
    bits = v << (bit & 7);
    available = 64 - (bit & 7);
  };
  const auto peek = [&]() -> uint32_t {
    if (available < 16) reload();
    return uint32_t(bits >> 48);
  };
  const auto consume = [&](uint32_t n) {
    bits <<= n;
    available -= n;
    bit += n;
  };
  const auto readBits = [&](uint32_t n) -> uint32_t {
    const uint32_t v = peek() >> (16 - n);
    consume(n);
    return v;
  };
  const auto decode = [&](const DecodeTable& t) -> uint32_t {
    const uint32_t value = peek() & 0xFFFE;
    const uint16_t f = t.fast[value >> (16 - kFastBits)];
    if (f != 0) {
      consume(f & 15u);
      return f >> 4;
    }
    uint32_t length;
    const uint32_t symbol = SlowSymbol(t, value, &length);
    consume(length);
    return symbol;
  };
  const auto copy = [&](uint32_t length, uint32_t distance) {
    oldDistances_[oldDistanceCount_++ & 3] = distance;
    lastDistance_ = distance;
    lastLength_ = length;
    remaining -= length;
    uint32_t src = (write - distance) & kWindowMask;
    if (src < write && write + length <= kWindowSize) {
      // Neither end wraps and the source lies behind: forward copies give the repeating pattern.
      uint8_t* d = window + write;
      const uint8_t* sp = window + src;
      uint32_t i = 0;
      if (distance >= 8)
        for (; i + 8 <= length; i += 8) std::memcpy(d + i, sp + i, 8);
      for (; i < length; ++i) d[i] = sp[i];
      write = (write + length) & kWindowMask;
      return;
    }
    for (uint32_t i = 0; i < length; ++i) {
      window[write] = window[src];
      src = (src + 1) & kWindowMask;
      write = (write + 1) & kWindowMask;
    }
  };

  do {
    const uint32_t symbol = decode(mainTable_);
    if (symbol < 256) {
      window[write] = uint8_t(symbol);
      write = (write + 1) & kWindowMask;
      --remaining;
    } else if (symbol > kNewTablesLz) {
      const uint32_t slot = symbol - 270;
      uint32_t length = kLengthBase[slot] + 3;
      if (kLengthBits[slot] > 0) length += readBits(kLengthBits[slot]);
      const uint32_t distanceSlot = decode(distanceTable_);
      uint32_t distance = kDistanceBase[distanceSlot] + 1;
      if (kDistanceBits[distanceSlot] > 0) distance += readBits(kDistanceBits[distanceSlot]);
      if (distance >= 0x2000) {
        ++length;
        if (distance >= 0x40000) ++length;
      }
      copy(length, distance);
    } else if (symbol == kNewTablesLz) {
      newTables = true;
      break;
    } else if (symbol == 256) {
      copy(lastLength_, lastDistance_);
    } else if (symbol < 261) {
      const uint32_t distance = oldDistances_[(oldDistanceCount_ - (symbol - 256)) & 3];
      const uint32_t slot = decode(repeatTable_);
      uint32_t length = kLengthBase[slot] + 2;
      if (kLengthBits[slot] > 0) length += readBits(kLengthBits[slot]);
      if (distance >= 0x101) {
        ++length;
        if (distance >= 0x2000) {
          ++length;
          if (distance >= 0x40000) ++length;
        }
      }
      copy(length, distance);
    } else {
      const uint32_t slot = symbol - 261;
      const uint32_t distance = kShortDistanceBase[slot] + 1 + readBits(kShortDistanceBits[slot]);
      copy(2, distance);
    }
  } while (--count > 0 && remaining >= 0);

  writePos_ = write;
  inPos_ = int(bit >> 3);
  bitPos_ = int(bit & 7);
  remaining_ = remaining;
  if (newTables) {
    ReadTables();
    return false;
  }
  return true;
}

void RarDecoder::Decompress(uint8_t* window, std::span<const uint8_t> packed, uint32_t unpackedSize, bool solid,
                            uint8_t* out, uint32_t* written) {
  assert(window != nullptr);
  assert(out == nullptr || written != nullptr);
  window_ = window;
  packed_ = packed;
  packedRead_ = 0;
  out_ = out;
  written_ = written;
  unpackedSize_ = unpackedSize;
  entryFlushed_ = 0;
  inPos_ = 0;
  bitPos_ = 0;
  if (!solid) {
    ResetState();
    std::memset(window_, 0, kWindowSize);
  }
  FillInput();
  if (!solid) ReadTables();
  remaining_ = int64_t(unpackedSize) - 1;

  while (remaining_ >= 0) {
    writePos_ &= kWindowMask;
    if (inPos_ > kMainRefill) RefillInput();
    // A stream that runs past its last bit is broken; stopping bounds the work to the input's size.
    if (PastEnd()) break;
    if (((flushedPos_ - writePos_) & kWindowMask) < kFlushMargin && flushedPos_ != writePos_) {
      Flush();
      if (remaining_ < 0) break;
    }
    if (audio_) {
      const uint32_t symbol = DecodeSymbol(audioTables_[currentChannel_]);
      if (symbol == kNewTablesAudio) {
        ReadTables();
        continue;
      }
      window_[writePos_++] = DecodeAudio(symbol);
      if (++currentChannel_ == channels_) currentChannel_ = 0;
      --remaining_;
      continue;
    }
    // The checks above cannot change for a number of symbols: each consumes at most 7 input bytes and
    // makes at most 260 output bytes. That many run without repeating them.
    const uint32_t room = flushedPos_ == writePos_ ? kWindowSize : ((flushedPos_ - writePos_) & kWindowMask);
    const int inputLimit = std::min(kMainRefill, inputEnd_ - 1);
    int burst = 1 + std::min<int>(inputLimit > inPos_ ? (inputLimit - inPos_) / kMaxSymbolInput : 0,
                                  int((room - kFlushMargin) / kMaxMatchLength));
    LzBurst(burst);
  }

  // An encoder may close an entry with the tables the next solid entry starts with.
  if (inputEnd_ >= inPos_ + 5) {
    if (audio_) {
      if (DecodeSymbol(audioTables_[currentChannel_]) == kNewTablesAudio) ReadTables();
    } else if (DecodeSymbol(mainTable_) == kNewTablesLz) {
      ReadTables();
    }
  }
  writePos_ &= kWindowMask;
  Flush();
  out_ = nullptr;
  written_ = nullptr;
  window_ = nullptr;
}

}  // namespace media
