// The framework's 2D drawing and dialogs that live with other parts of the program: the loading
// screen, the digit glyphs and the clock and frame-rate overlays, and the configuration dialog.
// Until those land, these draw and show nothing; the frame loop's present count stays one per frame.
#include "app/ScreenSaverApp.h"

namespace app {

gfx::HResult ScreenSaverApp::ShowLoadingScreen(gfx::Device*) { return 0; }

void ScreenSaverApp::LoadDigitGlyphs(gfx::Device*) {}

void ScreenSaverApp::DrawOverlays(gfx::Device*) {}

void ScreenSaverApp::ShowConfigurationDialog() {}

}  // namespace app
