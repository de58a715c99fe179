/*
 * Reports no password support, so RunSaver loads no library and RequestClose shows no password
 * dialog.
 */
#include "app/PasswordServices.h"

namespace app {

namespace {

class SessionLockerServices final : public PasswordServices {
 public:
  bool IsWin9x() override { return false; }
  bool ReadUsePassword(uint32_t*) override { return false; }
  bool LoadVerifyLibrary() override { return false; }
  VerifyPasswordFn VerifyEntryPoint() override { return nullptr; }
  void FreeVerifyLibrary() override {}
  bool ChangePassword(uintptr_t) override { return false; }
};

}  // namespace

PasswordServices& PlatformPasswordServices() {
  // Built on the first call; later calls return the same object.
  static SessionLockerServices services;
  return services;
}

}  // namespace app
