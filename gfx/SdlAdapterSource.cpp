// The program's adapters: SDL's displays, with what a GL context made on them can do.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gfx/Direct3D.h"
#include "gfx/GlContext.h"
#include "gfx/GlFunctions.h"

namespace gfx {

namespace {

// Sizes offered besides the display's own modes; a mode is virtual (Present scales), so any size up
// to the desktop's can be chosen.
constexpr struct {
  uint32_t w, h;
} kCommonSizes[] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 960},
    {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050},
    {1920, 1080}, {1920, 1200}, {2560, 1440}, {2560, 1600}, {3840, 2160},
};

// Goes by the bytes in a pixel, not by channel order or alpha. Of the two-byte formats only a
// 15-bit one becomes X1R5G5B5; SDL's unknown format counts 0 bytes and so ends up as 32-bit.
Format FormatOfSdl(uint32_t sdlFormat) {
  switch (SDL_BYTESPERPIXEL(sdlFormat)) {
    case 4: return Format::X8R8G8B8;
    case 3: return Format::R8G8B8;
    case 2: return SDL_BITSPERPIXEL(sdlFormat) == 15 ? Format::X1R5G5B5 : Format::R5G6B5;
    default: return Format::X8R8G8B8;
  }
}

// What the probe learned, held by value so that it outlives the context it was read from. The
// other fields mean something only when ok is true.
struct Probe {
  bool ok = false;
  int maxSamples = 0;
  int maxTextureSize = 0;
  bool s3tc = false;
  std::vector<MultiSampleType> sampleTypes;
  char renderer[256] = {};
  char vendor[256] = {};
  char version[256] = {};
};

Probe ProbeGl() {
  Probe p;
  // A context can be made current only on a window, so a hidden one stands in until the answers
  // are copied out.
  SDL_Window* window = SDL_CreateWindow("glenmoor probe", 0, 0, 16, 16,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return p;
  SDL_GLContext context = CreateGlContext(window);
  if (context) {
    GlFunctions gl;
    if (gl.Load()) {
      p.ok = true;
      p.maxSamples = gl.maxSamples;
      p.maxTextureSize = gl.maxTextureSize;
      p.s3tc = gl.hasS3tc;
      // Copied because gl ends with this block; snprintf cuts a longer text at 255 characters and
      // still terminates it.
      std::snprintf(p.renderer, sizeof p.renderer, "%s", gl.renderer);
      std::snprintf(p.vendor, sizeof p.vendor, "%s", gl.vendor);
      std::snprintf(p.version, sizeof p.version, "%s", gl.version);
      p.sampleTypes = SupportedSampleCounts(gl);
    }
    // The context is unbound before it is deleted, and the window it was made on goes last. This
    // path also runs when Load failed, with ok still false.
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(window);
  return p;
}

// Appends without looking for an equal entry, so a size given twice is listed twice.
void AddMode(std::vector<DisplayMode>& modes, uint32_t w, uint32_t h, uint32_t rate, Format f) {
  modes.push_back(DisplayMode{w, h, rate, f});
}

}  // namespace

// Null when SDL video is not up, the probe fails or no display is found. The caller must have
// initialised video; one probe serves every display.
std::unique_ptr<AdapterSource> MakeSdlAdapterSource() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
  // The probe's window is the first GL window of a run: the driver reads its threading here.
  PreferSubmissionThread();
  const Probe probe = ProbeGl();
  if (!probe.ok) return nullptr;
  auto list = std::make_unique<AdapterList>();
  // Negative when SDL fails: the loop then does not run, and the empty list ends in the null
  // return below.
  const int displays = SDL_GetNumVideoDisplays();
  for (int d = 0; d < displays; ++d) {
    SDL_DisplayMode desktopSdl{};
    DisplayMode desktop;
    bool desktopKnown = SDL_GetDesktopDisplayMode(d, &desktopSdl) == 0;
    if (desktopKnown) {
      desktop = DisplayMode{uint32_t(desktopSdl.w), uint32_t(desktopSdl.h),
                            uint32_t(desktopSdl.refresh_rate), FormatOfSdl(desktopSdl.format)};
    }
    std::vector<DisplayMode> modes;
    const int count = SDL_GetNumDisplayModes(d);
    for (int m = 0; m < count; ++m) {
      SDL_DisplayMode mode{};
      if (SDL_GetDisplayMode(d, m, &mode) != 0) continue;
      AddMode(modes, uint32_t(mode.w), uint32_t(mode.h), uint32_t(mode.refresh_rate),
              FormatOfSdl(mode.format));
    }
    // Every size can also be had in 16 bits; the back buffer is ours, not the display's.
    const size_t sdlModes = modes.size();
    // The bound is taken before the loop because AddMode grows the same vector. A 1920 x 1080
    // X8R8G8B8 mode gains an R5G6B5 twin with the same rate.
    for (size_t m = 0; m < sdlModes; ++m) {
      if (modes[m].Format != Format::R5G6B5) {
        AddMode(modes, modes[m].Width, modes[m].Height, modes[m].RefreshRate, Format::R5G6B5);
      }
    }
    if (desktopKnown) {
      for (const auto& size : kCommonSizes) {
        // Both sides must fit: a 1920 x 1080 desktop admits 1600 x 900 but not 1600 x 1200. With
        // no known desktop there is no bound, so none of these sizes is added.
        if (size.w > desktop.Width || size.h > desktop.Height) continue;
        AddMode(modes, size.w, size.h, desktop.RefreshRate, Format::X8R8G8B8);
        AddMode(modes, size.w, size.h, desktop.RefreshRate, Format::R5G6B5);
      }
    }
    AdapterDescription a = TypicalAdapter(std::move(modes), desktop);
    a.desktopKnown = desktopKnown;
    if (desktopKnown && desktop.Format == Format::R8G8B8) {
      // A 24-bit desktop still shows our 32-bit back buffers.
      a.displayFormats.push_back(Format::R8G8B8);
    }
    const char* name = SDL_GetDisplayName(d);
    std::snprintf(a.identifier.Description, sizeof a.identifier.Description, "%s on %s",
                  probe.renderer, name ? name : "display");
    std::snprintf(a.identifier.Driver, sizeof a.identifier.Driver, "%s", probe.version);
    a.multiSampleTypes = probe.sampleTypes;
    // The probe gives one limit for both sides. It serves as the aspect limit too, since a texture
    // may be that long and one pixel wide.
    a.caps.MaxTextureWidth = a.caps.MaxTextureHeight = uint32_t(probe.maxTextureSize);
    a.caps.MaxTextureAspectRatio = uint32_t(probe.maxTextureSize);
    if (!probe.s3tc) {
      auto& tf = a.textureFormats;
      tf.erase(std::remove_if(tf.begin(), tf.end(), IsCompressedFormat), tf.end());
    }
    list->adapters().push_back(std::move(a));
  }
  if (list->AdapterCount() == 0) return nullptr;
  return list;
}

}  // namespace gfx
