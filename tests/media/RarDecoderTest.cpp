#include "media/RarDecoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "tools/archive/BitWriter.h"
#include "tools/archive/HuffmanCode.h"

namespace {

constexpr uint32_t kMain = 298, kDistance = 48, kRepeat = 28, kTable = kMain + kDistance + kRepeat;

// Writes LZ streams symbol by symbol with fixed, simple tables, so a test states exactly which codes the
// decoder meets.
class StreamBuilder {
 public:
  StreamBuilder() {
    // Bit-length code: 0-15 five bits, 16 two bits, 17 and 18 three bits (a complete code).
    for (int i = 0; i < 16; ++i) bitLengths_[i] = 5;
    bitLengths_[16] = 2;
    bitLengths_[17] = bitLengths_[18] = 3;
    archive::AssignCanonicalCodes(bitLengths_, 19, bitCodes_);
    std::fill(lengths_, lengths_ + kMain, 9);
    std::fill(lengths_ + kMain, lengths_ + kMain + kDistance, 6);
    std::fill(lengths_ + kMain + kDistance, lengths_ + kTable, 5);
  }

  // The tables as one length list; with repeatTail, the last `repeatTail` lengths are written as one
  // code-16 run of six, which must stop at the end of the table.
  void Tables(int repeatTail = 0) {
    w_.Write(0, 2);
    for (uint8_t l : bitLengths_) w_.Write(l, 4);
    const uint32_t direct = kTable - uint32_t(repeatTail);
    for (uint32_t i = 0; i < direct; ++i) w_.Write(bitCodes_[lengths_[i]], 5);
    if (repeatTail > 0) {
      w_.Write(bitCodes_[16], 2);
      w_.Write(3, 2);  // 3 + 3 = six repeats asked for
    }
    archive::AssignCanonicalCodes(lengths_, kMain, codes_);
    archive::AssignCanonicalCodes(lengths_ + kMain, kDistance, codes_ + kMain);
    archive::AssignCanonicalCodes(lengths_ + kMain + kDistance, kRepeat, codes_ + kMain + kDistance);
  }
  void Symbol(uint32_t s) { w_.Write(codes_[s], lengths_[s]); }
  void DistanceSlot(uint32_t s) { w_.Write(codes_[kMain + s], lengths_[kMain + s]); }
  void RepeatSlot(uint32_t s) { w_.Write(codes_[kMain + kDistance + s], lengths_[kMain + kDistance + s]); }
  void Bits(uint32_t v, uint32_t n) { w_.Write(v, n); }
  void Literals(const std::string& text) {
    for (unsigned char c : text) Symbol(c);
  }
  // A regular match of length 3 (slot 0) at a distance coded with slot and extra bits.
  void Match3(uint32_t distanceSlot, uint32_t extra, uint32_t extraBits) {
    Symbol(270);
    DistanceSlot(distanceSlot);
    Bits(extra, extraBits);
  }

  std::string Decode(uint32_t size) {
    w_.Finish();
    auto window = std::make_unique<uint8_t[]>(media::RarDecoder::kWindowSize);
    auto decoder = std::make_unique<media::RarDecoder>();
    std::string out(size, '\0');
    uint32_t written = 0;
    decoder->Decompress(window.get(), bytes_, size, false, reinterpret_cast<uint8_t*>(out.data()), &written);
    out.resize(written);
    return out;
  }

