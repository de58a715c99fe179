/*
 * Tests finding and unpacking archive entries, mostly in small archives packed in memory and
 * damaged on purpose. Extract drives nearly every test: it calls ExtractEntry on a blob and turns
 * the result, the bytes and the state of the output arguments into one value. Lookups move the
 * blob's offset, and some tests read that offset to see where the walk stopped. Where the single
 * result of ExtractEntry says too little, ArchiveWalk or ArchiveReader is stepped by hand, header
 * first and then entry by entry. The last group decodes real archives from a test data folder.
 */
#include "media/MediaArchive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "media/ArchiveReader.h"
#include "media/ArchiveWalk.h"
#include "media/Crc32.h"
#include "platform/Resources.h"
#include "tests/media/ArchiveTestUtil.h"

namespace {

using archive_test::BlobOf;
using archive_test::Bytes;
using archive_test::Pack;
using archive_test::ReadFile;
using archive_test::TestData;

// `result` starts at -1 so that it can't pass for success (1) or failure (0). `nullOnFailure` is
// true only if the call returned 0 and also cleared both the pointer and the size.
struct Extracted {
  int result = -1;
  std::vector<uint8_t> bytes;
  bool nullOnFailure = false;
};

Extracted Extract(media::ResourceBlob* blob, const char* path, const char* password = "pw") {
  // The pointer holds its own address, which is never null, and the size a number no entry here
  // has, so values left untouched by a failing call show up.
  uint8_t* data = reinterpret_cast<uint8_t*>(&data);  // anything but null, to see it cleared
  uint32_t size = 12345;
  Extracted e;
  e.result = media::ExtractEntry(&data, &size, path, blob, password);
  if (e.result == 1 && data != nullptr) {
    // The caller owns the buffer and gives it back with std::free, so the bytes are copied out
    // first.
    e.bytes.assign(data, data + size);
    std::free(data);
  }
  e.nullOnFailure = e.result == 0 && data == nullptr && size == 0;
  return e;
}

TEST(Crc32, KnownValues) {
  struct Case { const char* text; uint32_t crc; };
  const Case cases[] = {{"", 0}, {"a", 0xE8B7BE43}, {"123456789", 0xCBF43926},
                        {"The quick brown fox jumps over the lazy dog", 0x414FA339}};
  // The third argument is the CRC so far. The splits include 0 and the full length, so an empty
  // first or second piece must leave the value unchanged.
  for (const Case& c : cases) {
    EXPECT_EQ(media::Crc32(c.text, std::strlen(c.text)), c.crc) << c.text;
    // Piecewise over every split point gives the same value as one pass.
    for (size_t split = 0; split <= std::strlen(c.text); ++split)
      EXPECT_EQ(media::Crc32(c.text + split, std::strlen(c.text) - split, media::Crc32(c.text, split)), c.crc);
  }
}

TEST(EntryNameMatches, SeparatorsAndCase) {
  struct Case { const char* stored; const char* requested; bool match; };
  const Case cases[] = {
      {"Data\\Cam_Tracks.evd", "Data/Cam_Tracks.evd", true},
      {"texture\\Grass5.tga", "Texture\\grass5.tga", true},
      {"Data\\Grass.egr", "Data/grass.egr", true},
      {"Data\\a_b", "Data/a/b", true},  // '_' and separators are one key
      {"Data\\ab", "Data/abc", false},
      {"Data\\abc", "Data/ab", false},
      {"Data\\\xE9", "Data/\xC9", false},  // only ASCII letters fold
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(media::EntryNameMatches(c.stored, c.requested), c.match) << c.stored << " / " << c.requested;
}

// One archive of the program's kind, stored.
class StoredArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    archive_ = Pack({{"Data\\Cam_Tracks.evd", Bytes("camera tracks")},
                     {"Data\\Land.eld", Bytes(std::string(3000, 'L'))},
                     {"texture\\Grass5.tga", Bytes("grass")},
                     {"zero", {}}},
                    0);
    // A fatal failure in SetUp keeps the test body from running on an empty archive.
    ASSERT_FALSE(archive_.empty());
    blob_ = BlobOf(archive_);
  }
  // The blob is a plain pointer, size and offset, so the bytes are kept in the fixture beside it.
  std::vector<uint8_t> archive_;
  media::ResourceBlob blob_;
};

