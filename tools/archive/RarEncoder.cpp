#include "tools/archive/RarEncoder.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "media/RarTables.h"
#include "tools/archive/BitWriter.h"
#include "tools/archive/HuffmanCode.h"

namespace archive {

namespace {

constexpr uint32_t kWindow = 1u << 20;
constexpr uint32_t kWindowMask = kWindow - 1;
constexpr uint32_t kMaxDistance = kWindow - 1;
// Long enough for every match symbol whatever its distance adds to the length.
constexpr uint32_t kMaxMatch = 257;
constexpr uint32_t kHashBits = 16;
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

constexpr uint32_t kMainSymbols = 298;
constexpr uint32_t kDistanceSymbols = 48;
constexpr uint32_t kRepeatSymbols = 28;
constexpr uint32_t kTableSize = kMainSymbols + kDistanceSymbols + kRepeatSymbols;
constexpr uint32_t kBitLengthSymbols = 19;
constexpr uint32_t kAudioSymbols = 257;
constexpr uint32_t kMaxChannels = 4;
constexpr uint32_t kAudioTableSize = kAudioSymbols * kMaxChannels;
constexpr uint32_t kNewTables = 269;
constexpr uint32_t kNewTablesAudio = 256;
constexpr size_t kAudioBlock = 32768;
constexpr uint32_t kRepeatLast = 256;

using namespace media::rar;
constexpr const uint8_t (&kShortBase)[8] = kShortDistanceBase;
constexpr const uint8_t (&kShortBits)[8] = kShortDistanceBits;

struct Level {
  uint32_t chain;        // candidates tried per position
  uint32_t good;         // past a match this long, only a quarter of the remaining candidates are tried
  uint32_t nice;         // a match this long ends the search
  uint32_t lazy;         // below this length, the next position is tried before a match is taken
  uint32_t blockTokens;  // symbols between chances for new tables
};
constexpr Level kLevels[6] = {
    {0, 0, 0, 0, 0},             {4, 8, 24, 0, 16384},       {16, 16, 48, 0, 32768},
    {16, 8, 64, 16, 32768},      {160, 64, 257, 64, 32768},  {640, 128, 257, 257, 32768},
};

constexpr std::array<uint8_t, 256> MakeLengthSlots() {
  std::array<uint8_t, 256> t{};
  for (uint32_t v = 0, s = 0; v < 256; ++v) {
    while (s < 27 && kLengthBase[s + 1] <= v) ++s;
    t[v] = uint8_t(s);
  }
  return t;
}
constexpr std::array<uint8_t, 256> kLengthSlots = MakeLengthSlots();

uint32_t LengthSlot(uint32_t v) {
  assert(v <= 255);
  return kLengthSlots[v];
}

// Slots double every two up to 256 Ki, then step by 64 Ki.
uint32_t DistanceSlot(uint32_t v) {
  if (v < 4) return v;
  if (v >= 262144) return 32 + (v >> 16);
  const uint32_t top = 31 - uint32_t(__builtin_clz(v));
  return 2 * top + ((v >> (top - 1)) & 1);
}

uint32_t ShortSlot(uint32_t v) {
  uint32_t s = 7;
  while (kShortBase[s] > v) --s;
  return s;
}

// What the decoder adds to the coded length of a match, by distance.
uint32_t MatchBonus(uint32_t d) { return (d >= 0x2000) + (d >= 0x40000); }
uint32_t RepeatBonus(uint32_t d) { return (d >= 0x101) + (d >= 0x2000) + (d >= 0x40000); }

enum class Kind : uint8_t { None, Regular, OldDistance, RepeatLast, Short };

struct Match {
  Kind kind = Kind::None;
  uint32_t length = 0;
  uint32_t distance = 0;
  uint32_t oldIndex = 0;  // 1 to 4 for an old distance
  int score = 0;          // estimated bits saved against literals
};

// One coded symbol with its extra fields, in the order the decoder reads them.
struct Token {
  uint16_t symbol;
  uint8_t secondary;  // distance slot (regular) or length slot (old distance)
  uint8_t bits1;      // length extra (regular) or distance extra (short)
  uint8_t bits2;      // distance extra (regular) or length extra (old distance)
  uint32_t extra1;
  uint32_t extra2;
};

struct LengthSymbol {
  uint8_t symbol;
  uint8_t bits;
  uint8_t extra;
};

}  // namespace

struct RarEncoder::Impl {
  Level level;

