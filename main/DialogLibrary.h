// DialogLibrary: the settings' GTK dialogs, loaded from the shared object the executable carries
// (resource DIALOGS 1, settings/CMakeLists.txt) only when a dialog is to be shown, so that no other
// run maps GTK and the libraries under it.
//
// Open once: it loads the library (from an anonymous memory file, or a private temporary file
// deleted again at once where there is none) and makes its dialog system; false when the library is
// missing or does not load, or no display can be opened. The system is ended with the object; the
// library stays loaded until the process ends, because GTK cannot be unloaded once it has run.
#pragma once

#include "settings/DialogControls.h"

namespace glenmoor {

class DialogLibrary {
 public:
  DialogLibrary() = default;
  ~DialogLibrary();
  DialogLibrary(const DialogLibrary&) = delete;
  DialogLibrary& operator=(const DialogLibrary&) = delete;

  bool Open();
  // After a failed Open: whether the library itself loaded (so that it was the display that failed).
  bool loaded() const { return close_ != nullptr; }
  settings::DialogSystem* system() const { return system_; }

 private:
  settings::DialogSystem* system_ = nullptr;
  void (*close_)(settings::DialogSystem*) = nullptr;
};

}  // namespace glenmoor