TEST_F(StoredArchive, FindsEntriesByEitherSeparatorAndCase) {
  const std::map<std::string, std::string> expected = {
      {"Data/Cam_Tracks.evd", "camera tracks"}, {"DATA\\land.ELD", std::string(3000, 'L')},
      {"Texture\\grass5.tga", "grass"}, {"zero", ""}};
  for (const auto& [path, text] : expected) {
    const Extracted e = Extract(&blob_, path.c_str());
    EXPECT_EQ(e.result, 1) << path;
    EXPECT_EQ(std::string(e.bytes.begin(), e.bytes.end()), text) << path;
  }
}

// Land.eld is the second entry and Cam_Tracks.evd the first. Once the second is found the offset
// lies past the first, so the next lookup succeeds only if it goes back to the start.
TEST_F(StoredArchive, RepeatedLookupsStartAgainAtTheBeginning) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Extract(&blob_, "Data/Land.eld").result, 1);
    EXPECT_EQ(Extract(&blob_, "Data/Cam_Tracks.evd").result, 1);
    EXPECT_NE(blob_.offset, 0u);
  }
}

// A block starts with a two-byte CRC and then its type, so the type of the final 7-byte block is
// at size - 7 + 2 = size - 5.
TEST_F(StoredArchive, AbsentNameFailsAtTheShortEndBlock) {
  // The archive ends with a 7-byte end block: fewer bytes than a file header, so the walk just ends.
  EXPECT_EQ(archive_[archive_.size() - 5], media::kEndBlock);
  const Extracted e = Extract(&blob_, "Data/Missing.emp");
  EXPECT_TRUE(e.nullOnFailure);
  // The offset stays at the start of the end block.
  EXPECT_EQ(blob_.offset, archive_.size() - 7);
  // A name that is one letter short must not match as a prefix.
  EXPECT_TRUE(Extract(&blob_, "Data/Cam_Tracks.ev").nullOnFailure);
  EXPECT_TRUE(Extract(&blob_, nullptr).nullOnFailure);
}

TEST_F(StoredArchive, NullPasswordIsAccepted) { EXPECT_EQ(Extract(&blob_, "zero", nullptr).result, 1); }

// Offsets of the first file block's fields in the archives WriteArchive makes.
constexpr size_t kFirstBlock = 7 + 13;

TEST_F(StoredArchive, DamagedHeadersFailCleanly) {
  struct Case { const char* what; size_t offset; std::vector<uint8_t> bytes; };
  // Fields are little-endian: {6, 0} is a header size of 6, {0x04, 0x80} the flags 0x8004, and
  // {0xF0, 0xFF, 0xFF, 0xFF} a size of 4294967280, close enough to the 32-bit limit that adding an
  // offset can wrap.
  const Case cases[] = {
      {"unpack version 29", kFirstBlock + 24, {29}},
      {"unpack version 12", kFirstBlock + 24, {12}},
      {"header size below 7", kFirstBlock + 5, {6, 0}},
      {"old-style sub-block", kFirstBlock + 2, {media::kOldSubBlock}},
      {"packed size beyond the blob", kFirstBlock + 7, {0xF0, 0xFF, 0xFF, 0xFF}},
      {"stored size above packed size", kFirstBlock + 11, {0xF0, 0xFF, 0xFF, 0xFF}},
      {"name longer than its header", kFirstBlock + 26, {0xFF, 0x00}},
      {"file CRC", kFirstBlock + 16, {0x00, 0x00, 0x00, 0x00}},
      {"encrypted", kFirstBlock + 3, {0x04, 0x80}},
      {"marker", 3, {'?'}},
  };
  for (const Case& c : cases) {
    // Each case damages its own copy, so one change can't hide another.
    std::vector<uint8_t> bad = archive_;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + c.offset);
    media::ResourceBlob blob = BlobOf(bad);
    EXPECT_TRUE(Extract(&blob, "Data/Cam_Tracks.evd").nullOnFailure) << c.what;
  }
}

