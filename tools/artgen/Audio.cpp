/*
 * Encodes float samples to Ogg Vorbis in memory and supplies the mixing, filtering, levelling and
 * fading that prepare them. The mixers add into a buffer whose length is set beforehand; they
 * never grow it. The Biquad factories return coefficients with zeroed history, and Process then
 * carries that history from sample to sample, so a signal must be fed in order.
 */
#include "tools/artgen/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <vorbis/vorbisenc.h>

namespace artgen {

std::vector<uint8_t> EncodeVorbis(const Signal& interleaved, int channels, float quality, int serial) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, kRate, quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_packet header, headerComm, headerCode;
  vorbis_analysis_headerout(&vd, &vc, &header, &headerComm, &headerCode);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &headerComm);
  ogg_stream_packetin(&os, &headerCode);
  ogg_page og;
  auto emit = [&](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  while (ogg_stream_flush(&os, &og)) emit(og);

  const long frames = long(interleaved.size()) / channels;
  const long chunk = 4096;
  long pos = 0;
  bool eos = false;
  while (!eos) {
    long n = std::min(chunk, frames - pos);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, int(n));
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = interleaved[size_t((pos + i) * channels + c)];
      vorbis_analysis_wrote(&vd, int(n));
      pos += n;
    } else {
      // Zero samples tells libvorbis the input has ended; it then marks the last packet, and the
      // page carrying that mark ends the loop.
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          emit(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // Released in reverse of setup: the block refers to vd, and vd to vi, so vi goes last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

void MixCircular(Signal& dst, const Signal& src, long offset, float gain) {
  long n = long(dst.size());
  if (n == 0) return;
  // C++ remainders keep the sign of the dividend, so n is added before the second modulo: with n =
  // 10, offset -3 gives -3, then 7.
  long j = ((offset % n) + n) % n;
  for (size_t i = 0; i < src.size(); ++i) {
    dst[size_t(j)] += src[i] * gain;
    if (++j == n) j = 0;
  }
}

void MixAt(Signal& dst, const Signal& src, long offset, float gain) {
  for (size_t i = 0; i < src.size(); ++i) {
    long j = offset + long(i);
    if (j >= 0 && j < long(dst.size())) dst[size_t(j)] += src[i] * gain;
  }
}

Biquad Biquad::LowPass(double freq, double q) {
  double w = 2 * M_PI * freq / kRate, alpha = std::sin(w) / (2 * q), cw = std::cos(w);
  Biquad f;
  // The coefficients are divided by a0 here so that Process needs no division; the b terms give a
  // gain of 1 at zero frequency.
  double a0 = 1 + alpha;
  f.b0 = (1 - cw) / 2 / a0;
  f.b1 = (1 - cw) / a0;
  f.b2 = (1 - cw) / 2 / a0;
  f.a1 = -2 * cw / a0;
  f.a2 = (1 - alpha) / a0;
  return f;
}

Biquad Biquad::HighPass(double freq, double q) {
  double w = 2 * M_PI * freq / kRate, alpha = std::sin(w) / (2 * q), cw = std::cos(w);
  Biquad f;
  double a0 = 1 + alpha;
  f.b0 = (1 + cw) / 2 / a0;
  f.b1 = -(1 + cw) / a0;
  f.b2 = (1 + cw) / 2 / a0;
  f.a1 = -2 * cw / a0;
  f.a2 = (1 - alpha) / a0;
  return f;
}

Biquad Biquad::BandPass(double freq, double q) {
  double w = 2 * M_PI * freq / kRate, alpha = std::sin(w) / (2 * q), cw = std::cos(w);
  Biquad f;
  double a0 = 1 + alpha;
  // Gain is 1 at freq and 0 at zero frequency, where b0 and b2 cancel.
  f.b0 = alpha / a0;
  f.b1 = 0;
  f.b2 = -alpha / a0;
  f.a1 = -2 * cw / a0;
  f.a2 = (1 - alpha) / a0;
  return f;
}

float Biquad::Process(float x) {
  double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  // History shifts oldest first; setting x1 before x2 would lose the previous input.
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return float(y);
}

void Normalize(Signal& s, float peak) {
  float m = 0;
  for (float x : s) m = std::max(m, std::abs(x));
  // Silence has no peak to scale by; returning here avoids dividing by zero.
  if (m <= 0) return;
  float k = peak / m;
  for (float& x : s) x *= k;
}

void FadeEnds(Signal& s, double fadeIn, double fadeOut) {
  long n = long(s.size());
  long fi = std::min(n, long(fadeIn * kRate)), fo = std::min(n, long(fadeOut * kRate));
  // With fi = 4 the gains are 0, 0.146, 0.5 and 0.854. A zero-length fade skips the loop, so the
  // division by fi never sees 0.
  for (long i = 0; i < fi; ++i) s[size_t(i)] *= float(0.5 - 0.5 * std::cos(M_PI * i / fi));
  for (long i = 0; i < fo; ++i) s[size_t(n - 1 - i)] *= float(0.5 - 0.5 * std::cos(M_PI * i / fo));
}

Signal WhiteNoise(long samples, assetkit::Rng& rng) {
  Signal s(static_cast<size_t>(samples));
  for (float& x : s) x = float(rng.Range(-1, 1));
  return s;
}

}  // namespace artgen