 private:
  std::vector<uint8_t> bytes_;
  archive::BitWriter w_{&bytes_};
  uint8_t bitLengths_[19];
  uint16_t bitCodes_[19];
  uint8_t lengths_[kTable];
  uint16_t codes_[kTable];
};

TEST(RarDecoder, DistanceOneRepeatsThePrecedingByte) {
  StreamBuilder s;
  s.Tables();
  s.Literals("xa");
  s.Symbol(270 + 7);  // length base 7 + 3 = 10
  s.DistanceSlot(0);  // distance 1
  EXPECT_EQ(s.Decode(12), "xaaaaaaaaaaa");
}

TEST(RarDecoder, RepeatLastMatchRecordsItsDistanceAgain) {
  StreamBuilder s;
  s.Tables();
  s.Literals("abcdefgh");
  s.Match3(2, 0, 0);  // distance 3: "fgh"
  s.Symbol(256);      // the same again: "fgh"
  // Two back in the ring is distance 3 only if the repeat was recorded: 2 bytes (slot 0).
  s.Symbol(258);
  s.RepeatSlot(0);
  EXPECT_EQ(s.Decode(16), "abcdefghfghfghfg");
}

TEST(RarDecoder, OldDistancesAndTheirLengthBonus) {
  // After distances 5, 9 and 300: 258 reaches back two (9, no bonus), 257 one (300, one more byte).
  std::string history;
  for (int i = 0; i < 300; ++i) history += char('A' + (i * 7) % 26);
  auto prefix = [&](StreamBuilder& s) {
    s.Tables();
    s.Literals(history);
    s.Match3(4, 0, 1);       // distance 5
    s.Match3(6, 0, 2);       // distance 9
    s.Match3(16, 43, 7);     // distance 257 + 43 = 300
  };
  std::string expected = history;
  auto copy = [&](std::string* out, size_t distance, size_t length) {
    for (size_t i = 0; i < length; ++i) out->push_back((*out)[out->size() - distance]);
  };
  copy(&expected, 5, 3);
  copy(&expected, 9, 3);
  copy(&expected, 300, 3);

  StreamBuilder two;
  prefix(two);
  two.Symbol(258);
  two.RepeatSlot(1);  // base 1 + 2 = 3
  std::string expectTwo = expected;
  copy(&expectTwo, 9, 3);
  EXPECT_EQ(two.Decode(uint32_t(expectTwo.size())), expectTwo);

  StreamBuilder one;
  prefix(one);
  one.Symbol(257);
  one.RepeatSlot(1);  // base 1 + 2, + 1 for a distance of 0x101 or more
  std::string expectOne = expected;
  copy(&expectOne, 300, 4);
  EXPECT_EQ(one.Decode(uint32_t(expectOne.size())), expectOne);
}

TEST(RarDecoder, ShortDistancesAndLongMatchBonuses) {
  std::string history;
  for (int i = 0; i < 9000; ++i) history += char('a' + (i * 13 + i / 26) % 26);
  StreamBuilder s;
  s.Tables();
  s.Literals(history);
  s.Symbol(261 + 3);  // short distance slot 3: 16 + 1 + extra(4 bits = 5) = 22, length 2
  s.Bits(5, 4);
  s.Symbol(270);      // length 3 at distance 8192 + 1 + 100: one more byte for 0x2000 and beyond
  s.DistanceSlot(26);
  s.Bits(100, 12);
  std::string expected = history;
  for (int i = 0; i < 2; ++i) expected.push_back(expected[expected.size() - 22]);
  for (int i = 0; i < 4; ++i) expected.push_back(expected[expected.size() - 8293]);
  EXPECT_EQ(s.Decode(uint32_t(expected.size())), expected);
}

TEST(RarDecoder, LengthRunAtTheTableEndStopsThere) {
  // The last three repeat-length codes come from a run of six; the symbols after it must still line up.
  StreamBuilder s;
  s.Tables(3);
  s.Literals("table end");
  EXPECT_EQ(s.Decode(9), "table end");
}

TEST(RarDecoder, OutputNeverPassesTheUnpackedSize) {
  // The stream asks for 260 bytes more than the entry holds: nothing past the size is written.
  StreamBuilder s;
  s.Tables();
  s.Literals("ab");
  s.Symbol(270 + 27);
  s.Bits(31, 5);
  s.DistanceSlot(0);
  std::string out = s.Decode(100);
  EXPECT_LE(out.size(), 100u);
  EXPECT_NE(out.size(), 100u);
}

TEST(RarDecoder, FastSymbolDecodingAgreesWithTheProcedure) {
  // Complete, incomplete and over-full codes alike.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    const uint32_t count = round % 3 == 0 ? 298 : (round % 3 == 1 ? 48 : 19);
    uint8_t lengths[298] = {};
    const int maxLength = 1 + round % 15;
    const int density = 1 + round % 5;
    for (uint32_t i = 0; i < count; ++i) lengths[i] = (rng() % density == 0) ? uint8_t(rng() % (maxLength + 1)) : 0;
    ASSERT_TRUE(media::RarDecoder::FastDecodeAgrees(lengths, count)) << "round " << round;
  }
}

}  // namespace
