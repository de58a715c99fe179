/*
 * Sends window messages to the saver and checks which of them end it in each run mode. Most go
 * straight into HandleMessage through Send; the preview timer's go through the window system's
 * queue, driven by a clock that moves only when a test advances it. An orderly end shows as the
 * ShutdownScene hook in the app's call list together with quitRequested. Both persist in the
 * fixture, so a test that tries several messages has to reset them in between.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/AppFixture.h"

namespace {

using app::RunMode;
namespace wm = platform::wm;

// A saver in a given mode with one window (records only), on a clock that moves when told.
class SaverMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    windows_.Initialize(false);
    app_.windows = &windows_;
    app_.clock = &clock_;
    // The class must be registered before a window of it can be made; dispatched messages reach
    // the saver through this procedure.
    windows_.RegisterClass(app::kSaverClassName, app::ScreenSaverApp::SaverWindowProc);
    platform::CreateParams p;
    p.className = app::kSaverClassName;
    p.style = platform::ws::Popup;
    window_ = windows_.CreateWindow(p);
    app_.mainWindow = window_;
  }
  // Looks for the hook anywhere in the list, so an earlier shutdown still counts until calls is
  // cleared.
  bool ShutDownRan() const {
    return std::find(app_.calls.begin(), app_.calls.end(), "ShutdownScene") != app_.calls.end();
  }
  intptr_t Send(uint32_t message, uintptr_t wParam = 0) { return app_.HandleMessage(window_, message, wParam, 0); }

  apptest::RecordingBoxes boxes_;
  // Declared before windows_, which is built on it: the preview timer comes due by this clock.
  platform::SteppedClock clock_{5000};
  platform::WindowSystem windows_{clock_};
  apptest::RecordingApp app_{boxes_};
  platform::WindowHandle window_ = 0;
};

TEST_F(SaverMessages, WhatEndsTheSaverInEachMode) {
  struct Case {
    RunMode mode;
    uint32_t message;
    uintptr_t wParam;
    bool ends;
  };
  const Case cases[] = {
      {RunMode::Full, wm::KeyDown, 'A', true},
      {RunMode::Full, wm::LButtonDown, 0, true},
      {RunMode::Full, wm::RButtonDown, 0, true},
      {RunMode::Full, wm::MButtonDown, 0, true},
      {RunMode::Full, wm::ActivateApp, 0, true},
      {RunMode::Full, wm::ActivateApp, 1, false},
      {RunMode::Full, wm::SysCommand, platform::sc::ScreenSave, true},
      {RunMode::Full, wm::SysCommand, platform::sc::Close, true},
      {RunMode::Full, wm::SysCommand, platform::sc::NextWindow, true},
      {RunMode::Full, wm::SysCommand, platform::sc::PrevWindow, true},
      {RunMode::Full, wm::SysCommand, 0xF020, false},
      {RunMode::Full, wm::PowerBroadcast, platform::kPbtApmSuspend, true},
      {RunMode::Full, wm::PowerBroadcast, 0x0007, false},
      {RunMode::Test, wm::KeyDown, 'A', false},
      {RunMode::Test, wm::LButtonDown, 0, false},
      {RunMode::Test, wm::ActivateApp, 0, false},
      {RunMode::Test, wm::PowerBroadcast, platform::kPbtApmSuspend, true},
      {RunMode::Preview, wm::KeyDown, 'A', false},
      {RunMode::Preview, wm::LButtonDown, 0, false},
      {RunMode::Preview, wm::ActivateApp, 0, false},
      {RunMode::Preview, wm::PowerBroadcast, platform::kPbtApmSuspend, false},
  };
  for (const Case& c : cases) {
    app_.calls.clear();
    app_.quitRequested = false;
    app_.runMode = c.mode;
    const intptr_t result = Send(c.message, c.wParam);
    EXPECT_EQ(ShutDownRan(), c.ends) << int(c.mode) << " " << c.message << " " << c.wParam;
    EXPECT_EQ(app_.quitRequested, c.ends) << int(c.mode) << " " << c.message;
    // The return value is checked only for messages that end the saver; for the others the table
    // makes no promise.
    if (c.ends) {
      EXPECT_EQ(result, 1);
    }
  }
}

TEST_F(SaverMessages, CloseAndDestroyEndTheLoopWithoutShutDown) {
  // Unlike the messages in the table above, these two only set quitRequested; the scene's shutdown
  // hook must not run from here.
  for (uint32_t message : {wm::Close, wm::Destroy}) {
    app_.runMode = RunMode::Test;
    app_.quitRequested = false;
    EXPECT_EQ(Send(message), 1);
    EXPECT_TRUE(app_.quitRequested);
    EXPECT_FALSE(ShutDownRan());
    EXPECT_TRUE(windows_.IsWindow(window_));  // a close does not destroy the window
  }
  app_.runMode = RunMode::Full;
  EXPECT_EQ(Send(wm::SetCursor), 1);
}

TEST_F(SaverMessages, ThirtyMouseMovesAreToleratedAndTheThirtyFirstEnds) {
  for (const RunMode mode : {RunMode::Full, RunMode::Test}) {
    app_.runMode = mode;
    app_.calls.clear();
    // The allowance is filled by hand for each mode. Thirty moves use it up, and the next one
    // finds nothing left and ends the saver.
    app_.mouseMovesLeft = 30;
    app_.settings.ExitOnMouseMove = 1;
    for (int i = 0; i < 30; ++i) Send(wm::MouseMove);
    EXPECT_FALSE(ShutDownRan()) << int(mode);
    EXPECT_EQ(Send(wm::MouseMove), 1);
    EXPECT_TRUE(ShutDownRan()) << int(mode);
  }
  app_.calls.clear();
  app_.runMode = RunMode::Full;
  app_.settings.ExitOnMouseMove = 0;
  app_.mouseMovesLeft = 30;
  for (int i = 0; i < 100; ++i) Send(wm::MouseMove);
  EXPECT_FALSE(ShutDownRan());
  app_.settings.ExitOnMouseMove = 1;
  // The setting is on again, so it is the preview mode alone that makes the saver ignore a hundred
  // moves.
  app_.runMode = RunMode::Preview;
  for (int i = 0; i < 100; ++i) Send(wm::MouseMove);
  EXPECT_FALSE(ShutDownRan());
}

TEST_F(SaverMessages, UserMessageStartsThePreviewTimerWhoseFirstTickEndsTheWait) {
  app_.runMode = RunMode::Preview;
  app_.previewWaiting = 1;
  Send(wm::User);
  platform::Message m;
  while (windows_.PeekMessage(&m)) windows_.DispatchMessage(m);
  // The queue was emptied above, so a message seen from here on is the timer's. It is due at 500
  // ms: nothing at 499, the tick one millisecond later.
  clock_.Advance(499);
  EXPECT_FALSE(windows_.PeekMessage(&m));
  clock_.Advance(1);
  ASSERT_TRUE(windows_.PeekMessage(&m));
  EXPECT_EQ(m.message, wm::Timer);
  windows_.DispatchMessage(m);
  EXPECT_EQ(app_.previewWaiting, 0);
  clock_.Advance(5000);
  EXPECT_FALSE(windows_.PeekMessage(&m));  // the timer killed itself
}

TEST_F(SaverMessages, TheSecondTimerTurnsFramesIntoFramesPerSecond) {
  app_.runMode = RunMode::Full;
  app_.frameCounter = 42;
  Send(wm::Timer, 0x10000 | app::kFrameRateTimer);  // only the low 16 bits name the timer
  EXPECT_EQ(app_.framesPerSecond, 42);
  EXPECT_EQ(app_.frameCounter, 0);
}

// The password family of the older desktop system, faked: the check is asked in Full mode only.
int refusals = 0;
// Answers 0, a refusal, and counts the call, so a test can tell a password that was refused from
// one that was never asked for.
int Refuse(platform::WindowHandle) {
  ++refusals;
  return 0;
}
class FakeFamily final : public app::PasswordServices {
 public:
  bool IsWin9x() override { return true; }
  bool ReadUsePassword(uint32_t* v) override {
    *v = 1;
    return true;
  }
  bool LoadVerifyLibrary() override { return true; }
  app::VerifyPasswordFn VerifyEntryPoint() override { return Refuse; }
  void FreeVerifyLibrary() override {}
  bool ChangePassword(uintptr_t) override { return true; }
};

TEST_F(SaverMessages, ARefusedPasswordKeepsTheSaverAndAsksAgainOnTheNextMove) {
  FakeFamily family;
  app_.passwords = &family;
  app_.runMode = RunMode::Full;
  // Set by hand because the test does not go through the saver's startup. FakeFamily gives
  // matching answers if the app asks it instead.
  app_.isWin9x = 1;
  app_.verifyPassword = Refuse;
  app_.settings.ExitOnMouseMove = 1;
  refusals = 0;
  app_.presentParity = 0;
  // Moves the clock from 5000 to 65000, so the check on lastFrameTime below passes only if the
  // refusal sets it to the current time.
  clock_.Advance(60000);
  EXPECT_EQ(Send(wm::KeyDown), 0);
  EXPECT_EQ(refusals, 1);
  EXPECT_FALSE(ShutDownRan());
  EXPECT_EQ(app_.mouseMovesLeft, 0);
  EXPECT_EQ(app_.presentParity, 1);
  EXPECT_EQ(app_.lastFrameTime, clock_.TimeGetTime());
  // The refusal left no mouse moves, so this single move is enough to ask again, where a full
  // allowance would have taken thirty-one.
  Send(wm::MouseMove);
  EXPECT_EQ(refusals, 2);
  // While a password is asked for, suspending does not end the saver.
  Send(wm::PowerBroadcast, platform::kPbtApmSuspend);
  EXPECT_FALSE(ShutDownRan());
  // The test window never asks.
  app_.runMode = RunMode::Test;
  // In Test mode the close is granted with 1 and the count stays at 2, although the refusing check
  // is still installed.
  EXPECT_EQ(app_.RequestClose(), 1);
  EXPECT_EQ(refusals, 2);
}

}  // namespace
