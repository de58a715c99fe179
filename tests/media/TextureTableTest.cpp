/*
 * Drives a TextureTable against a headless device and checks the slots, the textures bound to
 * stages and the warnings that result. The fixture builds a new device, table and recording sink
 * for each test. A test then normally picks where formats come from with UseDeviceFormats or
 * UseScriptedFormats, because a table that was given no device loads nothing. After that it loads,
 * queues or creates textures and reads the table's slots directly. FailNextCreations makes a set
 * number of creation attempts fail, and a load makes up to two, so 1 exercises the retry and 2 the
 * final failure with its warning.
 */
#include "media/TextureTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/DeviceTesting.h"
#include "platform/MessageBox.h"
#include "tests/gfx/ImageFiles.h"
#include "tests/support/HeadlessDevice.h"

namespace media {
namespace {

struct Box {
  std::string text, caption;
};

// Stands in for the message box, so no test waits for a user. The boxes stay in the order they
// were raised, which lets a test tie boxes[0] to the first failure. The views are copied into
// strings, so the record does not depend on how long the caller's text lives.
class RecordingWarnings final : public TextureWarningSink {
 public:
  void Warn(uintptr_t, std::string_view text, std::string_view caption) override {
    boxes.push_back({std::string(text), std::string(caption)});
  }
  void HideCursor() override { ++cursorHides; }
  std::vector<Box> boxes;
  int cursorHides = 0;
};

// A device that offers DXT1 but neither DXT5 nor DXT4, and no A4R4G4B4.
std::unique_ptr<gfx::AdapterSource> Dxt1Only() {
  gfx::AdapterDescription a = gfx::TypicalAdapter({{640, 480, 60, gfx::Format::X8R8G8B8}},
                                                  {640, 480, 60, gfx::Format::X8R8G8B8});
  // Replaces only the format list of a typical adapter. With A4R4G4B4 absent, R5G6B5 is the one
  // 16-bit format left for the table to fall back on, and DXT1 the one compressed format.
  a.textureFormats = {gfx::Format::A8R8G8B8, gfx::Format::X8R8G8B8, gfx::Format::R5G6B5, gfx::Format::DXT1};
  std::vector<gfx::AdapterDescription> list;
  list.push_back(a);
  return std::make_unique<gfx::AdapterList>(std::move(list));
}

class TextureTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless = testsupport::HeadlessDevice::Create({.width = 64, .height = 64});
    // A fatal failure here leaves SetUp before device and table are set and skips the test body.
    // TearDown still runs, which is why it checks both pointers before using them.
    ASSERT_TRUE(headless) << testsupport::HeadlessDevice::LastError();
    device = headless->device();
    table = std::make_unique<TextureTable>();
    table->SetWarningSink(&warnings);
  }
  void TearDown() override {
    // Textures go while the headless device still exists: the fixture's members are destroyed only
    // after TearDown returns.
    if (table) table->ReleaseTextures();
    if (scripted) scripted->Release();
  }
  void UseScriptedFormats() {
    // The scripted object decides which formats count as available, while textures are still
    // created on the headless device. The fixture owns this reference and gives it back in
    // TearDown.
    scripted = gfx::CreateDirect3D(gfx::kSdkVersion, Dxt1Only());
    ASSERT_TRUE(scripted);
    table->SetTextureDevice(scripted, device, gfx::Format::X8R8G8B8, 0);
  }
  void UseDeviceFormats() { table->SetTextureDevice(headless->direct3D(), device, gfx::Format::X8R8G8B8, 0); }

  // With reuse left false, a second load of the same name takes a new slot, so tests can count on
  // indexes rising by one for each load.
  TextureRecord Load(const std::vector<uint8_t>& file, const char* name, bool reuse = false) {
    return table->LoadTexture(file.data(), uint32_t(file.size()), name, "Texture\\", reuse);
  }
  gfx::Texture* StageTexture(uint32_t stage) {
    gfx::Texture* t = nullptr;
    device->GetTexture(stage, &t);
    // GetTexture adds a reference that has to be given back, or the texture would outlive its
    // release by the table. Callers may compare the returned pointer but must not count on it
    // keeping the texture alive.
    if (t) t->Release();  // only its identity is compared
    return t;
  }

