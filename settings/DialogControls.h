// DialogControls: one open dialog as its procedure sees it: controls reached by id, and the
// notifications a user's actions send back.
//
// A dialog procedure is called with the dialog, a message and two parameters, with the numeric codes
// of the desktop system the dialogs were designed for: WM_INITDIALOG once before the dialog shows,
// WM_COMMAND with the control id in the low word of wParam and the notification in the high word
// (BN_CLICKED for buttons, check boxes and radio buttons; CBN_SELCHANGE then CBN_SELENDOK when a list
// entry is picked), WM_HSCROLL with a trackbar code in the low word of wParam. Esc and the caption's
// close box arrive as WM_COMMAND for IDCANCEL. Changes a procedure makes itself (a check set, an entry
// selected, a position moved) never come back as notifications.
//
// Texts are the program's Windows-1252 bytes; an implementation converts them where they reach the
// screen. An id that names no control of the dialog is ignored (queries answer 0, -1 or false).
//
// DialogSystem shows a template modally: it builds the dialog, sends WM_INITDIALOG, shows it and
// returns the result given to EndDialog once the procedure has ended it. Two implementations: GTK
// (GtkDialogs.h) and an in-memory one for tests (MemoryDialogs.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "settings/DialogTemplate.h"

namespace settings {

namespace wm {
constexpr uint32_t InitDialog = 0x0110;
constexpr uint32_t Command = 0x0111;
constexpr uint32_t HScroll = 0x0114;
}  // namespace wm

// Trackbar scroll codes.
namespace tb {
constexpr uint16_t LineUp = 0;
constexpr uint16_t LineDown = 1;
constexpr uint16_t PageUp = 2;
constexpr uint16_t PageDown = 3;
constexpr uint16_t ThumbPosition = 4;
constexpr uint16_t ThumbTrack = 5;
constexpr uint16_t Top = 6;
constexpr uint16_t Bottom = 7;
constexpr uint16_t EndTrack = 8;
}  // namespace tb

constexpr uint16_t BnClicked = 0;
constexpr uint16_t CbnSelChange = 1;
constexpr uint16_t CbnSelEndOk = 9;

constexpr uintptr_t MakeWParam(uint16_t low, uint16_t high) { return uintptr_t(low) | (uintptr_t(high) << 16); }
constexpr uint16_t LowWord(uintptr_t w) { return uint16_t(w & 0xFFFF); }
constexpr uint16_t HighWord(uintptr_t w) { return uint16_t((w >> 16) & 0xFFFF); }

class DialogControls {
 public:
  virtual ~DialogControls() = default;

  virtual void SetCaption(std::string_view text) = 0;
  virtual void SetText(int id, std::string_view text) = 0;
  virtual void Check(int id, bool checked) = 0;
  virtual bool IsChecked(int id) const = 0;
  virtual void Enable(int id, bool enabled) = 0;
  virtual void Show(int id, bool shown) = 0;

  // Combo boxes: entries in the order added, each with a number of the caller's.
  virtual void ComboReset(int id) = 0;
  virtual int ComboAdd(int id, std::string_view text) = 0;  // the new entry's index, -1 on failure
  virtual void ComboSetItemData(int id, int index, intptr_t data) = 0;
  virtual intptr_t ComboItemData(int id, int index) const = 0;
  virtual void ComboSetSelection(int id, int index) = 0;  // -1 selects nothing
  virtual int ComboSelection(int id) const = 0;           // -1 when nothing is selected

  // Trackbars.
  virtual void TrackbarSetRange(int id, int minimum, int maximum, bool redraw) = 0;
  virtual void TrackbarSetPosition(int id, int position, bool redraw) = 0;
  virtual void TrackbarSetPageSize(int id, int pageSize) = 0;
  virtual int TrackbarPosition(int id) const = 0;

  // The modal loop ends with this result once the procedure has returned.
  virtual void EndDialog(int result) = 0;
};

using DialogProc = intptr_t (*)(DialogControls& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

class DialogSystem {
 public:
  virtual ~DialogSystem() = default;
  // Shows `dialog` modally over `owner` (null: no owner) and returns the EndDialog result.
  virtual int DialogBox(const DialogTemplate& dialog, DialogControls* owner, DialogProc proc) = 0;
};

}  // namespace settings
