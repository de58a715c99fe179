/*
 * Turns finished pictures and byte buffers into files below one root folder. WriteImage picks an
 * encoder and ends in the same byte-writing Write as the text overload, so a failure on either
 * path lands in the one failed_ flag. Kept pictures gather under the mutex until TakeKept hands
 * them over.
 */
#include "tools/artgen/ArtOutput.h"

#include <algorithm>
#include <cstdio>

#include "tools/assetkit/ImageWriters.h"

namespace artgen {

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  std::string lower = s;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  std::string suf(suffix);
  return lower.size() >= suf.size() && lower.compare(lower.size() - suf.size(), suf.size(), suf) == 0;
}

}  // namespace

void ArtOutput::Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
  std::string path = root_ + "/" + relative;
  if (bytes.empty() || !assetkit::WriteFileMakingDirs(path, bytes)) {
    std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
    failed_ = true;
  }
}

void ArtOutput::Write(const std::string& relative, const std::string& bytes) {
  Write(relative, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void ArtOutput::WriteImage(const std::string& relative, const assetkit::Image& image, int jpegQuality) {
  // An extension matched by none of the branches leaves bytes empty, which Write then reports as a
  // failure.
  std::vector<uint8_t> bytes;
  if (EndsWith(relative, ".jpg"))
    bytes = assetkit::EncodeJpeg(image, jpegQuality);
  else if (EndsWith(relative, ".tga"))
    bytes = assetkit::EncodeTga32(image);
  else if (EndsWith(relative, ".bmp"))
    bytes = assetkit::EncodeBmp24(image);
  else if (EndsWith(relative, ".png"))
    bytes = assetkit::EncodePng(image);
  Write(relative, bytes);
  if (keep_) {
    std::lock_guard<std::mutex> lock(mutex_);
    kept_.push_back({relative, image});
  }
}

std::vector<ArtOutput::Kept> ArtOutput::TakeKept() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Moving out empties kept_, so a second call returns only pictures kept since the first.
  std::vector<Kept> out = std::move(kept_);
  std::sort(out.begin(), out.end(), [](const Kept& a, const Kept& b) { return a.name < b.name; });
  return out;
}

}  // namespace artgen
