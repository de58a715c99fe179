// TextureLoads: file images being made ready for textures on loader threads, handed back in the
// order they were added.
//
// The texture table adds a load (its slot, a copy of the file, the format and the device's size
// limits); a loader thread decodes, scales, builds the mip chain and compresses it
// (gfx::PrepareTextureImage); the table takes the loads back oldest first and makes each texture on
// its own thread, the one that owns the device. Threads start when there is work and end when there
// is none, so none is left running once the loading is over. A file added again while the first
// copy is still queued (the world loads some textures several times) is not prepared twice. Nothing
// here touches the device or the table.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "gfx/TextureImage.h"

namespace media {

struct TextureLoad {
  int slot = -1;
  std::vector<uint8_t> file;
  gfx::Format format = gfx::Format::Unknown;
  uint32_t maxWidth = 0, maxHeight = 0;
  // The slot of an earlier load still queued with the same bytes and format: this one is not
  // prepared again.
  int sameAs = -1;
  // Filled by a loader thread.
  gfx::HResult result = gfx::E_FAIL;
  gfx::TextureImage image;
};

class TextureLoads {
 public:
  // threads 0: gfx::LoaderThreads().
  explicit TextureLoads(int threads = 0);
  ~TextureLoads();  // drops what has not started, waits for the rest
  TextureLoads(const TextureLoads&) = delete;
  TextureLoads& operator=(const TextureLoads&) = delete;

  void Add(int slot, std::span<const uint8_t> file, gfx::Format format, uint32_t maxWidth, uint32_t maxHeight);
  // The oldest load once it is prepared. Null when none is queued, or when it is not ready within
  // `wait` (then *timedOut is set).
  std::unique_ptr<TextureLoad> TakeOldest(std::chrono::milliseconds wait, bool* timedOut);
  // Drops every load not yet taken (waiting for those a thread is working on) and ends the threads.
  void DropAll();
  bool empty() const { return queued_ == 0; }

 private:
  struct Entry {
    std::unique_ptr<TextureLoad> load;
    bool started = false, done = false;
  };
  void Work();
  void JoinIdle();

  const int maxThreads_;
  mutable std::mutex mutex_;
  std::condition_variable doneChanged_;
  std::deque<Entry> entries_;  // oldest first
  size_t queued_ = 0;          // entries_.size(), readable without the lock by the table's thread
  int running_ = 0;            // threads inside Work
  std::vector<std::thread> threads_;
};

}  // namespace media
