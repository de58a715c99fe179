/*
 * Fills the About box when it opens, ends it with the id of whichever button closed it, and hands
 * the web-site address to a caller-supplied opener.
 */
#include "settings/AboutDialog.h"

#include "settings/LocalizationTable.h"
#include "settings/SaverSettings.h"

namespace settings {

void ShowAboutDialog(DialogSystem& dialogs, DialogControls* owner) {
  dialogs.DialogBox(AboutTemplate(), owner, &AboutDialogProc);
}

intptr_t AboutDialogProc(DialogControls& dialog, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == wm::InitDialog) {
    dialog.SetCaption(LocalizationTable::Text("about"));
    dialog.SetText(IdOk, LocalizationTable::Text("ok"));
    for (int i = 0; i < idc::AboutLineCount; ++i) dialog.SetText(idc::AboutFirstLine + i, AboutLines[size_t(i)]);
    // Answering 1 leaves the opening focus to the dialog system; after 0 the box would show with
    // nothing focused.
    return 1;
  }
  if (message == wm::Command) {
    const int id = LowWord(wParam);
    if (id == IdOk || id == IdCancel) {
      dialog.EndDialog(id);
      return 1;
    }
  }
  return 0;
}

void OpenWebSite(UrlOpener open) {
  if (open != nullptr) open(WebSiteUrl);
}

}  // namespace settings