  // The decoder's state, mirrored so each entry is coded against what the decoder will hold.
  uint32_t oldDistances[4] = {};
  uint32_t oldCount = 0;
  uint32_t lastDistance = 0;
  uint32_t lastLength = 0;
  uint8_t previousLengths[kAudioTableSize] = {};
  uint32_t previousSize = 0;      // size and kind of the table the decoder holds, 0 for none
  uint32_t previousChannels = 0;  // 0 for LZ tables
  bool haveTables = false;
  uint8_t lengths[kTableSize] = {};
  uint16_t codes[kTableSize] = {};

  std::vector<uint8_t> history;  // the last bytes of earlier entries, up to the window size
  std::vector<uint8_t> buffer;
  uint32_t end = 0;
  std::vector<uint32_t> head = std::vector<uint32_t>(size_t(1) << kHashBits);
  std::vector<uint32_t> chain = std::vector<uint32_t>(kWindow);
  std::vector<uint32_t> pairHead = std::vector<uint32_t>(65536);
  std::vector<Token> tokens;
  bool continuable = true;  // whether the next entry may continue this one's stream

  void Reset() {
    std::memset(oldDistances, 0, sizeof(oldDistances));
    oldCount = 0;
    lastDistance = 0;
    lastLength = 0;
    std::memset(previousLengths, 0, sizeof(previousLengths));
    previousSize = 0;
    previousChannels = 0;
    std::memset(lengths, 0, sizeof(lengths));
    haveTables = false;
    history.clear();
  }

