/*
 * Fetches GL entry points through SDL and records what the current context offers. Load takes the
 * core functions first, uses them to read the version, settles the optional features from version
 * and extensions, and reads the limits last. Each step depends on what the one before stored, so
 * their order matters.
 */
#include "gfx/GlFunctions.h"

#include <SDL.h>

#include <cstring>

namespace gfx {

namespace {
// Names in glcorearb.h that the extension tokens use; defined here to avoid glext.h.
constexpr GLenum kMaxTextureMaxAnisotropy = 0x84FF;
}  // namespace

// Compares whole names, so the beginning of a longer extension name does not match. Answers false
// while the two query functions are not loaded.
bool GlFunctions::HasExtension(std::string_view name) const {
  if (!GetIntegerv || !GetStringi) return false;
  GLint count = 0;
  GetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* ext = reinterpret_cast<const char*>(GetStringi(GL_EXTENSIONS, GLuint(i)));
    if (ext && name == ext) return true;
  }
  return false;
}

// On false the members may be partly filled, so the table must not be used.
bool GlFunctions::Load() {
  bool complete = true;
// The prefix is joined to the member's name, so BindFramebuffer is looked up as glBindFramebuffer.
// A missing entry clears complete, and the remaining entries are still tried.
#define GLENMOOR_GL_LOAD(type, name)                                                  \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                   \
  if (!name) complete = false;
  GLENMOOR_GL_CORE_FUNCTIONS(GLENMOOR_GL_LOAD)
#undef GLENMOOR_GL_LOAD
  if (!complete) return false;

  // AtLeast reads major and minor, so both must be set before the first version test.
  GetIntegerv(GL_MAJOR_VERSION, &major);
  GetIntegerv(GL_MINOR_VERSION, &minor);
  if (!AtLeast(3, 3)) return false;
  renderer = reinterpret_cast<const char*>(GetString(GL_RENDERER));
  vendor = reinterpret_cast<const char*>(GetString(GL_VENDOR));
  version = reinterpret_cast<const char*>(GetString(GL_VERSION));
  if (!renderer) renderer = "";
  if (!vendor) vendor = "";
  if (!version) version = "";

  // A 4.6 context passes on its version alone; a 3.3 context needs the extension.
  hasClipControl = AtLeast(4, 5) || HasExtension("GL_ARB_clip_control");
  hasInternalformatQuery = AtLeast(4, 2) || HasExtension("GL_ARB_internalformat_query");
  hasTextureStorage = AtLeast(4, 2) || HasExtension("GL_ARB_texture_storage");
  hasS3tc = HasExtension("GL_EXT_texture_compression_s3tc");
  hasAnisotropy = AtLeast(4, 6) || HasExtension("GL_ARB_texture_filter_anisotropic") ||
                  HasExtension("GL_EXT_texture_filter_anisotropic");
  hasMirrorClampToEdge = AtLeast(4, 4) || HasExtension("GL_ARB_texture_mirror_clamp_to_edge") ||
                         HasExtension("GL_EXT_texture_mirror_clamp");

  // Optional entries are taken only where the version or an extension promises them; otherwise
  // they stay null so that a wrong call crashes at once instead of calling a stub.
  if (hasClipControl) {
    ClipControl = reinterpret_cast<PFNGLCLIPCONTROLPROC>(SDL_GL_GetProcAddress("glClipControl"));
  }
  if (hasInternalformatQuery) {
    GetInternalformativ =
        reinterpret_cast<PFNGLGETINTERNALFORMATIVPROC>(SDL_GL_GetProcAddress("glGetInternalformativ"));
  }
  if (hasTextureStorage) {
    TexStorage2D = reinterpret_cast<PFNGLTEXSTORAGE2DPROC>(SDL_GL_GetProcAddress("glTexStorage2D"));
  }
  // Once this is done, a true flag also means a non-null pointer, so callers need test only the
  // flag.
  hasClipControl = hasClipControl && ClipControl;
  hasInternalformatQuery = hasInternalformatQuery && GetInternalformativ;
  hasTextureStorage = hasTextureStorage && TexStorage2D;

  GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  // Without anisotropy the query would be a GL error, so maxAnisotropy keeps its initial 1.
  if (hasAnisotropy) GetFloatv(kMaxTextureMaxAnisotropy, &maxAnisotropy);
  while (GetError() != GL_NO_ERROR) {
  }
  return true;
}

}  // namespace gfx