  std::unique_ptr<testsupport::HeadlessDevice> headless;
  gfx::Device* device = nullptr;
  gfx::Direct3D* scripted = nullptr;
  std::unique_ptr<TextureTable> table;
  RecordingWarnings warnings;
  // Width and height differ on purpose here: a swap of the two would show in the slot checks.
  const std::vector<uint8_t> jpeg = gfx::testing::MakeJpeg(64, 32, gfx::testing::Pattern(64, 32));
  const std::vector<uint8_t> tga = gfx::testing::MakeTga(32, 32, 32, true, false, gfx::testing::Pattern(32, 32));
};

TEST_F(TextureTableTest, FormatsComeFromTheDevice) {
  UseScriptedFormats();
  EXPECT_TRUE(table->compressionSupported);
  // DXT1 is taken only for lack of anything better: the second table below, offered every DXT
  // format, settles on DXT5.
  EXPECT_EQ(table->compressedFormat, gfx::Format::DXT1);
  EXPECT_EQ(table->fallbackFormat, gfx::Format::R5G6B5);
  const TextureRecord rock = Load(jpeg, "rockred.jpg");
  const TextureRecord grass = Load(tga, "grass5.tga");
  ASSERT_EQ(rock.index, 0);
  ASSERT_EQ(grass.index, 1);
  EXPECT_STREQ(rock.textA, "");
  EXPECT_STREQ(rock.textB, "rockred.jpg");
  // An opaque JPEG becomes DXT1; a name ending in 'a' keeps the file's own (alpha) format.
  EXPECT_EQ(table->slots[0].format, gfx::Format::DXT1);
  EXPECT_EQ(table->slots[1].format, gfx::Format::A8R8G8B8);
  EXPECT_EQ(table->slots[0].width, 64);
  EXPECT_EQ(table->slots[0].height, 32);
  EXPECT_TRUE(table->slots[0].created);
  EXPECT_TRUE(warnings.boxes.empty());
  // The device's own list has every DXT format and A4R4G4B4.
  TextureTable own;
  // This table makes no textures, so it needs no ReleaseTextures before it goes out of scope.
  own.SetTextureDevice(headless->direct3D(), device, gfx::Format::X8R8G8B8, 0);
  EXPECT_EQ(own.compressedFormat, gfx::Format::DXT5);
  EXPECT_EQ(own.fallbackFormat, gfx::Format::A4R4G4B4);
}

TEST_F(TextureTableTest, OutOfVideoMemoryIsRetriedSmallInTheFallbackFormat) {
  UseDeviceFormats();
  // The single failure is used up by the first attempt at 64 x 32, so the second attempt succeeds.
  // Its size is a fixed 256 x 256, larger than this picture, and since a texture exists in the end
  // no warning is raised.
  gfx::FailNextCreations(device, 1, gfx::D3DERR_OUTOFVIDEOMEMORY);
  const TextureRecord r = Load(jpeg, "rockred.jpg");
  ASSERT_EQ(r.index, 0);
  EXPECT_TRUE(table->slots[0].created);
  EXPECT_EQ(table->slots[0].width, 256);
  EXPECT_EQ(table->slots[0].height, 256);
  EXPECT_EQ(table->slots[0].format, gfx::Format::A4R4G4B4);
  EXPECT_TRUE(warnings.boxes.empty());
}

