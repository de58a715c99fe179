// The entry points of libglenmoor-dialogs.so (settings/CMakeLists.txt): the GTK dialog system, made and
// ended by the executable once it has loaded the library (main/DialogLibrary.h).
#include "settings/GtkDialogs.h"

extern "C" {

// Null when no display can be opened.
__attribute__((visibility("default"))) settings::DialogSystem* glenmoor_open_dialogs() {
  auto* system = new settings::GtkDialogSystem;
  if (!system->Initialize()) {
    delete system;
    return nullptr;
  }
  return system;
}

__attribute__((visibility("default"))) void glenmoor_close_dialogs(settings::DialogSystem* system) {
  delete system;
}

}  // extern "C"