TEST_F(StoredArchive, CorruptDataFailsTheCrc) {
  std::vector<uint8_t> bad = archive_;
  // 20 + 32 + 19 letters of name = 71. The check for 'c' below catches a change in the layout
  // before a wrong byte is altered.
  const size_t data = kFirstBlock + 32 + std::strlen("Data\\Cam_Tracks.evd");
  ASSERT_EQ(bad[data], 'c');
  // Flips the lowest bit, which turns 'c' into 'b' and leaves the sizes alone, so the walk still
  // reaches the next entry.
  bad[data] ^= 1;
  media::ResourceBlob blob = BlobOf(bad);
  EXPECT_TRUE(Extract(&blob, "Data/Cam_Tracks.evd").nullOnFailure);
  EXPECT_EQ(Extract(&blob, "Data/Land.eld").result, 1);  // the damage stays with its entry
}

TEST_F(StoredArchive, EveryTruncationFailsOrFindsWholeEntries) {
  // Where each entry's packed data ends in the whole archive.
  std::map<std::string, uint32_t> ends;
  // Walks the undamaged archive once to learn the expected answers for the cuts below.
  media::ArchiveWalk walk(blob_);
  ASSERT_TRUE(walk.ReadArchiveHeader());
  media::ArchiveEntry entry;
  while (walk.Next(&entry) == media::WalkResult::Entry) ends[std::string(entry.name)] = entry.dataStart + entry.packedSize;
  ASSERT_EQ(ends.size(), 4u);
  // Tries each shorter length from 0 up. An entry must be found as soon as its own data is
  // complete, even if later entries or the end block are cut off.
  for (size_t n = 0; n < archive_.size(); ++n) {
    const std::vector<uint8_t> cut(archive_.begin(), archive_.begin() + n);
    media::ResourceBlob blob = BlobOf(cut);
    for (const auto& [name, end] : ends) {
      const Extracted e = Extract(&blob, name.c_str());
      if (n >= end) {
        EXPECT_EQ(e.result, 1) << name << " cut at " << n;
      } else {
        EXPECT_TRUE(e.nullOnFailure) << name << " cut at " << n;
      }
    }
  }
}

TEST(MediaArchive, LongNamesAreComparedWhole) {
  const std::string longName = std::string(300, 'x');
  const std::vector<uint8_t> bytes = Pack({{longName, Bytes("long")}}, 0);
  media::ResourceBlob blob = BlobOf(bytes);
  EXPECT_EQ(Extract(&blob, longName.c_str()).result, 1);
  // 259 characters are what a 260-byte path buffer holds, so a comparison on names cut to that
  // size would wrongly match here.
  EXPECT_EQ(Extract(&blob, std::string(259, 'x').c_str()).result, 0);
}

// Knows a single resource, type "MediaData" with id 452, and answers an empty span for the rest.
class TestResources : public platform::ResourceSet {
 public:
  std::span<const uint8_t> Find(std::string_view type, int id) const override {
    if (type == "MediaData" && id == 452) return bytes;
    return {};
  }
  std::vector<uint8_t> bytes;
};

TEST(LoadResourceBlob, FindsMediaDataOrStaysEmpty) {
  TestResources resources;
  resources.bytes = Pack({{"Digits\\0.jpg", Bytes("zero")}}, 0);
  // Starts with junk in all three fields, since a failed load must reset each of them and not just
  // the pointer.
  media::ResourceBlob blob{reinterpret_cast<const uint8_t*>(1), 9, 9};
  media::LoadResourceBlob(resources, &blob, 453);
  EXPECT_EQ(blob.data, nullptr);
  EXPECT_EQ(blob.size, 0u);
  EXPECT_EQ(blob.offset, 0u);
  EXPECT_TRUE(Extract(&blob, "Digits/0.jpg").nullOnFailure);
  media::LoadResourceBlob(resources, &blob, 452);
  EXPECT_EQ(blob.size, resources.bytes.size());
  EXPECT_EQ(Extract(&blob, "Digits/0.jpg").result, 1);
}

