// The factory's answers come from its adapter source alone; these cases are the awkward adapters
// the enumeration must cope with.
#include <gtest/gtest.h>

#include "gfx/Direct3D.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDevice.h"

namespace {

using namespace gfx;

DisplayMode Mode(uint32_t w, uint32_t h, uint32_t rate, Format f) { return DisplayMode{w, h, rate, f}; }

// Holds one reference to the factory and gives it back when the test ends, also when a failed
// ASSERT leaves the test early. Do not copy it: the copy would release the same pointer again.
struct Factory {
  explicit Factory(std::vector<AdapterDescription> adapters) {
    // The adapter list passes into the factory's ownership. The pointer can come back null, which
    // is why the first test asserts it before use.
    direct3D = CreateDirect3D(kSdkVersion, std::make_unique<AdapterList>(std::move(adapters)));
  }
  ~Factory() { SafeRelease(direct3D); }
  Direct3D* direct3D = nullptr;
};

// 640x480 is listed in both 32 and 16 bits, 1024x768 in 32 bits only. The tests below rely on that
// gap and on the count of three modes, so a mode added here changes what they expect.
AdapterDescription Desktop1024() {
  return TypicalAdapter({Mode(640, 480, 60, Format::X8R8G8B8), Mode(640, 480, 60, Format::R5G6B5),
                         Mode(1024, 768, 60, Format::X8R8G8B8)},
                        Mode(1024, 768, 60, Format::X8R8G8B8));
}

TEST(ScriptedAdapters, ModesAreListedAsTheDriverGivesThem) {
  // Duplicates at other refresh rates are the enumeration's to fold, not the factory's.
  AdapterDescription a = TypicalAdapter(
      {Mode(800, 600, 60, Format::X8R8G8B8), Mode(800, 600, 75, Format::X8R8G8B8),
       Mode(320, 200, 70, Format::R5G6B5)},
      Mode(800, 600, 75, Format::X8R8G8B8));
  // The order in the list gives the adapter number: 0 is the one with the repeated size, 1 is the
  // 1024x768 desktop.
  Factory f({a, Desktop1024()});
  ASSERT_TRUE(f.direct3D);
  EXPECT_EQ(f.direct3D->GetAdapterCount(), 2u);
  ASSERT_EQ(f.direct3D->GetAdapterModeCount(0), 3u);
  DisplayMode m;
  // Mode 1 is the 75 Hz twin of mode 0. Had the factory folded the two, 320x200 would stand here.
  ASSERT_EQ(f.direct3D->EnumAdapterModes(0, 1, &m), S_OK);
  EXPECT_EQ(m.RefreshRate, 75u);
  EXPECT_EQ(m.Width, 800u);
  // Index 3 is one past the last of three modes.
  EXPECT_EQ(f.direct3D->EnumAdapterModes(0, 3, &m), D3DERR_INVALIDCALL);
  // Adapter 2 is one past the last. The count has no way to return an error, so it answers 0,
  // while the enumeration refuses the call.
  EXPECT_EQ(f.direct3D->GetAdapterModeCount(2), 0u);
  EXPECT_EQ(f.direct3D->EnumAdapterModes(2, 0, &m), D3DERR_INVALIDCALL);
  ASSERT_EQ(f.direct3D->GetAdapterDisplayMode(1, &m), S_OK);
  EXPECT_EQ(m.Width, 1024u);
}

TEST(ScriptedAdapters, UnknownDesktopModeFails) {
  AdapterDescription a = Desktop1024();
  // The mode list stays filled, so the failure can only come from the desktop mode being unknown.
  a.desktopKnown = false;
  Factory f({a});
  DisplayMode m;
  EXPECT_TRUE(Failed(f.direct3D->GetAdapterDisplayMode(0, &m)));
}

TEST(ScriptedAdapters, CheckQueriesFollowTheDescription) {
  AdapterDescription only24 = TypicalAdapter({Mode(800, 600, 60, Format::R8G8B8)},
                                             Mode(800, 600, 60, Format::R8G8B8));
  // These lists replace the typical ones, so each refusal in the table below follows from an entry
  // that is not here: D32 is not in depthFormats, DXT5 is not in textureFormats, and so on.
  only24.displayFormats = {Format::R8G8B8};
  only24.renderTargetFormats = {Format::R8G8B8};
  only24.depthFormats = {Format::D16};
  only24.multiSampleTypes = {MultiSampleType::Samples2, MultiSampleType::Samples4};
  only24.textureFormats = {Format::R5G6B5};
  Factory f({only24});
  Direct3D* d = f.direct3D;
  const DeviceType hal = DeviceType::Hal;

  struct Case {
    const char* what;
    HResult result;
    bool ok;
  };
  // The queries run while the table is being built; the loop below only compares the stored
  // results and names the row that differs.
  const Case cases[] = {
      {"24-bit device type", d->CheckDeviceType(0, hal, Format::R8G8B8, Format::R8G8B8, 0), true},
      {"32-bit device type", d->CheckDeviceType(0, hal, Format::X8R8G8B8, Format::X8R8G8B8, 0), false},
      {"reference device", d->CheckDeviceType(0, DeviceType::Ref, Format::R8G8B8, Format::R8G8B8, 0), false},
      {"second adapter", d->CheckDeviceType(1, hal, Format::R8G8B8, Format::R8G8B8, 0), false},
      {"D16 surface", d->CheckDeviceFormat(0, hal, Format::R8G8B8, Usage::DepthStencil, ResourceType::Surface, Format::D16), true},
      {"D32 surface", d->CheckDeviceFormat(0, hal, Format::R8G8B8, Usage::DepthStencil, ResourceType::Surface, Format::D32), false},
      {"D24X8 surface", d->CheckDeviceFormat(0, hal, Format::R8G8B8, Usage::DepthStencil, ResourceType::Surface, Format::D24X8), false},
      {"D16 match", d->CheckDepthStencilMatch(0, hal, Format::R8G8B8, Format::R8G8B8, Format::D16), true},
      {"D32 match", d->CheckDepthStencilMatch(0, hal, Format::R8G8B8, Format::R8G8B8, Format::D32), false},
      {"R5G6B5 texture", d->CheckDeviceFormat(0, hal, Format::R8G8B8, 0, ResourceType::Texture, Format::R5G6B5), true},
      {"A4R4G4B4 texture", d->CheckDeviceFormat(0, hal, Format::R8G8B8, 0, ResourceType::Texture, Format::A4R4G4B4), false},
      {"DXT5 texture", d->CheckDeviceFormat(0, hal, Format::R8G8B8, 0, ResourceType::Texture, Format::DXT5), false},
      {"texture on a foreign adapter format", d->CheckDeviceFormat(0, hal, Format::X8R8G8B8, 0, ResourceType::Texture, Format::R5G6B5), false},
      {"no multisampling", d->CheckDeviceMultiSampleType(0, hal, Format::R8G8B8, 0, MultiSampleType::None), true},
      {"2 samples", d->CheckDeviceMultiSampleType(0, hal, Format::R8G8B8, 0, MultiSampleType::Samples2), true},
      {"3 samples", d->CheckDeviceMultiSampleType(0, hal, Format::R8G8B8, 0, MultiSampleType::Samples3), false},
      {"16 samples", d->CheckDeviceMultiSampleType(0, hal, Format::R8G8B8, 0, MultiSampleType::Samples16), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Succeeded(c.result), c.ok) << c.what;

  Caps caps;
  ASSERT_EQ(d->GetDeviceCaps(0, hal, &caps), S_OK);
  EXPECT_TRUE(caps.DevCaps & DevCaps::TlVertexSystemMemory);
  EXPECT_GE(caps.VertexShaderVersion, VertexShaderVersion(1, 0));
  // The reference device is refused here just as it is by CheckDeviceType above.
  EXPECT_TRUE(Failed(d->GetDeviceCaps(0, DeviceType::Ref, &caps)));
}

TEST(ScriptedAdapters, WrongVersionMakesNoFactory) {
  // The list is handed over with the call, so it is freed even though no factory comes of it.
  EXPECT_EQ(CreateDirect3D(kSdkVersion + 1, std::make_unique<AdapterList>()), nullptr);
}

// Gives each test a hidden-driver SDL window that can carry OpenGL, for CreateDevice to attach to.
// Its 120x80 is none of the sizes asked for below, so a back buffer of the right size cannot have
// taken it from the window.
class ScriptedDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(testsupport::InitTestVideo(&error)) << error;
    window_ = SDL_CreateWindow("scripted", 0, 0, 120, 80, SDL_WINDOW_OPENGL);
    ASSERT_TRUE(window_) << SDL_GetError();
  }
  // GoogleTest calls this after a failed SetUp too, when there may be no window yet.
  void TearDown() override {
    if (window_) SDL_DestroyWindow(window_);
  }
  // Only size and format differ between callers; the single back buffer and the D16 depth buffer
  // are the same for all. Tests that need something else change the returned copy.
  static PresentParameters FullScreen(uint32_t w, uint32_t h, Format f) {
    PresentParameters p;
    p.BackBufferWidth = w;
    p.BackBufferHeight = h;
    p.BackBufferFormat = f;
    p.BackBufferCount = 1;
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = Format::D16;
    return p;
  }
  SDL_Window* window_ = nullptr;
};