TEST_F(TextureTableTest, FailuresWarnWithTheirOwnTextsAndLeaveTheSlotUntextured) {
  UseDeviceFormats();
  // Two failures cover both the full-size attempt and the small retry of bigtree.jpg, so nothing
  // is left to fail when bark.jpg is loaded. That one fails because its data is cut off after 40
  // bytes, which gives the other warning text.
  gfx::FailNextCreations(device, 2, gfx::D3DERR_OUTOFVIDEOMEMORY);
  const TextureRecord big = Load(jpeg, "bigtree.jpg");
  std::vector<uint8_t> damaged(jpeg.begin(), jpeg.begin() + 40);
  const TextureRecord bad = Load(damaged, "bark.jpg");
  ASSERT_EQ(warnings.boxes.size(), 2u);
  // Texts are compared character by character, so any change to the wording in the table has to be
  // made here as well.
  EXPECT_EQ(warnings.boxes[0].text,
            "Not enought video memory to load bigtree.jpg. There why some objects will be white color.");
  EXPECT_EQ(warnings.boxes[0].caption, "Warning!");
  EXPECT_EQ(warnings.boxes[1].text, "Texture bark.jpg not loaded. There why some objects will be white color.");
  // The cursor is hidden once for each box: two failures, two calls.
  EXPECT_EQ(warnings.cursorHides, 2);
  // A failed load still takes a slot and returns a valid index, so callers can go on drawing with
  // it. The next load therefore gets index 2.
  EXPECT_EQ(big.index, 0);
  EXPECT_EQ(bad.index, 1);
  EXPECT_FALSE(table->slots[0].created);
  // Selecting a slot without a texture draws untextured.
  const TextureRecord good = Load(tga, "fern.tga");
  table->SetTexture(0, good.index);
  // Binding a good texture first matters: stage 0 starts empty, so the null check below would
  // otherwise pass even if SetTexture did nothing.
  ASSERT_NE(StageTexture(0), nullptr);
  table->SetTexture(0, big.index);
  EXPECT_EQ(StageTexture(0), nullptr);
  // quiet suppresses the box.
  table->quiet = true;
  Load(damaged, "again.jpg");
  EXPECT_EQ(warnings.boxes.size(), 2u);
}

// What a table made of its file textures: per slot, and the boxes in their order.
struct Outcome {
  struct Slot {
    int index;
    bool created;
    int width, height;
    gfx::Format format;
    // Lets EXPECT_EQ compare whole vectors of slots field by field. Texture pointers are left out,
    // since two tables never share a texture and could not match on them.
    bool operator==(const Slot&) const = default;
  };
  std::vector<Slot> slots;
  std::vector<std::string> boxes;
};

