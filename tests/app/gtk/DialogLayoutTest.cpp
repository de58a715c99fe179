// The configuration and About dialogs as GTK lays them out with the interface's German texts (longer
// than the layout's English placeholders): every control inside the dialog and inside the group box
// its rectangle belongs to, and no control running into another.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ScreenSaverApp.h"
#include "platform/Resources.h"
#include "settings/GtkDialogs.h"
#include "settings/LocalizationTable.h"
#include "tests/app/AppFixture.h"

namespace {

using settings::ControlKind;
using settings::ControlPlace;
using settings::DialogControls;

struct Shown {
  std::vector<ControlPlace> places;
  int width = 0, height = 0;
};
Shown shown;
settings::DialogProc inner = nullptr;

// Looks once GTK has laid the dialog out, then ends it as Esc would.
gboolean LookAndClose(gpointer p) {
  auto& d = *static_cast<DialogControls*>(p);
  const std::vector<ControlPlace> places = settings::PlacesOf(d);
  for (const ControlPlace& c : places) {
    if (c.visible && c.width <= 1) return G_SOURCE_CONTINUE;
  }
  shown.places = places;
  settings::ClientSizeOf(d, &shown.width, &shown.height);
  inner(d, settings::wm::Command, settings::MakeWParam(settings::IdCancel, settings::BnClicked), 0);
  return G_SOURCE_REMOVE;
}

intptr_t Watched(DialogControls& d, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const intptr_t result = inner(d, message, wParam, lParam);
  if (message == settings::wm::InitDialog) g_timeout_add(50, LookAndClose, &d);
  return result;
}

bool Inside(const ControlPlace& c, int x, int y, int width, int height) {
  return c.x >= x && c.y >= y && c.x + c.width <= x + width && c.y + c.height <= y + height;
}

bool Overlap(const ControlPlace& a, const ControlPlace& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string Name(const settings::ControlTemplate& t) {
  return std::to_string(t.id) + " (" + t.text + ")";
}

void ExpectTidy(const settings::DialogTemplate& dialog) {
  ASSERT_EQ(shown.places.size(), dialog.controls.size());
  ASSERT_GT(shown.width, 0);
  const auto& t = dialog.controls;
  for (size_t i = 0; i < t.size(); ++i) {
    const ControlPlace& c = shown.places[i];
    if (!c.visible) continue;
    EXPECT_TRUE(Inside(c, 0, 0, shown.width, shown.height)) << Name(t[i]) << " leaves the dialog";
    for (size_t j = 0; j < t.size(); ++j) {
      const ControlPlace& g = shown.places[j];
      if (j == i || !g.visible) continue;
      if (t[j].kind == ControlKind::GroupBox && t[i].kind != ControlKind::GroupBox) {
        // A control whose rectangle lies in a group box's stays inside the box's frame (a combo box's
        // rectangle is as tall as its open list; closed, it is one line of text).
        const settings::DialogRect& r = t[i].rect;
        const settings::DialogRect& b = t[j].rect;
        const int height = t[i].kind == ControlKind::ComboBox ? 12 : r.height;
        const bool belongs =
            r.x >= b.x && r.y >= b.y && r.x + r.width <= b.x + b.width && r.y + height <= b.y + b.height;
        if (belongs) {
          EXPECT_TRUE(Inside(c, g.x, g.y, g.width, g.height)) << Name(t[i]) << " leaves " << Name(t[j]);
        }
      }
      if (j > i && t[i].kind != ControlKind::GroupBox && t[j].kind != ControlKind::GroupBox) {
        EXPECT_FALSE(Overlap(c, g)) << Name(t[i]) << " runs into " << Name(t[j]);
      }
    }
  }
}

class DialogLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(dialogs.Initialize()) << "no display"; }
  void SetUp() override {
    settings::LocalizationTable::Load(platform::BuiltInResources());
    shown = {};
    app_.registryPath = folder_.path + "/registry.reg";
    app_.dialogs = &dialogs;
    app_.enumeration.factory =
        apptest::Scripted({gfx::TypicalAdapter({apptest::Mode(1024, 768), apptest::Mode(1920, 1080)},
                                               apptest::Mode(1920, 1080))});
    ASSERT_EQ(app_.enumeration.Initialize(), 0);
  }
  void TearDown() override { gfx::SafeRelease(app_.enumeration.direct3D); }

  static settings::GtkDialogSystem dialogs;
  apptest::RecordingBoxes boxes_;
  apptest::TempFolder folder_;
  app::ScreenSaverApp app_{boxes_};
};
settings::GtkDialogSystem DialogLayout::dialogs;

TEST_F(DialogLayout, ConfigurationDialogWithGermanTexts) {
  inner = &app::ConfigDialogProc;
  EXPECT_EQ(dialogs.DialogBox(settings::ConfigurationTemplate(), nullptr, &Watched), settings::IdCancel);
  ExpectTidy(settings::ConfigurationTemplate());
}

TEST_F(DialogLayout, AboutBoxWithGermanTexts) {
  inner = &settings::AboutDialogProc;
  EXPECT_EQ(dialogs.DialogBox(settings::AboutTemplate(), nullptr, &Watched), settings::IdCancel);
  ExpectTidy(settings::AboutTemplate());
}

}  // namespace
