// AboutDialog: the About box of the configuration dialog, and its web-site button's action.
//
// ShowAboutDialog shows template 235 modally over its owner (the configuration dialog) with
// AboutDialogProc: the caption and the OK button from the localization table, the seven lines of
// AboutLines. OK ends it with 1, Esc with 2; it has no close box. OpenWebSite hands WebSiteUrl to the
// desktop's opener; what happens next is the desktop's business, and a failure shows nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "settings/DialogControls.h"

namespace settings {

using UrlOpener = bool (*)(std::string_view url);

void ShowAboutDialog(DialogSystem& dialogs, DialogControls* owner);
intptr_t AboutDialogProc(DialogControls& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
void OpenWebSite(UrlOpener open);

}  // namespace settings
