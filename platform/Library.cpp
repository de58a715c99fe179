#include "platform/Library.h"

#include <dlfcn.h>

namespace platform {

bool Library::Load(const std::string& path) {
  Free();
  // A path with no slash would be searched for on the library path; ours are always absolute.
  if (path.find('/') == std::string::npos) return false;
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void* Library::Symbol(const char* name) const {
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

void Library::Free() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace platform
