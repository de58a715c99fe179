// DialogTemplate: the two dialogs of the program (configuration 2003, About 235) as data.
//
// A template is what a dialog resource holds: the frame's style, caption, font and size, and the
// controls in template order, which is also the tab order and the stacking order. Rectangles are in
// dialog units (a quarter of the font's average character width, an eighth of its height); whoever
// shows a template converts them with the metrics of the font it renders with. Captions here are the
// resource's English placeholders: the dialog procedures replace every one of them at run time.
// Plain constant data; nothing here allocates or changes.
#pragma once

#include <cstdint>
#include <span>

namespace settings {

enum class ControlKind { GroupBox, ComboBox, CheckBox, RadioButton, Static, Picture, Trackbar, PushButton };

// Control styles (our own bits; the kind says which of them mean anything).
namespace cs {
constexpr uint32_t TabStop = 1u << 0;
constexpr uint32_t Group = 1u << 1;         // starts a group (of radio buttons, of keyboard navigation)
constexpr uint32_t Default = 1u << 2;       // the default push button: Enter presses it
constexpr uint32_t Automatic = 1u << 3;     // a check box or radio button that changes its own check
constexpr uint32_t Centered = 1u << 4;      // static text centred in its rectangle
constexpr uint32_t SunkenEdge = 1u << 5;    // a picture in a sunken frame
constexpr uint32_t Border = 1u << 6;        // a thin line around a picture
constexpr uint32_t DropDownList = 1u << 7;  // a combo box whose edit field cannot be typed in
constexpr uint32_t VScroll = 1u << 8;
constexpr uint32_t NoTicks = 1u << 9;  // a trackbar without tick marks
}  // namespace cs

// Frame styles.
namespace ds {
constexpr uint32_t Caption = 1u << 0;
constexpr uint32_t SysMenu = 1u << 1;  // the caption's close box
constexpr uint32_t ModalFrame = 1u << 2;
constexpr uint32_t SystemModal = 1u << 3;
constexpr uint32_t Centered = 1u << 4;
constexpr uint32_t ControlParent = 1u << 5;
}  // namespace ds

// A control without an id of its own (a static text or picture nobody addresses).
constexpr int kNoId = -1;
constexpr int IdOk = 1;
constexpr int IdCancel = 2;

// The ids the procedures address.
namespace idc {
// Configuration dialog.
constexpr int VideoModeGroup = 1117;
constexpr int SoundGroup = 1118;
constexpr int MiscGroup = 1122;
constexpr int ModeList = 1011;
constexpr int UseDesktopSettings = 1012;
constexpr int VolumeLabel = 1023;
constexpr int VolumeSlider = 1020;
constexpr int EnableMusic = 1021;
constexpr int EnableSfx = 1022;
constexpr int GammaSlider = 1046;
constexpr int AntialiasList = 1047;
constexpr int ShowFps = 1044;
constexpr int ShowTime = 1043;
constexpr int ExitOnMouseMove = 1045;
constexpr int ProductsGroup = 1120;
constexpr int Visit = 1061;
constexpr int About = 1062;
constexpr int RestoreDefaults = 1063;
constexpr int VisitLabel = 1123;
constexpr int GraphicsGroup = 1119;
constexpr int AntialiasLabel = 1124;
constexpr int GammaLabel = 1106;
constexpr int Clock24h = 1110;
constexpr int Clock12h = 1111;
// A check box the scene's hooks address; the configuration template has none.
constexpr int MoreGrass = 1112;
// About dialog: seven lines, 1125 to 1131.
constexpr int AboutFirstLine = 1125;
constexpr int AboutLineCount = 7;
}  // namespace idc

// A rectangle in dialog units.
struct DialogRect {
  int16_t x = 0, y = 0, width = 0, height = 0;
};

struct ControlTemplate {
  int id = kNoId;
  ControlKind kind = ControlKind::Static;
  uint32_t style = 0;
  DialogRect rect;
  const char* text = "";
  int bitmap = 0;  // resource "BITMAP" id of a picture
};

struct DialogTemplate {
  int id = 0;
  uint32_t style = 0;
  const char* caption = "";
  const char* font = "";
  int pointSize = 0;
  int16_t width = 0, height = 0;
  std::span<const ControlTemplate> controls;
};

const DialogTemplate& ConfigurationTemplate();
const DialogTemplate& AboutTemplate();

}  // namespace settings
