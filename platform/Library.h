// Library: a shared object loaded by path at run time, and its entry points by name.
//
// The handle is owned: Free (or destruction) unloads it. Lookups of a missing name give nullptr.
#pragma once

#include <string>

namespace platform {

class Library {
 public:
  Library() = default;
  ~Library() { Free(); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool Load(const std::string& path);
  void* Symbol(const char* name) const;
  void Free();
  bool IsLoaded() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

}  // namespace platform