// Runs the same six files through two tables, one loading at once and one queueing, with the same
// failure injected into each, and expects equal slots and equal warnings in equal order.
TEST_F(TextureTableTest, QueuedTexturesEndAsLoadedOnesInTheOrderQueued) {
  UseDeviceFormats();
  const std::vector<uint8_t> damaged(jpeg.begin(), jpeg.begin() + 40);
  const std::vector<uint8_t> big = gfx::testing::MakeJpeg(300, 200, gfx::testing::Pattern(300, 200));
  struct File {
    const std::vector<uint8_t>* bytes;
    const char* name;
  };
  // The first fails at full size for want of memory and is retried small; the third is damaged.
  const File files[] = {{&jpeg, "bigtree.jpg"}, {&tga, "fern.tga"}, {&damaged, "bark.jpg"},
                        {&big, "rockred.jpg"}, {&tga, "fern.tga"}, {&jpeg, "stump.jpg"}};
  // Copies plain values out of the slots and the sink, so the result stays usable after the
  // table's textures are released.
  const auto outcome = [&](TextureTable& t, const RecordingWarnings& w, const std::vector<int>& indexes) {
    Outcome o;
    for (int i : indexes) {
      const TextureSlot& s = t.slots[size_t(i)];
      o.slots.push_back({i, s.created, s.width, s.height, s.format});
    }
    for (const Box& b : w.boxes) o.boxes.push_back(b.text);
    return o;
  };

  std::vector<int> direct;
  // Has to come directly before the loads: the failure hits whichever creation is next, and that
  // must be bigtree.jpg in both runs.
  gfx::FailNextCreations(device, 1, gfx::D3DERR_OUTOFVIDEOMEMORY);
  for (const File& f : files) direct.push_back(Load(*f.bytes, f.name).index);
  const Outcome loaded = outcome(*table, warnings, direct);

  TextureTable queuedTable;
  RecordingWarnings queuedWarnings;
  queuedTable.SetWarningSink(&queuedWarnings);
  queuedTable.SetTextureDevice(headless->direct3D(), device, gfx::Format::X8R8G8B8, 0);
  std::vector<int> queued;
  for (const File& f : files)
    queued.push_back(queuedTable.QueueTexture(f.bytes->data(), uint32_t(f.bytes->size()), f.name, "Texture\\").index);
  // Indexes are handed out on queueing, in call order, including one for the damaged file and one
  // for the second fern.tga.
  EXPECT_EQ(queued, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(queuedTable.TexturesQueued());
  // Queueing neither creates a texture nor reports the damaged file; both wait for
  // FinishQueuedTextures.
  EXPECT_FALSE(queuedTable.slots[0].created);
  EXPECT_TRUE(queuedWarnings.boxes.empty());
  // Set after queueing and before finishing, so that the first creation made from the queue, again
  // bigtree.jpg, meets the failure.
  gfx::FailNextCreations(device, 1, gfx::D3DERR_OUTOFVIDEOMEMORY);
  queuedTable.FinishQueuedTextures();
  EXPECT_FALSE(queuedTable.TexturesQueued());
  const Outcome made = outcome(queuedTable, queuedWarnings, queued);
  // TearDown releases only the fixture's table, so this local one is released here, after its
  // outcome has been copied.
  queuedTable.ReleaseTextures();

  EXPECT_EQ(made.slots, loaded.slots);
  EXPECT_EQ(made.boxes, loaded.boxes);
  // What the table asked for, and the retry: DXT5 at the file's size, A4R4G4B4 at 256 x 256.
  ASSERT_EQ(made.slots.size(), 6u);
  // Equal outcomes could still both be wrong, so the expected values are also spelled out. Slot 0
  // shows the retry and slot 3 an untouched load that keeps its 300 pixel width.
  EXPECT_EQ(made.slots[0].format, gfx::Format::A4R4G4B4);
  EXPECT_EQ(made.slots[0].width, 256);
  EXPECT_EQ(made.slots[3].format, gfx::Format::DXT5);
  EXPECT_EQ(made.slots[3].width, 300);
  EXPECT_EQ(made.slots[1].format, gfx::Format::A8R8G8B8);
  EXPECT_FALSE(made.slots[2].created);
  EXPECT_EQ(made.boxes, (std::vector<std::string>{"Texture bark.jpg not loaded. There why some objects will be white color."}));
}

TEST_F(TextureTableTest, QueuedCopiesOfOneFileShareItsTextureUnlessTheFirstFailed) {
  UseDeviceFormats();
  const auto queue = [&](const std::vector<uint8_t>& file, const char* name) {
    return table->QueueTexture(file.data(), uint32_t(file.size()), name, "Texture\\").index;
  };
  const int fern = queue(tga, "fern.tga"), stump = queue(jpeg, "stump.jpg"), fernAgain = queue(tga, "fern.tga");
  table->FinishQueuedTextures();
  ASSERT_TRUE(table->slots[size_t(fernAgain)].created);
  // Sharing is checked by pointer: two slots, one texture. The differently named stump.jpg proves
  // that the table does not simply hand the same texture to every slot.
  EXPECT_EQ(table->slots[size_t(fernAgain)].texture, table->slots[size_t(fern)].texture);
  EXPECT_NE(table->slots[size_t(stump)].texture, table->slots[size_t(fern)].texture);
  EXPECT_EQ(table->slots[size_t(fernAgain)].format, gfx::Format::A8R8G8B8);

  // Both attempts at the first copy fail for want of memory: it warns, and the second is made on
  // its own.
  const int rock = queue(jpeg, "rock.jpg"), rockAgain = queue(jpeg, "rock.jpg");
  // The two failures are spent on rock's full-size attempt and its retry. The third creation
  // belongs to rockAgain and succeeds at full size in DXT5, so a failed first copy does not pass
  // its empty result on.
  gfx::FailNextCreations(device, 2, gfx::D3DERR_OUTOFVIDEOMEMORY);
  table->FinishQueuedTextures();
  EXPECT_FALSE(table->slots[size_t(rock)].created);
  ASSERT_TRUE(table->slots[size_t(rockAgain)].created);
  EXPECT_EQ(table->slots[size_t(rockAgain)].format, gfx::Format::DXT5);
  ASSERT_EQ(warnings.boxes.size(), 1u);
  EXPECT_EQ(warnings.boxes[0].text, "Not enought video memory to load rock.jpg. There why some objects will be white color.");
}

TEST_F(TextureTableTest, AQueuedSlotIsMadeBeforeItIsSelectedAndDroppedWithTheDevice) {
  UseDeviceFormats();
  const TextureRecord fern = table->QueueTexture(tga.data(), uint32_t(tga.size()), "fern.tga", "Texture\\");
  // Nothing has called FinishQueuedTextures yet, so selecting the slot is what creates its
  // texture; a stage must not end up untextured because its slot was still waiting.
  table->SetTexture(0, fern.index);
  EXPECT_TRUE(table->slots[size_t(fern.index)].created);
  EXPECT_NE(StageTexture(0), nullptr);
  table->SetTexture(0, -1);

  const TextureRecord stump = table->QueueTexture(jpeg.data(), uint32_t(jpeg.size()), "stump.jpg", "Texture\\");
  // Releasing with stump.jpg still waiting empties the queue without creating it, so no later
  // finish can touch a dropped entry, and the drop is not reported as a failure.
  table->ReleaseTextures();
  EXPECT_FALSE(table->TexturesQueued());
  EXPECT_FALSE(table->slots[size_t(stump.index)].created);
  EXPECT_EQ(table->slots[size_t(stump.index)].texture, nullptr);
  EXPECT_TRUE(warnings.boxes.empty());
}

TEST_F(TextureTableTest, SetTextureClearsWithMinusOneAndIgnoresOtherIndexes) {
  UseDeviceFormats();
  const TextureRecord r = Load(tga, "fern.tga");
  table->SetTexture(0, r.index);
  gfx::Texture* fern = StageTexture(0);
  ASSERT_NE(fern, nullptr);
  // Only slot 0 is in use, so 1 is already an index without a texture. Each of these must leave
  // fern bound; only -1 clears the stage.
  for (int index : {-2, 1, 999, 1000}) {
    table->SetTexture(0, index);
    EXPECT_EQ(StageTexture(0), fern) << index;
  }
  table->SetTexture(8, r.index);  // no such stage: nothing happens
  table->SetTexture(0, -1);
  EXPECT_EQ(StageTexture(0), nullptr);
}

TEST_F(TextureTableTest, ReuseFindsTheSameNameAndFolder) {
  UseDeviceFormats();
  const TextureRecord a = Load(tga, "fern.tga", true);
  const TextureRecord b = Load(tga, "fern.tga", true);
  const TextureRecord c = Load(tga, "fern.tga", false);
  const TextureRecord d = table->LoadTexture(tga.data(), uint32_t(tga.size()), "fern.tga", "Digits\\", true);
  EXPECT_EQ(a.index, b.index);
  EXPECT_NE(a.index, c.index);
  EXPECT_NE(a.index, d.index);
  // a and b share one slot, c takes another because reuse is off, and d a third because its folder
  // differs: 3 slots from four calls.
  EXPECT_EQ(table->count, 3);
  // A name longer than a slot holds is cut, not overrun.
  const std::string longName(300, 'x');
  const TextureRecord e = Load(tga, longName.c_str());
  // Of the 300 characters the slot keeps the first 127.
  EXPECT_EQ(std::string(table->slots[size_t(e.index)].fileName), std::string(127, 'x'));
}

TEST_F(TextureTableTest, RenderTexturesAndDepthSurfaces) {
  UseDeviceFormats();
  const TextureRecord depth = table->CreateRenderTexture(256, 256, kDepthSurface, false);
  const TextureRecord target = table->CreateRenderTexture(256, 256, kRenderTexture, false);
  ASSERT_TRUE(table->slots[size_t(depth.index)].created);
  ASSERT_TRUE(table->slots[size_t(target.index)].created);
  EXPECT_EQ(table->slots[size_t(target.index)].format, gfx::Format::X8R8G8B8);
  // Reuse: a depth surface at least this size, a target of exactly this size.
  EXPECT_EQ(table->CreateRenderTexture(128, 128, kDepthSurface, true).index, depth.index);
  EXPECT_EQ(table->CreateRenderTexture(256, 256, kRenderTexture, true).index, target.index);
  // Reuse is allowed here too, but a 128 x 128 target does not match the 256 x 256 one, so a new
  // slot is made.
  EXPECT_NE(table->CreateRenderTexture(128, 128, kRenderTexture, true).index, target.index);

  // Each surface comes with a reference that the caller must release, as done further down. A slot
  // without a texture gives null instead.
  gfx::Surface* color = table->GetTextureSurface(target.index, 0);
  gfx::Surface* z = table->GetTextureSurface(depth.index, 0);
  ASSERT_TRUE(color && z);
  gfx::SurfaceDesc desc;
  z->GetDesc(&desc);
  EXPECT_EQ(desc.Format, gfx::Format::D16);
  gfx::Surface* backBuffer = nullptr;
  gfx::Surface* backDepth = nullptr;
  // Both getters add a reference. The pair is kept so that it can be set again after the switch
  // and is then released.
  device->GetRenderTarget(&backBuffer);
  device->GetDepthStencilSurface(&backDepth);
  EXPECT_EQ(device->SetRenderTarget(color, z), gfx::S_OK);
  gfx::Viewport vp;
  device->GetViewport(&vp);
  // The back buffer is 64 x 64, so a width of 256 shows that setting the target also reset the
  // viewport to the new target's size.
  EXPECT_EQ(vp.Width, 256u);
  // Back to the back buffer, as every render-to-texture pass ends: the device would otherwise keep
  // the texture, and the texture the device, past the end of the test.
  EXPECT_EQ(device->SetRenderTarget(backBuffer, backDepth), gfx::S_OK);
  backBuffer->Release();
  backDepth->Release();
  color->Release();
  z->Release();

  // Both attempts failing: the box with an empty name.
  gfx::FailNextCreations(device, 2, gfx::D3DERR_OUTOFVIDEOMEMORY);
  const TextureRecord failed = table->CreateRenderTexture(64, 64, kRenderTexture, false);
  EXPECT_FALSE(table->slots[size_t(failed.index)].created);
  ASSERT_EQ(warnings.boxes.size(), 1u);
  // Render textures have no file name, which leaves the space directly before the full stop.
  EXPECT_EQ(warnings.boxes[0].text, "Not enought video memory to load . There why some objects will be white color.");
  EXPECT_EQ(table->GetTextureSurface(failed.index, 0), nullptr);
  // One failure: the retry at 128 x 128 succeeds.
  gfx::FailNextCreations(device, 1, gfx::D3DERR_OUTOFVIDEOMEMORY);
  const TextureRecord retried = table->CreateRenderTexture(512, 512, kRenderTexture, false);
  ASSERT_TRUE(table->slots[size_t(retried.index)].created);
  gfx::SurfaceDesc level;
  // Asks the texture itself for its size. The retry for render textures uses 128 x 128, not the
  // 256 x 256 used for files.
  table->slots[size_t(retried.index)].texture->GetLevelDesc(0, &level);
  EXPECT_EQ(level.Width, 128u);
}

TEST_F(TextureTableTest, WithoutASinkOfItsOwnTheWarningIsAPlatformBox) {
  struct Recorder final : platform::MessageBoxSink {
    int Show(uintptr_t owner, std::string_view text, std::string_view caption, unsigned flags,
             platform::CodePage) override {
      lastOwner = owner;
      lastText = std::string(text);
      lastCaption = std::string(caption);
      lastFlags = flags;
      return platform::kMessageBoxOk;
    }
    uintptr_t lastOwner = 0;
    std::string lastText, lastCaption;
    unsigned lastFlags = 0;
  } recorder;
  table->boxes = &recorder;
  // With a null sink the table turns to its boxes member, and the owner passed to
  // SetTextureDevice, 0x1234, must arrive there unchanged.
  table->SetWarningSink(nullptr);
  table->SetTextureDevice(headless->direct3D(), device, gfx::Format::X8R8G8B8, 0x1234);
  const std::vector<uint8_t> junk(100, 0x42);
  Load(junk, "sky.jpg");
  EXPECT_EQ(recorder.lastOwner, 0x1234u);
  EXPECT_EQ(recorder.lastText, "Texture sky.jpg not loaded. There why some objects will be white color.");
  EXPECT_EQ(recorder.lastCaption, "Warning!");
  EXPECT_EQ(recorder.lastFlags, platform::MessageBoxFlags::IconWarning);
}

// Neither format helper is called, so the table has no device. Unlike a failed load, this takes no
// slot: the index is -1 and count stays 0, yet the record still carries the name.
TEST_F(TextureTableTest, WithoutADeviceNothingIsLoaded) {
  const TextureRecord r = Load(jpeg, "rockred.jpg");
  EXPECT_EQ(r.index, -1);
  EXPECT_STREQ(r.textB, "rockred.jpg");
  EXPECT_EQ(table->count, 0);
}

}  // namespace
}  // namespace media
