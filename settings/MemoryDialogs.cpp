/*
 * Runs dialog procedures without a window. The procedure reads and changes the control records
 * through the DialogControls calls, while a script acts as the user through Click, Choose, Slide
 * and PressEscape, which update a record first and then call the procedure synchronously through
 * Send. EndDialog only sets a flag and a result, which those user actions check before doing
 * anything and DialogBox reads at the end.
 */
#include "settings/MemoryDialogs.h"

#include <algorithm>

namespace settings {

MemoryDialog::MemoryDialog(const DialogTemplate& dialog, DialogProc proc)
    : dialog_(dialog), proc_(proc), caption_(dialog.caption) {
  controls_.reserve(dialog.controls.size());
  for (const ControlTemplate& c : dialog.controls) {
    MemoryControl m;
    // The record points into the template, which must therefore outlive this dialog. Nothing adds
    // to controls_ after the constructor, so pointers returned by Find stay valid for the dialog's
    // life.
    m.control = &c;
    m.text = c.text;
    controls_.push_back(std::move(m));
  }
}

MemoryControl* MemoryDialog::Find(int id) {
  // kNoId marks controls without an id, so it must never match one of them. If an id occurs twice,
  // the first control in template order is found.
  if (id == kNoId) return nullptr;
  for (MemoryControl& c : controls_) {
    if (c.control->id == id) return &c;
  }
  return nullptr;
}

// The cast is harmless because Find changes nothing; it only lets both versions share one search.
const MemoryControl* MemoryDialog::Control(int id) const { return const_cast<MemoryDialog*>(this)->Find(id); }

void MemoryDialog::SetText(int id, std::string_view text) {
  if (MemoryControl* c = Find(id)) c->text = text;
}

void MemoryDialog::Check(int id, bool checked) {
  MemoryControl* c = Find(id);
  if (c != nullptr && (c->control->kind == ControlKind::CheckBox || c->control->kind == ControlKind::RadioButton))
    c->checked = checked;
}

bool MemoryDialog::IsChecked(int id) const {
  const MemoryControl* c = Control(id);
  return c != nullptr && c->checked;
}

void MemoryDialog::Enable(int id, bool enabled) {
  if (MemoryControl* c = Find(id)) c->enabled = enabled;
}

void MemoryDialog::Show(int id, bool shown) {
  if (MemoryControl* c = Find(id)) c->shown = shown;
}

void MemoryDialog::ComboReset(int id) {
  MemoryControl* c = Find(id);
  if (c == nullptr || c->control->kind != ControlKind::ComboBox) return;
  c->entries.clear();
  c->selection = -1;
}

int MemoryDialog::ComboAdd(int id, std::string_view text) {
  MemoryControl* c = Find(id);
  if (c == nullptr || c->control->kind != ControlKind::ComboBox) return -1;
  // A new entry's number is 0 until ComboSetItemData sets it. The returned index stays valid until
  // ComboReset, since entries are only appended.
  c->entries.emplace_back(std::string(text), 0);
  return int(c->entries.size()) - 1;
}

void MemoryDialog::ComboSetItemData(int id, int index, intptr_t data) {
  MemoryControl* c = Find(id);
  if (c != nullptr && index >= 0 && index < int(c->entries.size())) c->entries[size_t(index)].second = data;
}

intptr_t MemoryDialog::ComboItemData(int id, int index) const {
  const MemoryControl* c = Control(id);
  // A missing control or entry gives -1, which a caller cannot tell from a stored -1.
  if (c == nullptr || index < 0 || index >= int(c->entries.size())) return -1;
  return c->entries[size_t(index)].second;
}

void MemoryDialog::ComboSetSelection(int id, int index) {
  MemoryControl* c = Find(id);
  if (c == nullptr) return;
  // An index outside the list, such as -1, clears the selection. SelectedText relies on this: a
  // selection that is not negative always names an existing entry.
  c->selection = index >= 0 && index < int(c->entries.size()) ? index : -1;
}

int MemoryDialog::ComboSelection(int id) const {
  const MemoryControl* c = Control(id);
  return c != nullptr ? c->selection : -1;
}

void MemoryDialog::TrackbarSetRange(int id, int minimum, int maximum, bool) {
  MemoryControl* c = Find(id);
  if (c == nullptr || c->control->kind != ControlKind::Trackbar) return;
  c->minimum = minimum;
  // The maximum is never below the minimum, because std::clamp needs ordered bounds. A range of 10
  // to 5 becomes 10 to 10, and a position of 0 then moves to 10.
  c->maximum = std::max(minimum, maximum);
  c->position = std::clamp(c->position, c->minimum, c->maximum);
}

void MemoryDialog::TrackbarSetPosition(int id, int position, bool) {
  MemoryControl* c = Find(id);
  if (c != nullptr && c->control->kind == ControlKind::Trackbar)
    c->position = std::clamp(position, c->minimum, c->maximum);
}

void MemoryDialog::TrackbarSetPageSize(int id, int pageSize) {
  if (MemoryControl* c = Find(id)) c->pageSize = pageSize;
}

int MemoryDialog::TrackbarPosition(int id) const {
  const MemoryControl* c = Control(id);
  return c != nullptr ? c->position : 0;
}

void MemoryDialog::EndDialog(int result) {
  // The procedure keeps running after this call, and a second call replaces the result.
  ended_ = true;
  result_ = result;
}

std::string MemoryDialog::Text(int id) const {
  const MemoryControl* c = Control(id);
  return c != nullptr ? c->text : std::string();
}

bool MemoryDialog::IsEnabled(int id) const {
  const MemoryControl* c = Control(id);
  return c != nullptr && c->enabled;
}

bool MemoryDialog::IsShown(int id) const {
  const MemoryControl* c = Control(id);
  return c != nullptr && c->shown;
}

std::vector<std::string> MemoryDialog::ComboTexts(int id) const {
  std::vector<std::string> texts;
  if (const MemoryControl* c = Control(id)) {
    for (const auto& entry : c->entries) texts.push_back(entry.first);
  }
  return texts;
}

std::string MemoryDialog::SelectedText(int id) const {
  const MemoryControl* c = Control(id);
  if (c == nullptr || c->selection < 0) return std::string();
  return c->entries[size_t(c->selection)].first;
}

intptr_t MemoryDialog::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Neither the control's state nor ended_ is checked here, so a script can send any message
  // directly, even to an ended dialog.
  return proc_(*this, message, wParam, lParam);
}

