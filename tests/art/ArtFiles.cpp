/*
 * Decodes JPEG, TGA and BMP files into one RGBA layout with the top row first, and Ogg Vorbis into
 * interleaved floats. Each reader loads the whole file through ReadBytes and decodes from memory,
 * the JPEG and Vorbis ones with libjpeg and libvorbisfile. A reader sets ok as its last step, so
 * callers must test it before anything else: a failed read can leave sizes or some samples filled
 * in.
 */
#include "ArtFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <vorbis/vorbisfile.h>

namespace arttest {

std::string WorldDir() { return GLENMOOR_WORLD_DIR; }

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Picture::Sample(double u, double v, double out[4]) const {
  double x = std::clamp(u * width - 0.5, 0.0, width - 1.0), y = std::clamp(v * height - 0.5, 0.0, height - 1.0);
  int x0 = int(x), y0 = int(y);
  // On the last column or row the neighbour is the texel itself, which keeps the read inside the
  // picture.
  int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
  double tx = x - x0, ty = y - y0;
  for (int c = 0; c < 4; ++c) {
    double a = At(x0, y0)[c] * (1 - tx) + At(x1, y0)[c] * tx;
    double b = At(x0, y1)[c] * (1 - tx) + At(x1, y1)[c] * tx;
    out[c] = a * (1 - ty) + b * ty;
  }
}

namespace {

// Neither reader checks bounds; callers compare the file's size with the header's length first.
uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }

// mgr has to stay the first member: libjpeg hands back a pointer to it, and OnJpegError casts that
// to the whole struct.
struct JpegErr {
  jpeg_error_mgr mgr;
  bool failed = false;
};

void OnJpegError(j_common_ptr cinfo) { reinterpret_cast<JpegErr*>(cinfo->err)->failed = true; }

}  // namespace

Picture ReadJpeg(const std::string& path) {
  Picture p;
  std::vector<uint8_t> bytes = ReadBytes(path);
  if (bytes.size() < 4) return p;
  jpeg_decompress_struct cinfo;
  JpegErr err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || err.failed) {
    jpeg_destroy_decompress(&cinfo);
    return p;
  }
  // The output colour space must be set between reading the header and starting, when libjpeg
  // fixes the output format. The three-byte row buffer relies on it.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  p.width = int(cinfo.output_width);
  p.height = int(cinfo.output_height);
  p.bits = 24;
  p.progressive = cinfo.progressive_mode;
  p.rgba.resize(size_t(p.width) * p.height * 4);
  std::vector<uint8_t> row(size_t(p.width) * 3);
  while (!err.failed && cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    int y = int(cinfo.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < p.width; ++x) {
      uint8_t* o = &p.rgba[(size_t(y) * p.width + x) * 4];
      std::memcpy(o, &row[size_t(x) * 3], 3);
      o[3] = 255;
    }
  }
  if (!err.failed) jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  p.ok = !err.failed;
  return p;
}

Picture ReadTga(const std::string& path) {
  Picture p;
  std::vector<uint8_t> b = ReadBytes(path);
  if (b.size() < 18 || b[1] != 0 || b[2] != 2) return p;
  p.width = int(Le16(b, 12));
  p.height = int(Le16(b, 14));
  p.bits = b[16];
  int bpp = p.bits / 8;
  if (bpp != 3 && bpp != 4) return p;
  // Byte 0 is the length of an optional ID field between the 18-byte header and the pixels.
  size_t data = 18 + b[0];
  if (b.size() < data + size_t(p.width) * p.height * bpp) return p;
  // Bit 5 of the descriptor means the top row comes first. When it is clear, file row 0 is the
  // bottom one and goes to y = height - 1.
  bool topFirst = b[17] & 0x20;
  p.rgba.resize(size_t(p.width) * p.height * 4);
  for (int row = 0; row < p.height; ++row) {
    int y = topFirst ? row : p.height - 1 - row;
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* s = &b[data + (size_t(row) * p.width + x) * bpp];
      uint8_t* o = &p.rgba[(size_t(y) * p.width + x) * 4];
      o[0] = s[2];
      o[1] = s[1];
      o[2] = s[0];
      o[3] = bpp == 4 ? s[3] : 255;
    }
  }
  p.ok = true;
  return p;
}

