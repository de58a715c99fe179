/*
 * Drives the window system without a display and checks what reaches a window, and in which order.
 * Messages that are sent go straight to Record and land in log_; posted ones, timer ticks and
 * quits are taken from the queue by a peek, a get or Drain. Nothing here dispatches a queued
 * message, so the two routes can be checked apart. Time moves only through clock_.Advance, while
 * termination requests and signals concern the whole process and show up at the next peek.
 */
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <csignal>

#include <vector>

namespace {

using platform::Message;
using platform::WindowHandle;
namespace wm = platform::wm;

struct Seen {
  WindowHandle window;
  uint32_t message;
  uintptr_t wParam;
};
// A window procedure is a plain function without access to the fixture, so it finds the current
// test's log here. It is null between tests, and Record then notes nothing.
std::vector<Seen>* seen = nullptr;

// Does not call DefWindowProc, so a close request is noted but destroys nothing.
intptr_t Record(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t) {
  if (seen != nullptr) seen->push_back({window, message, wParam});
  return 7;
}

// Windows as records only, on a clock that moves when told.
class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = &log_;
    ASSERT_TRUE(windows_.Initialize(false));
    windows_.RegisterClass("Test", Record);
  }
  void TearDown() override { seen = nullptr; }
  WindowHandle Make(WindowHandle owner = 0) {
    platform::CreateParams p;
    p.className = "Test";
    p.style = platform::ws::Popup | platform::ws::Visible;
    p.rect = {0, 0, 100, 50};
    p.owner = owner;
    return windows_.CreateWindow(p);
  }
  // Empties the queue, including the first paint of a new window. Tests call it after Make so that
  // this paint is not mistaken for what they look for.
  std::vector<uint32_t> Drain() {
    std::vector<uint32_t> out;
    Message m;
    while (windows_.PeekMessage(&m)) out.push_back(m.message);
    return out;
  }

  std::vector<Seen> log_;
  platform::SteppedClock clock_{1000};
  // Takes the clock when it is constructed, so clock_ has to be declared before it.
  platform::WindowSystem windows_{clock_};
};

TEST_F(Messages, CreationSendsCreateAndPostedMessagesKeepTheirOrder) {
  const WindowHandle w = Make();
  ASSERT_NE(w, 0u);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].message, wm::Create);
  platform::Rect r;
  ASSERT_TRUE(windows_.GetClientRect(w, &r));
  EXPECT_EQ(r.Width(), 100);
  windows_.PostMessage(w, wm::User, 1, 0);
  windows_.PostMessage(w, wm::KeyDown, 2, 0);
  // The first paint of a visible window comes after what was posted.
  EXPECT_EQ(Drain(), (std::vector<uint32_t>{wm::User, wm::KeyDown, wm::Paint}));
  EXPECT_FALSE(windows_.PostMessage(w + 5, wm::User, 0, 0));
}

TEST_F(Messages, TimersTickOnTheirPeriodOnTheLow16Bits) {
  const WindowHandle w = Make();
  Drain();
  ASSERT_TRUE(windows_.SetTimer(w, 7, 1000));
  // 999 ms is one short of the period; the next step completes it.
  clock_.Advance(999);
  EXPECT_TRUE(Drain().empty());
  clock_.Advance(1);
  Message m;
  ASSERT_TRUE(windows_.PeekMessage(&m));
  EXPECT_EQ(m.message, wm::Timer);
  EXPECT_EQ(m.wParam & 0xFFFF, 7u);
  EXPECT_FALSE(windows_.PeekMessage(&m));  // one tick per period, not one per peek
  clock_.Advance(1000);
  EXPECT_EQ(Drain(), std::vector<uint32_t>{wm::Timer});
  EXPECT_TRUE(windows_.KillTimer(w, 7));
  clock_.Advance(5000);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(Messages, GetMessageTakesOnlyTheFilteredWindowAndQuitEndsIt) {
  const WindowHandle a = Make();
  const WindowHandle b = Make();
  Drain();
  windows_.PostMessage(b, wm::User, 0, 0);
  // The message for b was posted first, so the get for a has to pass over it and leave it queued.
  windows_.PostMessage(a, wm::KeyDown, 0, 0);
  Message m;
  ASSERT_EQ(windows_.GetMessage(&m, a), 1);
  EXPECT_EQ(m.window, a);
  EXPECT_EQ(m.message, wm::KeyDown);
  windows_.PostQuitMessage(0);
  // A quit belongs to no window and gets past the filter; the 0 is what ends a message loop.
  EXPECT_EQ(windows_.GetMessage(&m, a), 0);
  EXPECT_EQ(m.message, wm::Quit);
  ASSERT_TRUE(windows_.PeekMessage(&m));
  EXPECT_EQ(m.window, b);  // still waiting for whoever takes any window
}

TEST_F(Messages, DestroyingAnOwnerDestroysItsOwnedWindowsFirst) {
  const WindowHandle owner = Make();
  const WindowHandle owned = Make(owner);
  windows_.SetTimer(owned, 1, 10);
  windows_.PostMessage(owned, wm::User, 0, 0);
  // Drops the two create messages, leaving just the destructions to count.
  log_.clear();
  ASSERT_TRUE(windows_.DestroyWindow(owner));
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_[0].window, owned);
  EXPECT_EQ(log_[0].message, wm::Destroy);
  EXPECT_EQ(log_[1].window, owner);
  EXPECT_FALSE(windows_.IsWindow(owned));
  clock_.Advance(100);
  EXPECT_TRUE(Drain().empty());  // its messages and timers went with it
}

TEST_F(Messages, CloseCommandAndTerminationReachTheWindow) {
  const WindowHandle w = Make();
  Drain();
  log_.clear();
  // The default procedure turns the close command into a close request and a close into destruction.
  windows_.DefWindowProc(w, wm::SysCommand, platform::sc::Close, 0);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].message, wm::Close);
  // Record left the close request unanswered, so the window still exists and has to be destroyed
  // here.
  windows_.DestroyWindow(w);
  const WindowHandle next = Make();
  Drain();
  platform::WindowSystem::RequestTermination();
  Message m;
  ASSERT_TRUE(windows_.PeekMessage(&m));
  EXPECT_EQ(m.window, next);
  EXPECT_EQ(m.message, wm::SysCommand);
  EXPECT_EQ(m.wParam, platform::sc::Close);
  windows_.DestroyWindow(next);
  platform::WindowSystem::RequestTermination();
  ASSERT_TRUE(windows_.PeekMessage(&m));  // with no window left, a quit
  EXPECT_EQ(m.message, wm::Quit);
}

TEST_F(Messages, HangUpEndsTheSaverAsTerminationDoesAndQuitIsLeftAlone) {
  const WindowHandle w = Make();
  Drain();
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction now {};
    // With a null new action this only reads the handler in place.
    sigaction(signal, nullptr, &now);
    // Raised without a handler, the signal would end this test's process.
    ASSERT_NE(now.sa_handler, SIG_DFL) << "signal " << signal;
    ASSERT_NE(now.sa_handler, SIG_IGN) << "signal " << signal;
    // The handler has run by the time raise returns, so the very next peek must deliver the close
    // command.
    raise(signal);
    Message m;
    ASSERT_TRUE(windows_.PeekMessage(&m)) << "signal " << signal;
    EXPECT_EQ(m.window, w);
    EXPECT_EQ(m.message, wm::SysCommand);
    EXPECT_EQ(m.wParam, platform::sc::Close);
  }
  struct sigaction quit {};
  sigaction(SIGQUIT, nullptr, &quit);
  EXPECT_EQ(quit.sa_handler, SIG_DFL);
}

}  // namespace