TEST_F(ScriptedDevice, FullScreenDeviceNeedsAListedMode) {
  Factory f({Desktop1024()});
  struct Case {
    const char* what;
    PresentParameters params;
    uint32_t flags;
    HResult result;
  };
  // This and badDepth start from a listed mode and spoil one field each, so nothing else can be
  // the cause of the refusal.
  PresentParameters multi = FullScreen(640, 480, Format::X8R8G8B8);
  multi.MultiSampleType = MultiSampleType::Samples3;
  PresentParameters badDepth = FullScreen(640, 480, Format::X8R8G8B8);
  badDepth.AutoDepthStencilFormat = Format::A8R8G8B8;
  // Each refused row breaks one rule only. The first size is not listed at all; the second is
  // listed, but as X8R8G8B8, which shows that size and format are matched together.
  const Case cases[] = {
      {"a test window's size", FullScreen(600, 400, Format::X8R8G8B8), Create::HardwareVertexProcessing, D3DERR_INVALIDCALL},
      {"a listed size in an unlisted format", FullScreen(1024, 768, Format::R5G6B5), Create::HardwareVertexProcessing, D3DERR_INVALIDCALL},
      {"unsupported multisampling", multi, Create::HardwareVertexProcessing, D3DERR_INVALIDCALL},
      {"a colour format as depth", badDepth, Create::HardwareVertexProcessing, D3DERR_INVALIDCALL},
      {"no vertex processing flag", FullScreen(640, 480, Format::R5G6B5), 0, D3DERR_INVALIDCALL},
      {"the safe mode", FullScreen(640, 480, Format::R5G6B5), Create::SoftwareVertexProcessing, S_OK},
      {"a listed 32-bit mode", FullScreen(1024, 768, Format::X8R8G8B8), Create::HardwareVertexProcessing, S_OK},
  };
  for (const Case& c : cases) {
    // CreateDevice takes the parameters by a pointer it may write through, so it gets a copy and
    // the table stays constant.
    PresentParameters p = c.params;
    Device* device = nullptr;
    EXPECT_EQ(f.direct3D->CreateDevice(0, DeviceType::Hal, window_, c.flags, &p, &device), c.result)
        << c.what;
    // A refused creation must leave the pointer null, not only return an error.
    EXPECT_EQ(device != nullptr, c.result == S_OK) << c.what;
    // Runs for the refused rows as well, with a null pointer. Releasing inside the loop keeps two
    // devices from sharing the window.
    SafeRelease(device);
  }
}

