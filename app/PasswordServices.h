// PasswordServices: what the saver asks of the system's screensaver-password services.
//
// Only one family of the desktop system the saver was designed for had a saver ask for a password
// itself; there, the password check and the password change came from system libraries. Here the
// session's locker owns passwords, so the platform's services report that family absent and nothing
// is ever loaded or asked. Tests supply a fake family to run the saver's password paths.
#pragma once

#include <cstdint>

#include "platform/Window.h"

namespace app {

// True when the user typed the right password (false also when the dialog was cancelled).
using VerifyPasswordFn = int (*)(platform::WindowHandle parent);

class PasswordServices {
 public:
  virtual ~PasswordServices() = default;
  // The platform family whose savers ask for passwords themselves.
  virtual bool IsWin9x() = 0;
  // "ScreenSaveUsePassword" under "Control Panel\Desktop"; false when the key or value is missing.
  virtual bool ReadUsePassword(uint32_t* value) = 0;
  // Loads the verification library; false when it cannot be loaded.
  virtual bool LoadVerifyLibrary() = 0;
  // The verification entry point of the loaded library, or null.
  virtual VerifyPasswordFn VerifyEntryPoint() = 0;
  virtual void FreeVerifyLibrary() = 0;
  // Runs the system's password change with `parent` as owner; false when the service is missing.
  virtual bool ChangePassword(uintptr_t parent) = 0;
};

// The services of this platform: never the asking family, nothing to load.
PasswordServices& PlatformPasswordServices();

}  // namespace app
