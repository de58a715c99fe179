// ArtOutput: where the art generator puts what it makes, and the record of what it made.
//
// Every file goes below one root folder (the build's world/ folder); relative paths use '/'. Jobs run on
// several threads at once, each writing its own files, so Write and Keep are safe to call concurrently.
// Textures are also kept in memory (Keep) when a contact sheet or previews were asked for; the sheet
// is laid out in name order, so the thread schedule never shows in any output.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "tools/assetkit/Image.h"

namespace artgen {

class ArtOutput {
 public:
  explicit ArtOutput(std::string root) : root_(std::move(root)) {}

  const std::string& root() const { return root_; }
  // Writes root/relative, making folders; a failure is remembered and reported at the end.
  void Write(const std::string& relative, const std::vector<uint8_t>& bytes);
  void Write(const std::string& relative, const std::string& bytes);
  // Encodes by the file's extension (.jpg/.JPG, .tga, .bmp, .png) and writes; keeps the picture for
  // the contact sheet under its file name when keeping is on.
  void WriteImage(const std::string& relative, const assetkit::Image& image, int jpegQuality = 90);

  void set_keep(bool keep) { keep_ = keep; }
  struct Kept {
    std::string name;
    assetkit::Image image;
  };
  std::vector<Kept> TakeKept();
  bool failed() const { return failed_; }

 private:
  std::string root_;
  std::atomic<bool> failed_{false};
  bool keep_ = false;
  std::mutex mutex_;
  std::vector<Kept> kept_;
};

}  // namespace artgen