Picture ReadBmp(const std::string& path) {
  Picture p;
  std::vector<uint8_t> b = ReadBytes(path);
  // The size in the header must equal the real one, so both a cut-off file and one with extra
  // bytes are rejected.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || Le32(b, 2) != b.size()) return p;
  size_t data = Le32(b, 10);
  p.width = int(Le32(b, 18));
  p.height = int(int32_t(Le32(b, 22)));
  p.bits = int(Le16(b, 28));
  uint32_t compression = Le32(b, 30);
  int bpp = p.bits / 8;
  // A positive height means rows run bottom to top, the only order the loop below handles.
  if (p.height <= 0 || !((bpp == 3 && compression == 0) || (bpp == 4 && compression == 3))) return p;
  // Rows are padded to a multiple of four bytes: 155 pixels of 3 bytes make 465, rounded up to
  // 468.
  size_t rowBytes = (size_t(p.width) * bpp + 3) & ~size_t(3);
  if (b.size() < data + rowBytes * p.height) return p;
  p.rgba.resize(size_t(p.width) * p.height * 4);
  for (int row = 0; row < p.height; ++row)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* s = &b[data + row * rowBytes + size_t(x) * bpp];
      uint8_t* o = &p.rgba[(size_t(p.height - 1 - row) * p.width + x) * 4];
      o[0] = s[2];
      o[1] = s[1];
      o[2] = s[0];
      o[3] = bpp == 4 ? s[3] : 255;
    }
  p.ok = true;
  return p;
}

// Case is ignored because some files are named .JPG. Any other ending returns a picture whose ok
// is false.
Picture ReadPicture(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  auto ends = [&](const char* s) { return lower.size() > 4 && lower.compare(lower.size() - 4, 4, s) == 0; };
  if (ends(".jpg")) return ReadJpeg(path);
  if (ends(".tga")) return ReadTga(path);
  if (ends(".bmp")) return ReadBmp(path);
  return {};
}

namespace {

// Borrows the bytes, so the vector has to outlive the OggVorbis_File that reads through it.
struct Memory {
  const std::vector<uint8_t>* bytes;
  size_t pos = 0;
};

// Follows fread: the result counts whole items, and 0 means the end of the data.
size_t MemRead(void* ptr, size_t size, size_t n, void* source) {
  auto* m = static_cast<Memory*>(source);
  size_t want = size * n, left = m->bytes->size() - m->pos;
  size_t got = std::min(want, left);
  std::memcpy(ptr, m->bytes->data() + m->pos, got);
  m->pos += got;
  return size ? got / size : 0;
}

// The position just past the last byte is allowed, as libvorbisfile seeks there to find the
// length. A target outside the data returns -1 and leaves the position alone.
int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(source);
  long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? long(m->pos) : long(m->bytes->size());
  long to = base + long(offset);
  if (to < 0 || to > long(m->bytes->size())) return -1;
  m->pos = size_t(to);
  return 0;
}

long MemTell(void* source) { return long(static_cast<Memory*>(source)->pos); }

}  // namespace

Sound ReadVorbis(const std::string& path) {
  Sound s;
  std::vector<uint8_t> bytes = ReadBytes(path);
  Memory m{&bytes};
  OggVorbis_File vf;
  // There is no close callback, since the bytes belong to ReadVorbis.
  ov_callbacks cb = {MemRead, MemSeek, nullptr, MemTell};
  if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) return s;
  vorbis_info* vi = ov_info(&vf, -1);
  s.channels = vi->channels;
  s.rate = vi->rate;
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    // n counts samples per channel. Zero is the end; a negative value is an error, which returns
    // the samples so far with ok still false.
    long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n < 0) {
      ov_clear(&vf);
      return s;
    }
    if (n == 0) break;
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < s.channels; ++c) s.samples.push_back(pcm[c][i]);
  }
  ov_clear(&vf);
  s.ok = true;
  return s;
}

}  // namespace arttest