bool MemoryDialog::Click(int id) {
  MemoryControl* c = Find(id);
  if (!Reachable(c) || ended_) return false;
  const bool automatic = (c->control->style & cs::Automatic) != 0;
  if (automatic && c->control->kind == ControlKind::CheckBox) c->checked = !c->checked;
  if (automatic && c->control->kind == ControlKind::RadioButton) {
    // The group runs from the control that starts it to the next one that starts another.
    const auto self = size_t(c - controls_.data());
    // Walks back to the nearest control with the Group style, or to the first control if there is
    // none. With radio buttons A (Group), B and C followed by D (Group), a click on B starts at A,
    // checks B, clears A and C, and stops at D. Controls of other kinds inside the group are left
    // alone.
    size_t first = self;
    while (first > 0 && (controls_[first].control->style & cs::Group) == 0) --first;
    for (size_t i = first; i < controls_.size(); ++i) {
      if (i > first && (controls_[i].control->style & cs::Group) != 0) break;
      if (controls_[i].control->kind == ControlKind::RadioButton) controls_[i].checked = i == self;
    }
  }
  Send(wm::Command, MakeWParam(uint16_t(id), BnClicked), 0);
  return true;
}

bool MemoryDialog::Choose(int id, int index) {
  MemoryControl* c = Find(id);
  // A control that is not a combo box has no entries, so the index test refuses it too.
  if (!Reachable(c) || ended_ || index < 0 || index >= int(c->entries.size())) return false;
  c->selection = index;
  Send(wm::Command, MakeWParam(uint16_t(id), CbnSelChange), 0);
  Send(wm::Command, MakeWParam(uint16_t(id), CbnSelEndOk), 0);
  return true;
}

bool MemoryDialog::Slide(int id, int position, std::initializer_list<uint16_t> codes) {
  MemoryControl* c = Find(id);
  if (!Reachable(c) || ended_ || c->control->kind != ControlKind::Trackbar) return false;
  c->position = std::clamp(position, c->minimum, c->maximum);
  // The position is stored before the first code, so the procedure already reads the new value
  // from TrackbarPosition. The trackbar's id travels in lParam.
  for (const uint16_t code : codes) Send(wm::HScroll, MakeWParam(code, 0), intptr_t(id));
  return true;
}

void MemoryDialog::PressEscape() {
  // No control is looked up, so Esc works even when the template has no Cancel button or it is
  // grey.
  if (!ended_) Send(wm::Command, MakeWParam(IdCancel, BnClicked), 0);
}

void MemoryDialogSystem::Expect(int templateId, Script script) { scripts_.emplace_back(templateId, std::move(script)); }

int MemoryDialogSystem::DialogBox(const DialogTemplate& dialog, DialogControls* owner, DialogProc proc) {
  MemoryDialog d(dialog, proc);
  // The record is kept by index, not by reference: a procedure or script may open another dialog
  // through this system, which appends to shown and can move its elements.
  const size_t record = shown.size();
  shown.push_back({dialog.id, owner, 0});
  d.Send(wm::InitDialog, 0, 0);
  const auto script = std::find_if(scripts_.begin(), scripts_.end(),
                                   [&](const auto& s) { return s.first == dialog.id; });
  if (script != scripts_.end()) {
    // The script is taken out of the queue before it plays, so a nested dialog of the same
    // template gets the next one, and changes to the queue cannot disturb the running script. If
    // WM_INITDIALOG already ended the dialog, its script is used up without being played.
    Script play = std::move(script->second);
    scripts_.erase(script);
    if (!d.ended()) play(d);
  }
  const int result = d.ended() ? d.result() : -1;
  shown[record].result = result;
  return result;
}

}  // namespace settings
