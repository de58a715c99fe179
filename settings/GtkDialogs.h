// GtkDialogs: the dialog templates shown as GTK 3 windows.
//
// A template becomes a fixed-size, non-resizable window whose controls sit at their template
// rectangles, converted from dialog units with the metrics of the font the dialog is drawn in: the
// desktop's sans family at the template's point size. The window's caption, its tab order (template
// order), its default button, the close box (absent without a system menu), Esc (IDCANCEL) and Enter
// (the focused push button, else the default one, else IDOK) follow the template. SIGTERM and SIGINT while a dialog is open count as Esc, one dialog at a time, so a
// signal never writes anything and ends every open dialog.
//
// Call order: Initialize once (false without a display; nothing else may be called then), then
// DialogBox as often as wanted, nested for a dialog over another. Single-threaded: the thread that
// called Initialize runs every dialog.
#pragma once

#include <vector>

#include "settings/DialogControls.h"

namespace settings {

class GtkDialog;

// Where a control of a shown dialog sits, in pixels of the dialog's client area, in template order; for
// tests of the layout. A control whose text or theme needs more room than its rectangle grows (GTK
// never draws a widget below its minimum size), so growth shows here as a larger place.
struct ControlPlace {
  int id = kNoId;
  ControlKind kind = ControlKind::Static;
  bool visible = false;
  int x = 0, y = 0, width = 0, height = 0;
};
// Empty for a dialog that is not one of GtkDialogSystem's.
std::vector<ControlPlace> PlacesOf(const DialogControls& dialog);
// The size of the client area the template asks for, in pixels (0 x 0 for a dialog not of GTK's).
void ClientSizeOf(const DialogControls& dialog, int* width, int* height);

class GtkDialogSystem final : public DialogSystem {
 public:
  GtkDialogSystem() = default;
  GtkDialogSystem(const GtkDialogSystem&) = delete;
  GtkDialogSystem& operator=(const GtkDialogSystem&) = delete;

  bool Initialize();
  int DialogBox(const DialogTemplate& dialog, DialogControls* owner, DialogProc proc) override;

 private:
  static int OnSignal(void* system);
  static int OnOwnerCancel(void* system);

  bool initialized_ = false;
  bool terminating_ = false;
  std::vector<GtkDialog*> open_;
};

}  // namespace settings
