// What the framework's tests share: a saver that records its hooks, boxes that never block, a
// scripted adapter list, one display, and a private folder for the registry and the log.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScreenSaverApp.h"
#include "gfx/Direct3D.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

namespace apptest {

class RecordingBoxes final : public platform::MessageBoxSink {
 public:
  int Show(uintptr_t, std::string_view text, std::string_view caption, unsigned, platform::CodePage) override {
    boxes.push_back(std::string(caption) + ": " + std::string(text));
    return platform::kMessageBoxOk;
  }
  std::vector<std::string> boxes;
};

class RecordingApp : public app::ScreenSaverApp {
 public:
  // With the program's own resources, as main hands them in.
  explicit RecordingApp(platform::MessageBoxSink& boxes = platform::SystemMessageBoxes()) : ScreenSaverApp(boxes) {
    resources = &platform::BuiltInResources();
  }
  void SetDefaults() override { calls.push_back("SetDefaults"); logEnabled = wantLog; }
  void ReadExtraSettings() override { calls.push_back("ReadExtraSettings"); }
  void InitSound() override { calls.push_back("InitSound"); }
  void StopSound() override { calls.push_back("StopSound"); }
  void CheckCapabilities() override { calls.push_back("CheckCapabilities"); }
  gfx::HResult SetupDeviceState(gfx::Device* d) override {
    calls.push_back("SetupDeviceState");
    return ScreenSaverApp::SetupDeviceState(d);
  }
  gfx::HResult ShowLoadingScreen(gfx::Device* d) override {
    calls.push_back("ShowLoadingScreen");
    const gfx::HResult hr = ScreenSaverApp::ShowLoadingScreen(d);
    if (whileLoading) whileLoading(*this);
    return hr;
  }
  gfx::HResult LoadSceneData(gfx::Device*) override { calls.push_back("LoadSceneData"); return 0; }
  gfx::HResult PostLoad(gfx::Device*) override { calls.push_back("PostLoad"); return 0; }
  gfx::HResult UpdateFrame(gfx::Device* d, float ms) override {
    calls.push_back("UpdateFrame");
    elapsed.push_back(ms);
    return ScreenSaverApp::UpdateFrame(d, ms);
  }
  gfx::HResult RenderFrame(gfx::Device* d) override {
    calls.push_back("RenderFrame");
    return ScreenSaverApp::RenderFrame(d);
  }
  gfx::HResult ShutdownScene() override {
    calls.push_back("ShutdownScene");
    // The device is still there, with the ramp the shutdown left on it.
    if (device != nullptr) device->GetGammaRamp(&rampAtShutdownScene);
    return 0;
  }

  bool wantLog = false;
  // Runs once the loading screen is up, before the rest is loaded (input arriving during loading).
  std::function<void(RecordingApp&)> whileLoading;
  std::vector<std::string> calls;
  std::vector<float> elapsed;
  gfx::GammaRamp rampAtShutdownScene;
};

class OneDisplay final : public platform::DisplaySource {
 public:
  OneDisplay(uint32_t w, uint32_t h) : w_(w), h_(h) {}
  bool Device(int index, platform::DisplayDevice* d) override {
    if (index != 0) return false;
    *d = {};
    d->flags = platform::DisplayFlags::AttachedToDesktop | platform::DisplayFlags::PrimaryDevice;
    d->width = w_;
    d->height = h_;
    return true;
  }

 private:
  uint32_t w_, h_;
};

inline gfx::DisplayMode Mode(uint32_t w, uint32_t h, gfx::Format f = gfx::Format::X8R8G8B8, uint32_t rate = 60) {
  return gfx::DisplayMode{w, h, rate, f};
}

// A factory over adapters given by the test.
inline app::DeviceEnumeration::Factory Scripted(std::vector<gfx::AdapterDescription> adapters) {
  return [adapters](uint32_t version) {
    return gfx::CreateDirect3D(version, std::make_unique<gfx::AdapterList>(adapters));
  };
}

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/glenmoor-app-XXXXXX";
    path = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
  }
  ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string Read(const std::string& name) const {
    std::ifstream in(path + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string path;
};

}  // namespace apptest