TEST_F(ScriptedDevice, SixteenBitBackBufferKeepsFiveSixFiveBits) {
  Factory f({Desktop1024()});
  PresentParameters p = FullScreen(640, 480, Format::R5G6B5);
  Device* device = nullptr;
  ASSERT_EQ(f.direct3D->CreateDevice(0, DeviceType::Hal, window_, Create::SoftwareVertexProcessing,
                                     &p, &device),
            S_OK);
  ASSERT_EQ(device->Clear(0, nullptr, Clear::Target, ColorXrgb(0x87, 0x43, 0xF1), 1.0f, 0), S_OK);
  testsupport::Image frame = testsupport::ReadBack(device);
  ASSERT_EQ(frame.width, 640u);
  const uint8_t* px = frame.Pixel(320, 240);
  // 5 bits of red and blue, 6 of green: the stored value expanded back to 8 bits.
  auto expand = [](int value, int bits) {
    // Rounds to the nearest step the channel can hold; the next line spreads that step over 0 to
    // 255 again. For 0x87 = 135 in 5 bits: (135 * 31 + 127) / 255 = 16, then (16 * 255 + 15) / 31
    // = 132. Green 0x43 = 67 in 6 bits goes to step 17 and back to 69.
    const int q = (value * ((1 << bits) - 1) + 127) / 255;
    return (q * 255 + ((1 << bits) - 1) / 2) / ((1 << bits) - 1);
  };
  EXPECT_NEAR(px[0], expand(0x87, 5), 1);
  EXPECT_NEAR(px[1], expand(0x43, 6), 1);
  EXPECT_NEAR(px[2], expand(0xF1, 5), 1);
  EXPECT_NE(px[0], 0x87);  // really quantised, not a 32-bit buffer
  // R5G6B5 stores no alpha, so the pixel must read back as opaque.
  EXPECT_EQ(px[3], 255);
  device->Release();
}

TEST_F(ScriptedDevice, DeviceKeepsItsFactoryAlive) {
  // A plain pointer instead of Factory, because the test gives up its reference halfway; Factory's
  // destructor would then release it once more.
  Direct3D* direct3D = CreateDirect3D(kSdkVersion, std::make_unique<AdapterList>(
                                                       std::vector<AdapterDescription>{Desktop1024()}));
  ASSERT_TRUE(direct3D);
  PresentParameters p = FullScreen(640, 480, Format::X8R8G8B8);
  Device* device = nullptr;
  ASSERT_EQ(direct3D->CreateDevice(0, DeviceType::Hal, window_, Create::HardwareVertexProcessing, &p,
                                   &device),
            S_OK);
  // Release returns the count that is left: the creator's reference and the device's make 2, less
  // this one.
  EXPECT_EQ(direct3D->Release(), 1u);  // the device's reference remains
  Direct3D* again = nullptr;
  // GetDirect3D adds a reference of its own, which the caller has to release. From the Release
  // above until here, only the device keeps the factory in being.
  ASSERT_EQ(device->GetDirect3D(&again), S_OK);
  // The three modes of Desktop1024 show that the factory still has its adapter list.
  EXPECT_EQ(again->GetAdapterModeCount(0), 3u);
  again->Release();
  // The count of 0 shows that nothing else held the device, neither the factory nor the pointer
  // fetched from it.
  EXPECT_EQ(device->Release(), 0u);
}

}  // namespace
