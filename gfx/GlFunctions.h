// GlFunctions: our own GL loader: a table of entry points resolved with SDL_GL_GetProcAddress, plus
// what the current context is (version, extensions, limits we rely on).
//
// SDL_GL_GetProcAddress returns non-null even for names the driver lacks, so a function's presence is
// never judged by its pointer: Load reads the context's version and extensions first and decides
// from those which optional entries may be called. Load needs a current context; the table stays
// valid for every context of the same driver. One table per device; no globals.
#pragma once

#include <GL/glcorearb.h>

#include <string_view>

#include "gfx/GlFunctionList.h"

namespace gfx {

struct GlFunctions {
#define GLENMOOR_GL_FIELD(type, name) type name = nullptr;
  GLENMOOR_GL_CORE_FUNCTIONS(GLENMOOR_GL_FIELD)
  GLENMOOR_GL_OPTIONAL_FUNCTIONS(GLENMOOR_GL_FIELD)
#undef GLENMOOR_GL_FIELD

  int major = 0;
  int minor = 0;
  bool hasClipControl = false;         // GL 4.5 or ARB_clip_control
  bool hasInternalformatQuery = false; // GL 4.2 or ARB_internalformat_query
  bool hasTextureStorage = false;      // GL 4.2 or ARB_texture_storage
  bool hasS3tc = false;                // EXT_texture_compression_s3tc
  bool hasAnisotropy = false;          // GL 4.6, ARB_ or EXT_texture_filter_anisotropic
  bool hasMirrorClampToEdge = false;   // GL 4.4 or ARB_/EXT_texture_mirror_clamp(_to_edge)
  int maxSamples = 0;
  int maxTextureSize = 0;
  float maxAnisotropy = 1;
  const char* renderer = "";
  const char* vendor = "";
  const char* version = "";

  // Resolves every entry of the current context. False when the context is below GL 3.3 or a core
  // entry is missing.
  bool Load();
  bool AtLeast(int wantMajor, int wantMinor) const {
    return major > wantMajor || (major == wantMajor && minor >= wantMinor);
  }
  bool HasExtension(std::string_view name) const;
};

}  // namespace gfx
