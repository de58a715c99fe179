// PngWriter: writes read-back frames (RGBA, 8 bits a channel, top row first) as PNG files.
//
// Used for headless frames and the golden-image tests. The file is written beside its final name
// and renamed into place, so a reader never sees half a picture. Errors are returned, never thrown.
#pragma once

#include <cstdint>
#include <string>

namespace gfx {

// False when the file cannot be written (the reason in *error when given).
bool WritePng(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height,
              std::string* error = nullptr);

}  // namespace gfx
