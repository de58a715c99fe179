// MemoryDialogs: dialogs kept as plain records, for tests of the dialog procedures.
//
// A MemoryDialog holds every control of its template (text, check, enabled, shown, combo entries
// with their numbers and selection, trackbar range, position and page size) and plays the user: a
// click on a control that is grey or hidden does nothing, an automatic check box or radio button
// changes its own check before the procedure hears of it (a radio button unchecks the others of its
// group), a list pick sends CBN_SELCHANGE and CBN_SELENDOK, a slider moves and then sends the scroll
// codes it is given. MemoryDialogSystem shows a template by making a MemoryDialog, sending
// WM_INITDIALOG and handing the dialog to the next script queued for that template; a dialog its
// script leaves open returns -1, where a real one would wait for the user for ever.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "settings/DialogControls.h"

namespace settings {

struct MemoryControl {
  const ControlTemplate* control = nullptr;
  std::string text;
  bool checked = false;
  bool enabled = true;
  bool shown = true;
  std::vector<std::pair<std::string, intptr_t>> entries;
  int selection = -1;
  int minimum = 0, maximum = 100, position = 0, pageSize = 20;
};

class MemoryDialog final : public DialogControls {
 public:
  MemoryDialog(const DialogTemplate& dialog, DialogProc proc);

  void SetCaption(std::string_view text) override { caption_ = text; }
  void SetText(int id, std::string_view text) override;
  void Check(int id, bool checked) override;
  bool IsChecked(int id) const override;
  void Enable(int id, bool enabled) override;
  void Show(int id, bool shown) override;
  void ComboReset(int id) override;
  int ComboAdd(int id, std::string_view text) override;
  void ComboSetItemData(int id, int index, intptr_t data) override;
  intptr_t ComboItemData(int id, int index) const override;
  void ComboSetSelection(int id, int index) override;
  int ComboSelection(int id) const override;
  void TrackbarSetRange(int id, int minimum, int maximum, bool redraw) override;
  void TrackbarSetPosition(int id, int position, bool redraw) override;
  void TrackbarSetPageSize(int id, int pageSize) override;
  int TrackbarPosition(int id) const override;
  void EndDialog(int result) override;

  // --- What a test looks at ---------------------------------------------------------------------
  const DialogTemplate& dialog() const { return dialog_; }
  const std::string& caption() const { return caption_; }
  // Null for an id the template lacks.
  const MemoryControl* Control(int id) const;
  std::string Text(int id) const;
  bool IsEnabled(int id) const;
  bool IsShown(int id) const;
  // The entries' texts, and the selected entry's text ("" without a selection).
  std::vector<std::string> ComboTexts(int id) const;
  std::string SelectedText(int id) const;
  bool ended() const { return ended_; }
  int result() const { return result_; }

  // --- What the user does (false when the control cannot be reached: absent, grey or hidden) ----
  intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam);
  bool Click(int id);
  bool Choose(int id, int index);
  bool Slide(int id, int position, std::initializer_list<uint16_t> codes);
  void PressEscape();

 private:
  MemoryControl* Find(int id);
  bool Reachable(const MemoryControl* c) const { return c != nullptr && c->enabled && c->shown; }

  const DialogTemplate& dialog_;
  DialogProc proc_;
  std::string caption_;
  std::vector<MemoryControl> controls_;
  bool ended_ = false;
  int result_ = 0;
};

class MemoryDialogSystem final : public DialogSystem {
 public:
  using Script = std::function<void(MemoryDialog&)>;

  // The next dialog of template `templateId` is played by `script`; scripts queue in order.
  void Expect(int templateId, Script script);
  int DialogBox(const DialogTemplate& dialog, DialogControls* owner, DialogProc proc) override;

  struct Shown {
    int templateId = 0;
    DialogControls* owner = nullptr;
    int result = 0;
  };
  std::vector<Shown> shown;

 private:
  std::deque<std::pair<int, Script>> scripts_;
};

}  // namespace settings
