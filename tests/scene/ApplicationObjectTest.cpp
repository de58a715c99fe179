// The program's one application object as main gets it. Its constructor fills other files' globals
// (the default settings, the web address); made at static initialisation it ran before their own
// constructors, which then wiped what it had written.
#include <gtest/gtest.h>

#include "scene/SceneApp.h"
#include "settings/SaverSettings.h"

namespace {

TEST(ApplicationObject, KeepsTheWebAddressOfTheDefaultSettings) {
  scene::SceneApp& app = scene::Application();
  EXPECT_EQ(&app, &scene::Application());
  EXPECT_EQ(settings::WebSiteUrl.rfind("http", 0), 0u) << "web address: '" << settings::WebSiteUrl << "'";
}

}  // namespace
