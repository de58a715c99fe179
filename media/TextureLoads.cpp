#include "media/TextureLoads.h"

#include <malloc.h>
#include <pthread.h>

#include <algorithm>

namespace media {
namespace {

// glibc's default starting threshold.
constexpr int kOwnMapping = 128 * 1024;

}  // namespace

TextureLoads::TextureLoads(int threads)
    : maxThreads_(threads > 0 ? threads : gfx::LoaderThreads()) {
  // The loader threads' images (up to 16 MB each) are freed by the table's thread. With glibc's
  // sliding mmap threshold, after the first such free the rest would come from the loader threads'
  // own arenas, whose free tops are never given back (not even by malloc_trim): some 20 MB of
  // resident memory for the whole run. A fixed threshold keeps every large buffer a mapping of its
  // own, returned the moment it is freed.
  mallopt(M_MMAP_THRESHOLD, kOwnMapping);
}

TextureLoads::~TextureLoads() { DropAll(); }

void TextureLoads::Add(int slot, std::span<const uint8_t> file, gfx::Format format, uint32_t maxWidth,
                       uint32_t maxHeight) {
  auto load = std::make_unique<TextureLoad>();
  load->slot = slot;
  load->file.assign(file.begin(), file.end());
  load->format = format;
  load->maxWidth = maxWidth;
  load->maxHeight = maxHeight;
  std::lock_guard lock(mutex_);
  for (const Entry& e : entries_) {
    const TextureLoad& earlier = *e.load;
    if (earlier.sameAs < 0 && earlier.format == format && earlier.maxWidth == maxWidth &&
        earlier.maxHeight == maxHeight && earlier.file == load->file) {
      load->sameAs = earlier.slot;
      break;
    }
  }
  const bool prepare = load->sameAs < 0;
  entries_.push_back(Entry{std::move(load), !prepare, !prepare});
  ++queued_;
  if (prepare && running_ < maxThreads_) {
    ++running_;
    threads_.emplace_back(&TextureLoads::Work, this);
  }
}

void TextureLoads::Work() {
  pthread_setname_np(pthread_self(), "texture-load");
  std::unique_lock lock(mutex_);
  for (;;) {
    // References to a deque's elements outlive additions at its end, and the table's thread removes
    // only entries that are done.
    auto next = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.started; });
    if (next == entries_.end()) {
      --running_;
      return;
    }
    Entry& entry = *next;
    entry.started = true;
    TextureLoad& load = *entry.load;
    lock.unlock();
    load.result = gfx::PrepareTextureImage(load.file, 0, 0, 0, load.format, 0, load.maxWidth, load.maxHeight,
                                           &load.image);
    lock.lock();
    entry.done = true;
    doneChanged_.notify_all();
  }
}

std::unique_ptr<TextureLoad> TextureLoads::TakeOldest(std::chrono::milliseconds wait, bool* timedOut) {
  if (timedOut) *timedOut = false;
  std::unique_lock lock(mutex_);
  if (entries_.empty()) return nullptr;
  if (!doneChanged_.wait_for(lock, wait, [this] { return entries_.front().done; })) {
    if (timedOut) *timedOut = true;
    return nullptr;
  }
  std::unique_ptr<TextureLoad> load = std::move(entries_.front().load);
  entries_.pop_front();
  --queued_;
  const bool last = entries_.empty();
  lock.unlock();
  if (last) JoinIdle();
  return load;
}

void TextureLoads::DropAll() {
  std::unique_lock lock(mutex_);
  // Entries a thread works on must stay where they are: the rest are only marked finished.
  for (Entry& e : entries_)
    if (!e.started) e.started = e.done = true;
  doneChanged_.wait(lock, [this] {
    return std::all_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.done; });
  });
  entries_.clear();
  queued_ = 0;
  lock.unlock();
  JoinIdle();
}

// Called with nothing left to start: every thread is on its way out.
void TextureLoads::JoinIdle() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (std::thread& t : threads) t.join();
}

}  // namespace media
