/*
 * Gives the saver a display and adapters of a chosen size, then saves what it presents. After each
 * frame FrameDone reads the picture into one reused buffer, and WritePng encodes it to a file. A
 * failed read or write leaves its reason in error_ and asks the saver to close, as does reaching
 * the wanted number of frames.
 */
#include "main/HeadlessRender.h"

#include <sys/stat.h>

#include <cstdio>

#include <png.h>

namespace glenmoor {

namespace {

// Kept apart so that nothing of the caller's lives across libpng's longjmp.
bool Encode(png_structp png, png_infop info, std::FILE* file, const uint8_t* rgba, uint32_t width, uint32_t height) {
  // libpng reports errors by jumping back here with a nonzero value, so this must precede the
  // calls below. The caller frees the structures and closes the file.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  // The fastest deflate level and a single cheap filter: a frame of the scene then takes a fraction
  // of its drawing time to write instead of more than the drawing, and stays lossless.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Widening y first keeps the offset from wrapping at 32 bits. At width 1280, row 2 starts at
  // byte 10240.
  for (uint32_t y = 0; y < height; ++y) png_write_row(png, rgba + size_t(y) * width * 4);
  png_write_end(png, nullptr);
  return true;
}

// RGBA rows, top first, to a PNG file written beside its name and renamed into place.
bool WritePng(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height, std::string* error) {
  // Being in the same folder, the file can be renamed in one step, so a half-written picture never
  // appears under the final name.
  const std::string temp = path + ".part";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot write " + temp;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool encoded = png != nullptr && info != nullptr && Encode(png, info, file, rgba, width, height);
  png_destroy_write_struct(&png, &info);
  // fclose stands first so that it runs even when encoding failed; its own result catches data
  // that could not be flushed.
  bool ok = std::fclose(file) == 0 && encoded;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(temp.c_str());
    *error = "cannot write " + path;
  }
  return ok;
}

}  // namespace

bool HeadlessDisplays::Device(int index, platform::DisplayDevice* device) {
  if (index != 0) return false;
  *device = {};
  device->name = "OFFSCREEN";
  device->flags = platform::DisplayFlags::AttachedToDesktop | platform::DisplayFlags::PrimaryDevice;
  device->width = width_;
  device->height = height_;
  return true;
}

// Works on copies of the descriptions, so inner is left unchanged and no reference to it is kept.
// The adapters' existing modes remain, with a 32-bit and a 16-bit one of the wanted size added
// behind them.
HeadlessAdapters::HeadlessAdapters(const gfx::AdapterSource& inner, uint32_t width, uint32_t height) {
  for (uint32_t i = 0; i < inner.AdapterCount(); ++i) {
    gfx::AdapterDescription a = inner.Adapter(i);
    a.desktop.Width = width;
    a.desktop.Height = height;
    a.desktopKnown = true;
    if (a.desktop.Format == gfx::Format::Unknown) a.desktop.Format = gfx::Format::X8R8G8B8;
    a.modes.push_back({width, height, 0, gfx::Format::X8R8G8B8});
    a.modes.push_back({width, height, 0, gfx::Format::R5G6B5});
    adapters_.push_back(std::move(a));
  }
}

// The buffer holds four bytes per pixel, 3,686,400 for 1280x720.
HeadlessRender::HeadlessRender(std::string folder, int frames, uint32_t width, uint32_t height,
                               platform::SteppedClock* clock, uint32_t stepMs)
    : folder_(std::move(folder)), frames_(frames), clock_(clock), stepMs_(stepMs),
      pixels_(size_t(width) * size_t(height) * 4) {
  // The result is not checked: an existing folder is fine, and a folder that could not be made
  // shows up when the first file is opened.
  mkdir(folder_.c_str(), 0755);
}

void HeadlessRender::FrameDone(app::ScreenSaverApp& app) {
  uint32_t w = 0, h = 0;
  if (app.device == nullptr ||
      gfx::Failed(app.device->ReadPresented(pixels_.data(), pixels_.size(), &w, &h))) {
    error_ = "the presented frame could not be read back";
    app.RequestClose();
    return;
  }
  char name[32];
  // written_ is still the count before this frame, so names start at 0001; frame 10000 simply gets
  // a fifth digit.
  std::snprintf(name, sizeof name, "/frame-%04d.png", written_ + 1);
  if (!WritePng(folder_ + name, pixels_.data(), w, h, &error_)) {
    app.RequestClose();
    return;
  }
  // Counted only after the rename succeeded, so written() is the number of complete files.
  ++written_;
  if (written_ >= frames_) {
    app.RequestClose();
    return;
  }
  // Reached only when another frame is to follow; a null clock means time is not stepped.
  if (clock_ != nullptr) clock_->Advance(stepMs_);
}

}  // namespace glenmoor