  // The chains link positions with equal 4-byte hashes: 3-byte matches rarely pay beyond a short
  // distance, and a 1 MiB window of them would make the chains long and the walks slow. The last
  // position of each 2-byte prefix is kept for the short matches.
  uint32_t Hash(uint32_t p) const {
    uint32_t v;
    std::memcpy(&v, buffer.data() + p, 4);
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  void Insert(uint32_t p) {
    if (p + 4 <= end) {
      const uint32_t h = Hash(p);
      chain[p & kWindowMask] = head[h];
      head[h] = p;
    }
    if (p + 2 <= end) pairHead[(uint32_t(buffer[p]) << 8) | buffer[p + 1]] = p;
  }

  uint32_t MatchLength(uint32_t p, uint32_t q, uint32_t limit) const {
    const uint8_t* a = buffer.data() + p;
    const uint8_t* b = buffer.data() + q;
    uint32_t n = 0;
    while (n + 8 <= limit) {
      uint64_t x, y;
      std::memcpy(&x, a + n, 8);
      std::memcpy(&y, b + n, 8);
      if (x != y) return n + uint32_t(__builtin_ctzll(x ^ y) >> 3);
      n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
  }

  static void Consider(Match* best, Kind kind, uint32_t length, uint32_t distance, uint32_t oldIndex, int cost) {
    const int score = int(length) * 8 - cost;
    if (score > best->score || (score == best->score && kind != Kind::None && length > best->length)) {
      *best = Match{kind, length, distance, oldIndex, score};
    }
  }

  Match Find(uint32_t pos) {
    Match best;
    const uint32_t maxLength = std::min(kMaxMatch, end - pos);
    if (maxLength < 2) return best;
    if (lastLength >= 2 && lastLength <= maxLength && lastDistance > 0 && lastDistance <= pos &&
        MatchLength(pos, pos - lastDistance, lastLength) == lastLength)
      Consider(&best, Kind::RepeatLast, lastLength, lastDistance, 0, 5);
    for (uint32_t k = 1; k <= 4; ++k) {
      const uint32_t d = oldDistances[(oldCount - k) & 3];
      if (d == 0 || d > pos) continue;
      const uint32_t bonus = RepeatBonus(d);
      const uint32_t n = MatchLength(pos, pos - d, std::min(maxLength, 255 + 2 + bonus));
      if (n >= 2 + bonus) Consider(&best, Kind::OldDistance, n, d, k, 7 + kLengthBits[LengthSlot(n - 2 - bonus)]);
    }
    uint32_t regularLength = 0;
    if (maxLength >= 4) {
      uint32_t candidate = head[Hash(pos)];
      bool shortened = false;
      for (uint32_t tries = level.chain; tries > 0 && candidate != kNone && pos - candidate <= kMaxDistance; --tries) {
        const uint32_t probe = std::max(regularLength, best.length);
        if (probe < maxLength && buffer[candidate + probe] == buffer[pos + probe]) {
          const uint32_t d = pos - candidate;
          const uint32_t n = MatchLength(pos, candidate, maxLength);
          // Candidates come nearest first: only a longer one can be better.
          if (n > regularLength && n >= 3 + MatchBonus(d)) {
            regularLength = n;
            const uint32_t dv = d - 1;
            Consider(&best, Kind::Regular, n, d, 0,
                     9 + kLengthBits[LengthSlot(n - 3 - MatchBonus(d))] + 4 + kDistanceBits[DistanceSlot(dv)]);
            if (n >= level.nice) break;
            if (n >= level.good && !shortened) {
              tries = tries / 4 + 1;
              shortened = true;
            }
          }
        }
        const uint32_t next = chain[candidate & kWindowMask];
        if (next == kNone || next >= candidate) break;
        candidate = next;
      }
    }
    if (regularLength < 4) {
      // The last position with the same two bytes serves both the 3-byte and the 2-byte matches.
      const uint32_t p = pairHead[(uint32_t(buffer[pos]) << 8) | buffer[pos + 1]];
      if (p != kNone && p < pos && pos - p <= kMaxDistance) {
        const uint32_t d = pos - p;
        const uint32_t n = MatchLength(pos, p, maxLength);
        if (n >= 3 + MatchBonus(d) && n > regularLength) {
          Consider(&best, Kind::Regular, n, d, 0,
                   9 + kLengthBits[LengthSlot(n - 3 - MatchBonus(d))] + 4 + kDistanceBits[DistanceSlot(d - 1)]);
        } else if (best.kind == Kind::None && d <= 256) {
          Consider(&best, Kind::Short, 2, d, 0, 8 + kShortBits[ShortSlot(d - 1)]);
        }
      }
    }
    return best;
  }

  void EmitLiteral(uint8_t b) { tokens.push_back(Token{b, 0, 0, 0, 0, 0}); }

  void EmitMatch(const Match& m) {
    Token t{};
    const uint32_t d = m.distance;
    switch (m.kind) {
      case Kind::RepeatLast:
        t.symbol = kRepeatLast;
        break;
      case Kind::OldDistance: {
        const uint32_t v = m.length - 2 - RepeatBonus(d);
        const uint32_t slot = LengthSlot(v);
        t.symbol = uint16_t(256 + m.oldIndex);
        t.secondary = uint8_t(slot);
        t.bits2 = kLengthBits[slot];
        t.extra2 = v - kLengthBase[slot];
        break;
      }
      case Kind::Short: {
        const uint32_t slot = ShortSlot(d - 1);
        t.symbol = uint16_t(261 + slot);
        t.bits1 = kShortBits[slot];
        t.extra1 = d - 1 - kShortBase[slot];
        break;
      }
      case Kind::Regular: {
        const uint32_t v = m.length - 3 - MatchBonus(d);
        const uint32_t slot = LengthSlot(v);
        const uint32_t dslot = DistanceSlot(d - 1);
        t.symbol = uint16_t(270 + slot);
        t.bits1 = kLengthBits[slot];
        t.extra1 = v - kLengthBase[slot];
        t.secondary = uint8_t(dslot);
        t.bits2 = kDistanceBits[dslot];
        t.extra2 = d - 1 - kDistanceBase[dslot];
        break;
      }
      case Kind::None:
        assert(false);
        return;
    }
    tokens.push_back(t);
    oldDistances[oldCount++ & 3] = d;
    lastDistance = d;
    lastLength = m.length;
  }

  // The table description: lengths run-length coded over the bit-length alphabet, as deltas on the
  // previous table when keep is set.
  void LengthSymbols(const uint8_t* table, uint32_t size, bool keep, std::vector<LengthSymbol>* out) const {
    out->clear();
    for (uint32_t i = 0; i < size;) {
      const uint8_t l = table[i];
      uint32_t run = 1;
      while (i + run < size && table[i + run] == l) ++run;
      if (l == 0 && run >= 11) {
        const uint32_t n = std::min(run, 138u);
        out->push_back({18, 7, uint8_t(n - 11)});
        i += n;
      } else if (l == 0 && run >= 3) {
        const uint32_t n = std::min(run, 10u);
        out->push_back({17, 3, uint8_t(n - 3)});
        i += n;
      } else if (i > 0 && l == table[i - 1] && run >= 3) {
        const uint32_t n = std::min(run, 6u);
        out->push_back({16, 2, uint8_t(n - 3)});
        i += n;
      } else {
        out->push_back({uint8_t((l - (keep ? previousLengths[i] : 0)) & 15), 0, 0});
        ++i;
      }
    }
  }

  struct TablePlan {
    bool keep = false;
    std::vector<LengthSymbol> symbols;
    uint8_t lengths[kBitLengthSymbols] = {};
    uint64_t bits = 0;
  };

  // channels 0 plans LZ tables, 1 to 4 audio tables.
  void PlanTable(const uint8_t* table, uint32_t size, uint32_t channels, bool keep, TablePlan* plan) const {
    plan->keep = keep;
    LengthSymbols(table, size, keep, &plan->symbols);
    uint32_t freq[kBitLengthSymbols] = {};
    for (const LengthSymbol& s : plan->symbols) freq[s.symbol]++;
    BuildCodeLengths(freq, kBitLengthSymbols, kMaxCodeLength, plan->lengths);
    plan->bits = 2 + (channels > 0 ? 2 : 0) + 4 * kBitLengthSymbols;
    for (const LengthSymbol& s : plan->symbols) plan->bits += plan->lengths[s.symbol] + s.bits;
  }

  // The cheaper of the plain and the delta description; deltas only on a table of the same shape.
  void PlanBestTable(const uint8_t* table, uint32_t size, uint32_t channels, TablePlan* plan) const {
    PlanTable(table, size, channels, false, plan);
    if (previousSize == size && previousChannels == channels) {
      TablePlan delta;
      PlanTable(table, size, channels, true, &delta);
      if (delta.bits < plan->bits) *plan = std::move(delta);
    }
  }

  void WriteDescription(BitWriter* w, const uint8_t* table, uint32_t size, uint32_t channels, const TablePlan& plan) {
    w->Write(channels > 0 ? 1 : 0, 1);
    w->Write(plan.keep ? 1 : 0, 1);
    if (channels > 0) w->Write(channels - 1, 2);
    for (uint8_t l : plan.lengths) w->Write(l, 4);
    uint16_t bitCodes[kBitLengthSymbols];
    AssignCanonicalCodes(plan.lengths, kBitLengthSymbols, bitCodes);
    for (const LengthSymbol& s : plan.symbols) {
      w->Write(bitCodes[s.symbol], plan.lengths[s.symbol]);
      w->Write(s.extra, s.bits);
    }
    // The decoder keeps all its lengths; those past this table's size are zero.
    std::memset(previousLengths, 0, sizeof(previousLengths));
    std::memcpy(previousLengths, table, size);
    previousSize = size;
    previousChannels = channels;
  }

  void WriteTable(BitWriter* w, const uint8_t* table, const TablePlan& plan) {
    WriteDescription(w, table, kTableSize, 0, plan);
    std::memcpy(lengths, table, kTableSize);
    AssignCanonicalCodes(lengths, kMainSymbols, codes);
    AssignCanonicalCodes(lengths + kMainSymbols, kDistanceSymbols, codes + kMainSymbols);
    AssignCanonicalCodes(lengths + kMainSymbols + kDistanceSymbols, kRepeatSymbols, codes + kMainSymbols + kDistanceSymbols);
    haveTables = true;
  }

  // Plans the cheaper table description for a table and writes it.
  void WriteBestTable(BitWriter* w, const uint8_t* table) {
    TablePlan plan;
    PlanBestTable(table, kTableSize, 0, &plan);
    WriteTable(w, table, plan);
  }

  void FlushBlock(BitWriter* w) {
    uint32_t freq[kTableSize] = {};
    for (const Token& t : tokens) {
      freq[t.symbol]++;
      if (t.symbol >= 270) freq[kMainSymbols + t.secondary]++;
      else if (t.symbol > kRepeatLast && t.symbol < 261) freq[kMainSymbols + kDistanceSymbols + t.secondary]++;
    }
    // Every table keeps a code for new tables, so the next block (or the next solid entry) can switch.
    freq[kNewTables] = std::max(freq[kNewTables], 1u);
    uint8_t fresh[kTableSize];
    BuildCodeLengths(freq, kMainSymbols, kMaxCodeLength, fresh);
    BuildCodeLengths(freq + kMainSymbols, kDistanceSymbols, kMaxCodeLength, fresh + kMainSymbols);
    BuildCodeLengths(freq + kMainSymbols + kDistanceSymbols, kRepeatSymbols, kMaxCodeLength,
                     fresh + kMainSymbols + kDistanceSymbols);
    uint64_t freshBits = 0, currentBits = 0;
    bool covered = haveTables;
    for (uint32_t i = 0; i < kTableSize; ++i) {
      if (i == kNewTables) continue;  // counted as used, not coded in this block
      freshBits += uint64_t(freq[i]) * fresh[i];
      currentBits += uint64_t(freq[i]) * lengths[i];
      if (freq[i] > 0 && lengths[i] == 0) covered = false;
    }
    if (!covered) {
      if (haveTables) w->Write(codes[kNewTables], lengths[kNewTables]);
      WriteBestTable(w, fresh);
    } else {
      TablePlan plan;
      PlanBestTable(fresh, kTableSize, 0, &plan);
      if (freshBits + plan.bits + lengths[kNewTables] < currentBits) {
        w->Write(codes[kNewTables], lengths[kNewTables]);
        WriteTable(w, fresh, plan);
      }
    }
    const uint16_t* distanceCodes = codes + kMainSymbols;
    const uint8_t* distanceLengths = lengths + kMainSymbols;
    const uint16_t* repeatCodes = codes + kMainSymbols + kDistanceSymbols;
    const uint8_t* repeatLengths = lengths + kMainSymbols + kDistanceSymbols;
    for (const Token& t : tokens) {
      assert(lengths[t.symbol] > 0);
      w->Write(codes[t.symbol], lengths[t.symbol]);
      if (t.symbol >= 270) {
        w->Write(t.extra1, t.bits1);
        w->Write(distanceCodes[t.secondary], distanceLengths[t.secondary]);
        w->Write(t.extra2, t.bits2);
      } else if (t.symbol > kRepeatLast && t.symbol < 261) {
        w->Write(repeatCodes[t.secondary], repeatLengths[t.secondary]);
        w->Write(t.extra2, t.bits2);
      } else if (t.symbol >= 261 && t.symbol < kNewTables) {
        w->Write(t.extra1, t.bits1);
      }
    }
    tokens.clear();
  }

  // Some readers look a little past the last code of an entry and fail when the stream ends on its
  // last bit. Two zero bytes satisfy them; the decoder only looks for a closing table switch when at
  // least five unread bytes remain, so they change nothing else.
  static void PadStream(std::vector<uint8_t>* out) { out->insert(out->end(), 2, 0); }

  void EncodeLz(const uint8_t* data, size_t size, bool solid, std::vector<uint8_t>* out) {
    if (!solid) Reset();
    BitWriter w(out);
    if (size == 0) return;  // the writer stores empty entries; an empty stream needs no tables
    buffer.assign(history.begin(), history.end());
    buffer.insert(buffer.end(), data, data + size);
    assert(buffer.size() < kNone);
    end = uint32_t(buffer.size());
    std::fill(head.begin(), head.end(), kNone);
    std::fill(pairHead.begin(), pairHead.end(), kNone);
    const uint32_t start = uint32_t(history.size());
    for (uint32_t p = 0; p < start; ++p) Insert(p);

    tokens.clear();
    tokens.reserve(level.blockTokens + 1);
    uint32_t pos = start;
    Match current = Find(pos);
    while (pos < end) {
      if (tokens.size() >= level.blockTokens) FlushBlock(&w);
      if (current.kind == Kind::None) {
        EmitLiteral(buffer[pos]);
        Insert(pos);
        ++pos;
        current = Find(pos);
        continue;
      }
      Insert(pos);
      if (current.length < level.lazy && pos + 1 < end) {
        const Match next = Find(pos + 1);
        if (next.score > current.score) {
          EmitLiteral(buffer[pos]);
          ++pos;
          current = next;
          continue;
        }
      }
      EmitMatch(current);
      for (uint32_t p = pos + 1; p < pos + current.length; ++p) Insert(p);
      pos += current.length;
      current = Find(pos);
    }
    FlushBlock(&w);
    w.Finish();
    PadStream(out);

    const size_t keep = std::min<size_t>(buffer.size(), kWindow);
    history.assign(buffer.end() - keep, buffer.end());
  }
  // The decoder's predictor run forwards: the delta that makes it produce b, and its state after it.
  struct Predictor {
    int k[5] = {};
    int d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    int lastDelta = 0;
    uint32_t sums[11] = {};
    uint32_t count = 0;
    int lastByte = 0;
  };

  static uint8_t AudioDelta(Predictor* v, int* channelDelta, uint8_t b) {
    v->count++;
    v->d4 = v->d3;
    v->d3 = v->d2;
    v->d2 = v->lastDelta - v->d1;
    v->d1 = v->lastDelta;
    const int prediction = ((8 * v->lastByte + v->k[0] * v->d1 + v->k[1] * v->d2 + v->k[2] * v->d3 +
                             v->k[3] * v->d4 + v->k[4] * *channelDelta) >> 3) & 0xFF;
    const uint8_t delta = uint8_t(prediction - b);
    const int e = int(int8_t(delta)) * 8;
    const int probes[11] = {e,        e - v->d1, e + v->d1, e - v->d2,        e + v->d2,       e - v->d3,
                            e + v->d3, e - v->d4, e + v->d4, e - *channelDelta, e + *channelDelta};
    for (int i = 0; i < 11; ++i) v->sums[i] += uint32_t(std::abs(probes[i]));
    *channelDelta = v->lastDelta = int(int8_t(uint8_t(b - v->lastByte)));
    v->lastByte = b;
    if ((v->count & 31) == 0) {
      uint32_t smallest = v->sums[0];
      int which = 0;
      for (int i = 1; i < 11; ++i) {
        if (v->sums[i] < smallest) {
          smallest = v->sums[i];
          which = i;
        }
      }
      std::fill(std::begin(v->sums), std::end(v->sums), 0u);
      if (which > 0) {
        int& k = v->k[(which - 1) / 2];
        if (which & 1) {
          if (k >= -16) --k;
        } else if (k < 16) {
          ++k;
        }
      }
    }
    return delta;
  }

  // The whole entry in audio mode with `channels` interleaved byte channels, from a cleared decoder.
  void EncodeAudio(const uint8_t* data, size_t size, uint32_t channels, std::vector<uint8_t>* out) {
    Reset();
    Predictor predictors[kMaxChannels];
    int channelDelta = 0;
    std::vector<uint8_t> deltas(size);
    for (size_t i = 0; i < size; ++i) deltas[i] = AudioDelta(&predictors[i % channels], &channelDelta, data[i]);
    BitWriter w(out);
    const uint32_t tableSize = kAudioSymbols * channels;
    uint8_t current[kAudioTableSize] = {};
    uint16_t currentCodes[kAudioTableSize] = {};
    bool have = false;
    for (size_t start = 0; start < size; start += kAudioBlock) {
      const size_t stop = std::min(size, start + kAudioBlock);
      uint32_t freq[kAudioTableSize] = {};
      for (size_t i = start; i < stop; ++i) freq[(i % channels) * kAudioSymbols + deltas[i]]++;
      uint8_t fresh[kAudioTableSize] = {};
      for (uint32_t c = 0; c < channels; ++c) {
        uint32_t* f = freq + c * kAudioSymbols;
        f[kNewTablesAudio] = std::max(f[kNewTablesAudio], 1u);
        BuildCodeLengths(f, kAudioSymbols, kMaxCodeLength, fresh + c * kAudioSymbols);
      }
      uint64_t freshBits = 0, currentBits = 0;
      bool covered = have;
      for (uint32_t i = 0; i < tableSize; ++i) {
        if (i % kAudioSymbols == kNewTablesAudio) continue;
        freshBits += uint64_t(freq[i]) * fresh[i];
        currentBits += uint64_t(freq[i]) * current[i];
        if (freq[i] > 0 && current[i] == 0) covered = false;
      }
      TablePlan plan;
      PlanBestTable(fresh, tableSize, channels, &plan);
      const uint32_t escape = uint32_t(start % channels) * kAudioSymbols + kNewTablesAudio;
      if (!have || !covered || freshBits + plan.bits + current[escape] < currentBits) {
        if (have) w.Write(currentCodes[escape], current[escape]);
        WriteDescription(&w, fresh, tableSize, channels, plan);
        std::memcpy(current, fresh, tableSize);
        for (uint32_t c = 0; c < channels; ++c)
          AssignCanonicalCodes(current + c * kAudioSymbols, kAudioSymbols, currentCodes + c * kAudioSymbols);
        have = true;
      }
      for (size_t i = start; i < stop; ++i) {
        const uint32_t symbol = uint32_t(i % channels) * kAudioSymbols + deltas[i];
        w.Write(currentCodes[symbol], current[symbol]);
      }
    }
    w.Finish();
    PadStream(out);
  }

  static bool LooksLikeWave(const uint8_t* data, size_t size) {
    return size >= 44 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
  }

  // Sampled sound is also tried in audio mode with one to four byte channels; the smallest stream wins.
  // An audio entry leaves the decoder in audio mode, so the entry after it starts afresh.
  void Encode(const uint8_t* data, size_t size, bool solid, std::vector<uint8_t>* out) {
    continuable = true;
    if (solid || !LooksLikeWave(data, size)) {
      EncodeLz(data, size, solid, out);
      return;
    }
    std::vector<uint8_t> best, candidate;
    for (uint32_t channels = 1; channels <= kMaxChannels; ++channels) {
      candidate.clear();
      EncodeAudio(data, size, channels, &candidate);
      if (best.empty() || candidate.size() < best.size()) best.swap(candidate);
    }
    candidate.clear();
    EncodeLz(data, size, false, &candidate);
    if (candidate.size() <= best.size()) {
      out->insert(out->end(), candidate.begin(), candidate.end());
    } else {
      out->insert(out->end(), best.begin(), best.end());
      continuable = false;
    }
  }

};

RarEncoder::RarEncoder(int level) : impl_(new Impl) {
  assert(level >= 1 && level <= 5);
  impl_->level = kLevels[level];
}

RarEncoder::~RarEncoder() { delete impl_; }

void RarEncoder::Encode(const uint8_t* data, size_t size, bool solid, std::vector<uint8_t>* out) {
  impl_->Encode(data, size, solid, out);
}

bool RarEncoder::CanContinue() const { return impl_->continuable; }

}  // namespace archive
