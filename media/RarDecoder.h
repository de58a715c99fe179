// RarDecoder: the RAR 2.0 decompressor (unpack versions 13 to 20): Huffman-coded LZ77 over a 1 MiB
// circular window, and the audio mode that codes bytes as errors of an adaptive linear predictor.
//
// One decoder serves one archive lookup. Decompress is called once per entry, in archive order; a solid
// entry continues the window, tables, distances and audio state that the previous call left. The caller
// owns the window (kWindowSize bytes) and passes the same one to every call of a lookup.
//
// Input is read only from the packed span, never past it: bytes beyond it read as zero, and decoding stops
// once the stream would consume a bit past its end. Output reaches the caller's buffer only at flushes,
// never more than the entry's unpacked size in all; a stream that asks for more gets nothing further.
// A corrupt stream yields wrong or missing bytes, which the caller's CRC check rejects; the decoder itself
// reports nothing. No allocation happens here: all state is fixed arrays inside the object.
#pragma once

#include <cstdint>
#include <span>

namespace media {

class RarDecoder {
 public:
  static constexpr uint32_t kWindowSize = 1u << 20;
  static constexpr uint32_t kWindowMask = kWindowSize - 1;

  RarDecoder();

  // Unpacks one entry of unpackedSize bytes. out, when not null, receives the entry's bytes (room for
  // unpackedSize) and *written grows by each flush; with out null the entry only passes through the window.
  void Decompress(uint8_t* window, std::span<const uint8_t> packed, uint32_t unpackedSize, bool solid,
                  uint8_t* out, uint32_t* written);

  // Whether the table-driven symbol decoder gives the same symbol and length as the canonical procedure
  // for every possible 16-bit input, for the table built from these code lengths (for tests).
  static bool FastDecodeAgrees(const uint8_t* lengths, uint32_t count);

 private:
  static constexpr int kInputSize = 8192;
  static constexpr int kInputPadding = 16;  // zeros behind the buffer, so a peek (8 bytes) never leaves it
  static constexpr int kMainSymbols = 298;
  static constexpr int kDistanceSymbols = 48;
  static constexpr int kRepeatSymbols = 28;
  static constexpr int kBitLengthSymbols = 19;
  static constexpr int kAudioSymbols = 257;
  static constexpr int kMaxChannels = 4;
  static constexpr int kLengthTableSize = kAudioSymbols * kMaxChannels;  // 1028
  static constexpr int kFastBits = 10;

  struct DecodeTable {
    uint32_t count = 0;
    uint32_t limit[16] = {};
    uint32_t position[16] = {};
    uint16_t symbols[kMainSymbols] = {};
    // For every 10-bit prefix whose code is no longer than 10 bits: (symbol << 4) | length; 0 sends the
    // decoder to the full procedure. Built from that procedure, so both always agree.
    uint16_t fast[1 << kFastBits] = {};
  };

  struct AudioChannel {
    int k1 = 0, k2 = 0, k3 = 0, k4 = 0, k5 = 0;
    int d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    int lastDelta = 0;
    uint32_t errorSums[11] = {};
    uint32_t byteCount = 0;
    int lastByte = 0;
  };

  void ResetState();
  void FillInput();
  void RefillInput();
  uint32_t Peek16() const;
  void Consume(uint32_t bits);
  uint32_t ReadBits(uint32_t bits);
  bool PastEnd() const;

  static void BuildTable(DecodeTable* table, const uint8_t* lengths, uint32_t count);
  static uint32_t SlowSymbol(const DecodeTable& table, uint32_t value, uint32_t* length);
  uint32_t DecodeSymbol(const DecodeTable& table);
  void ReadTables();
  uint8_t DecodeAudio(uint32_t delta);
  bool LzBurst(int count);
  void Flush();

  // Per entry.
  uint8_t* window_ = nullptr;
  std::span<const uint8_t> packed_;
  size_t packedRead_ = 0;
  uint8_t* out_ = nullptr;
  uint32_t* written_ = nullptr;
  uint32_t unpackedSize_ = 0;
  uint32_t entryFlushed_ = 0;
  int64_t remaining_ = 0;

  // Carried across solid entries.
  uint32_t writePos_ = 0;
  uint32_t flushedPos_ = 0;
  uint8_t input_[kInputSize + kInputPadding] = {};
  int inPos_ = 0;
  int bitPos_ = 0;
  int inputEnd_ = 0;
  uint8_t previousLengths_[kLengthTableSize] = {};
  uint32_t oldDistances_[4] = {};
  uint32_t oldDistanceCount_ = 0;
  uint32_t lastDistance_ = 0;
  uint32_t lastLength_ = 0;
  bool audio_ = false;
  int channels_ = 1;
  int currentChannel_ = 0;
  int channelDelta_ = 0;
  AudioChannel audioChannels_[kMaxChannels];

  DecodeTable mainTable_;
  DecodeTable distanceTable_;
  DecodeTable repeatTable_;
  DecodeTable bitLengthTable_;
  DecodeTable audioTables_[kMaxChannels];
};

}  // namespace media
