// StreamRing: decoded frames of one stream, on their way from the decoding thread (producer) to the
// mixer (consumer). Fixed capacity, allocated once; positions only grow, so neither side ever waits.
//
// `ended` is set by the producer once the sound has no more frames (a stream that does not loop);
// Reset is only for a moment when neither side runs (the mixer excluded, the decoder's lock held).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace audio {

class StreamRing {
 public:
  StreamRing(int channels, uint32_t capacityFrames)
      : channels_(channels), capacity_(capacityFrames), data_(size_t(capacityFrames) * size_t(channels)) {}

  int channels() const { return channels_; }
  uint32_t capacity() const { return capacity_; }

  // --- producer ---
  uint32_t Writable() const {
    return capacity_ - uint32_t(write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
  }
  // Copies up to `frames` frames in; returns how many fitted.
  uint32_t Write(const int16_t* pcm, uint32_t frames) {
    const uint64_t at = write_.load(std::memory_order_relaxed);
    frames = std::min(frames, Writable());
    for (uint32_t i = 0; i < frames; ++i) {
      const size_t slot = size_t((at + i) % capacity_) * size_t(channels_);
      for (int c = 0; c < channels_; ++c) data_[slot + size_t(c)] = pcm[size_t(i) * size_t(channels_) + size_t(c)];
    }
    write_.store(at + frames, std::memory_order_release);
    return frames;
  }

  // --- consumer ---
  uint32_t Readable() const {
    return uint32_t(write_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed));
  }
  // The frame `offset` frames past the read position (offset < Readable()).
  const int16_t* Frame(uint32_t offset) const {
    return &data_[size_t((read_.load(std::memory_order_relaxed) + offset) % capacity_) * size_t(channels_)];
  }
  void Consume(uint32_t frames) { read_.store(read_.load(std::memory_order_relaxed) + frames, std::memory_order_release); }

  void Reset() {
    read_.store(0, std::memory_order_relaxed);
    write_.store(0, std::memory_order_relaxed);
    ended.store(false, std::memory_order_relaxed);
  }

  std::atomic<bool> ended{false};

 private:
  int channels_;
  uint32_t capacity_;
  std::vector<int16_t> data_;
  std::atomic<uint64_t> write_{0};
  std::atomic<uint64_t> read_{0};
};

}  // namespace audio