// Real archives made by other archivers; each entry's stored CRC is the oracle.
class RealArchives : public ::testing::Test {
 protected:
  void SetUp() override {
    // Missing test data fails these tests instead of skipping them, so a run without the archives
    // can't look like a pass.
    ASSERT_TRUE(std::filesystem::exists(TestData("MANIFEST.md")))
        << "the real RAR 2.0 test archives are missing: no MANIFEST.md in " << archive_test::TestDataFolder()
        << " (they belong in ../shared/testdata/rar20 beside the project; GLENMOOR_RAR_TESTDATA names another folder)";
  }
};

TEST_F(RealArchives, EveryVersion20EntryDecodes) {
  struct Case { const char* file; const char* entry; uint32_t size; uint32_t crc; };
  // The sizes and CRCs are written out here and compared with values computed from the unpacked
  // bytes. The entry "exe" has no data, so its CRC is 0.
  const Case cases[] = {
      {"boat_audio_text_v20.rar", "BoatModernEnglish.wav", 56464, 0x82d2ed89},
      {"boat_audio_text_v20.rar", "LICENSE.txt", 107, 0x8eaf20c4},
      {"sharp_rar2.rar", "exe/test.exe", 45056, 0xcfb109c8},
      {"sharp_rar2.rar", "jpg/test.jpg", 40372, 0x088814e3},
      {"sharp_rar2.rar", "????.txt", 15498, 0x9bd160fa},
      {"sharp_rar2.rar", "exe", 0, 0},
      {"rar250_solid.rar", "SOLID1.TXT", 15840, 0x97668cf2},
      {"rar250_solid.rar", "SOLID2.TXT", 13800, 0x28833332},
      {"clam_v20.rar", "clam.exe", 544, 0xef073cfd},
      {"libarchive_multimember_v20.rar", "a.txt", 33, 0x3189566b},
      {"libarchive_multimember_v20.rar", "b.txt", 35, 0x7c864666},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = ReadFile(TestData(c.file));
    media::ResourceBlob blob = BlobOf(bytes);
    const Extracted e = Extract(&blob, c.entry);
    ASSERT_EQ(e.result, 1) << c.file << " " << c.entry;
    EXPECT_EQ(e.bytes.size(), c.size) << c.entry;
    EXPECT_EQ(media::Crc32(e.bytes.data(), e.bytes.size()), c.crc) << c.entry;
  }
}

TEST_F(RealArchives, AudioEntryEqualsTheOriginal) {
  const std::vector<uint8_t> bytes = ReadFile(TestData("boat_audio_text_v20.rar"));
  media::ResourceBlob blob = BlobOf(bytes);
  // Asks for the name with its case swapped, so the lookup is tested on a real archive too.
  const Extracted e = Extract(&blob, "boatmodernenglish.WAV");
  ASSERT_EQ(e.result, 1);
  // Compared inside EXPECT_TRUE so that a mismatch doesn't print both 56464-byte vectors.
  EXPECT_TRUE(e.bytes == ReadFile(TestData("expected/BoatModernEnglish.wav")));
}

TEST_F(RealArchives, Version15EntriesFailCleanly) {
  const std::vector<uint8_t> bytes = ReadFile(TestData("boat_regular_v15_dos.rar"));
  media::ResourceBlob blob = BlobOf(bytes);
  EXPECT_TRUE(Extract(&blob, "BOATMO~1.WAV").nullOnFailure);
  EXPECT_TRUE(Extract(&blob, "LICENSE.TXT").nullOnFailure);
  // The 2.0 decoder runs on the older stream and the CRC is what rejects it.
  media::ResourceBlob walkBlob = BlobOf(bytes);
  // ExtractEntry would only report 0, so the reader is stepped by hand to see the reason for the
  // failure.
  media::ArchiveReader reader(walkBlob);
  ASSERT_TRUE(reader.Open());
  media::ArchiveEntry entry;
  ASSERT_EQ(reader.Next(&entry), media::WalkResult::Entry);
  EXPECT_EQ(entry.unpackVersion, 15);
  // Unpack writes into the caller's memory, so the buffer must have the entry's full unpacked
  // size.
  std::vector<uint8_t> out(entry.unpackedSize);
  uint32_t written = 0;
  EXPECT_EQ(reader.Unpack(entry, out.data(), &written), media::UnpackResult::CrcMismatch);
}

}  // namespace
