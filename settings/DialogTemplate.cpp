/*
 * Describes both dialogs as compile-time tables: one array of controls per dialog, wrapped in a
 * template that adds the frame's style, caption, font and size. The two accessors return
 * references to static constants, and the templates hold spans over static arrays, so a dialog can
 * keep references and pointers into them for as long as it lives. The order of the entries is part
 * of the data, since whoever builds a dialog walks them from first to last.
 */
#include "settings/DialogTemplate.h"

namespace settings {

namespace {

using K = ControlKind;

constexpr uint32_t kCheck = cs::Automatic | cs::TabStop;
constexpr uint32_t kList = cs::DropDownList | cs::VScroll | cs::TabStop;
constexpr uint32_t kSlider = cs::NoTicks | cs::TabStop;
constexpr uint32_t kLabel = cs::Group;

// The two clock radio buttons must stay next to each other: the GTK builder closes a radio group
// at a control of another kind, so an entry between them would let both be on at once. For the two
// lists the rectangle's height is that of the opened list, not of the closed box.
constexpr ControlTemplate kConfigurationControls[] = {
    {idc::VideoModeGroup, K::GroupBox, 0, {8, 4, 191, 44}, "Video Mode Selection"},
    {idc::SoundGroup, K::GroupBox, 0, {8, 50, 191, 43}, "Sound Control"},
    {idc::MiscGroup, K::GroupBox, 0, {234, 96, 107, 72}, "Misc Options"},
    {idc::ModeList, K::ComboBox, kList, {14, 15, 178, 74}, ""},
    {idc::UseDesktopSettings, K::CheckBox, kCheck, {14, 32, 179, 10}, "Use Desktop Settings"},
    {idc::VolumeLabel, K::Static, kLabel, {13, 62, 48, 8}, "Master Volume"},
    {idc::VolumeSlider, K::Trackbar, kSlider, {68, 61, 128, 13}, ""},
    {idc::EnableMusic, K::CheckBox, kCheck, {14, 76, 78, 11}, "Enable Music"},
    {idc::EnableSfx, K::CheckBox, kCheck, {97, 77, 96, 9}, "Enable SFX"},
    {idc::GammaSlider, K::Trackbar, kSlider, {95, 116, 129, 12}, ""},
    {idc::AntialiasList, K::ComboBox, kList, {100, 135, 109, 51}, ""},
    {idc::ShowFps, K::CheckBox, kCheck, {241, 107, 94, 10}, "Show FPS"},
    {idc::ShowTime, K::CheckBox, kCheck, {241, 121, 93, 10}, "Show Time"},
    {idc::ExitOnMouseMove, K::CheckBox, kCheck, {241, 153, 93, 12}, "Exit on Mouse move"},
    {idc::ProductsGroup, K::GroupBox, 0, {8, 171, 333, 26}, "Products"},
    {idc::Visit, K::PushButton, cs::TabStop, {214, 179, 59, 13}, "Visit..."},
    {idc::About, K::PushButton, cs::TabStop, {278, 179, 59, 13}, "About..."},
    {idc::RestoreDefaults, K::PushButton, cs::TabStop, {12, 203, 78, 13}, "Restore Defaults"},
    {IdOk, K::PushButton, cs::TabStop, {214, 203, 59, 13}, "OK"},
    {IdCancel, K::PushButton, cs::TabStop, {278, 203, 59, 13}, "Cancel"},
    {idc::VisitLabel, K::Static, kLabel, {14, 182, 194, 8},
     "Visit our official web-site for more great 3D screensavers"},
    {kNoId, K::Picture, cs::SunkenEdge, {207, 5, 128, 90}, "", 434},
    {idc::GraphicsGroup, K::GroupBox, 0, {7, 96, 221, 72}, "Graphics"},
    {idc::AntialiasLabel, K::Static, kLabel, {14, 138, 72, 8}, "Fullscreen antialiasing "},
    {idc::GammaLabel, K::Static, kLabel, {13, 119, 73, 8}, "Gamma Control: 100%"},
    {idc::Clock24h, K::RadioButton, cs::Automatic, {252, 132, 81, 10}, "24h style"},
    {idc::Clock12h, K::RadioButton, cs::Automatic, {252, 143, 81, 10}, "12h style"},
};

constexpr uint32_t kAboutLine = cs::Centered | cs::Group;

// The seven lines sit 11 units apart, from 12 down to 78, and need consecutive ids because
// AboutDialogProc fills them by counting up from AboutFirstLine. The frame and the picture carry
// kNoId, so no lookup by id reaches them.
constexpr ControlTemplate kAboutControls[] = {
    {IdOk, K::PushButton, cs::Default | cs::TabStop, {169, 70, 50, 14}, "OK"},
    {kNoId, K::GroupBox, 0, {6, 0, 221, 94}, ""},
    {kNoId, K::Picture, cs::Border | cs::SunkenEdge, {169, 11, 49, 46}, "", 437},
    {idc::AboutFirstLine + 0, K::Static, kAboutLine, {7, 12, 156, 8}, "Static"},
    {idc::AboutFirstLine + 1, K::Static, kAboutLine, {7, 23, 156, 8}, "Static"},
    {idc::AboutFirstLine + 2, K::Static, kAboutLine, {7, 34, 156, 8}, "Static"},
    {idc::AboutFirstLine + 3, K::Static, kAboutLine, {7, 45, 156, 8}, "Static"},
    {idc::AboutFirstLine + 4, K::Static, kAboutLine, {7, 56, 156, 8}, "Static"},
    {idc::AboutFirstLine + 5, K::Static, kAboutLine, {7, 67, 156, 8}, "Static"},
    {idc::AboutFirstLine + 6, K::Static, kAboutLine, {7, 78, 156, 8}, "Static"},
};

// The GTK dialogs take just the point size from a template and keep the desktop's font family.
constexpr const char* kDialogFont = "Microsoft Sans Serif";

}  // namespace

// The size is in dialog units: with base units of 6 by 13 pixels, 350 by 223 becomes 525 by 362
// pixels.
const DialogTemplate& ConfigurationTemplate() {
  static constexpr DialogTemplate t{2003,
                                    ds::Caption | ds::SysMenu | ds::ModalFrame | ds::Centered | ds::ControlParent,
                                    "SS 3D Screensaver Configuration",
                                    kDialogFont,
                                    8,
                                    350,
                                    223,
                                    kConfigurationControls};
  return t;
}

// Without ds::SysMenu the GTK frame gets no close box, so the box is left through OK, Enter or
// Esc.
const DialogTemplate& AboutTemplate() {
  static constexpr DialogTemplate t{235,     ds::Caption | ds::ModalFrame | ds::SystemModal | ds::Centered,
                                    "About", kDialogFont,
                                    8,       233,
                                    102,     kAboutControls};
  return t;
}

}  // namespace settings
