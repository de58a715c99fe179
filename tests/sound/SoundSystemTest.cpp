// SoundSystem against a table of fake entry points that writes down every call.
#include "sound/SoundSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the fake library answers, and what it was asked. One at a time (the entry points are plain
// functions, so they reach it through this pointer).
struct FakeAudio {
  // With 0, Start goes on to ask for errorCode, which decides whether sound stays enabled.
  int initResult = 1;
  int errorCode = 0;
  // What GetVolume answers; the system keeps it in savedVolume and hands it back in Terminate.
  int volume = 42;
  uint32_t active = 0;  // what ChannelIsActive answers
  // Samples and streams draw from the same counter, and a failed load does not use up a number.
  uint32_t nextHandle = 100;
  // One text per call, the name followed by its arguments, in the order made.
  std::vector<std::string> calls;
};
// Valid only while a SoundSystemCalls fixture lives: its constructor sets it and its destructor
// clears it.
FakeAudio* fake = nullptr;

void Call(const std::string& text) { fake->calls.push_back(text); }
std::string S(uint32_t v) { return std::to_string(v); }

int Init(int device, uint32_t freq, uint32_t flags, void* window, const void* cls) {
  // The window is cut to 32 bits and printed in decimal, so 0x1234 reads 4660.
  Call("Init " + std::to_string(device) + " " + S(freq) + " " + S(flags) + " " + S(uint32_t(uintptr_t(window))) +
       (cls == nullptr ? " null" : " class"));
  return fake->initResult;
}
int ErrorGetCode() { Call("ErrorGetCode"); return fake->errorCode; }
int Start() { Call("Start"); return 1; }
int GetVolume() { Call("GetVolume"); return fake->volume; }
int SetVolume(uint32_t v) { Call("SetVolume " + S(v)); return 1; }
int Set3DFactors(float d, float r, float p) {
  Call("Set3DFactors " + std::to_string(int(d)) + " " + std::to_string(int(r)) + " " + std::to_string(int(p)));
  return 1;
}
void Apply3D() { Call("Apply3D"); }
int SetConfig(uint32_t option, uint32_t value) { Call("SetConfig " + S(option) + " " + S(value)); return 1; }
// Loads of a length of 13 bytes fail, as a damaged sound would.
GlenmoorAudioHandle SampleLoad(int mem, const void*, uint64_t offset, uint32_t length, uint32_t max, uint32_t flags) {
  // The data pointer is left out of the text because its address is not fixed from run to run.
  Call("SampleLoad " + std::to_string(mem) + " " + S(uint32_t(offset)) + " " + S(length) + " " + S(max) + " " + S(flags));
  return length == 13 ? 0 : fake->nextHandle++;
}
GlenmoorAudioHandle StreamCreateFile(int mem, const void*, uint64_t offset, uint64_t length, uint32_t flags) {
  Call("StreamCreateFile " + std::to_string(mem) + " " + S(uint32_t(offset)) + " " + S(uint32_t(length)) + " " + S(flags));
  return length == 13 ? 0 : fake->nextHandle++;
}
GlenmoorAudioHandle SampleGetChannel(GlenmoorAudioHandle s, int onlyNew) {
  Call("SampleGetChannel " + S(s) + " " + std::to_string(onlyNew));
  // The channel number is derived from the sample's, so 1100 in a log can only have come from
  // sample 100.
  return s + 1000;
}
uint32_t ChannelIsActive(GlenmoorAudioHandle c) { Call("ChannelIsActive " + S(c)); return fake->active; }
int ChannelPlay(GlenmoorAudioHandle c, int restart) { Call("ChannelPlay " + S(c) + " " + std::to_string(restart)); return 1; }
int ChannelSetFlags(GlenmoorAudioHandle c, uint32_t f) { Call("ChannelSetFlags " + S(c) + " " + S(f)); return 1; }
int ChannelSetAttributes(GlenmoorAudioHandle c, int freq, int vol, int pan) {
  Call("ChannelSetAttributes " + S(c) + " " + std::to_string(freq) + " " + std::to_string(vol) + " " + std::to_string(pan));
  return 1;
}
int SampleStop(GlenmoorAudioHandle s) { Call("SampleStop " + S(s)); return 1; }
int SampleFree(GlenmoorAudioHandle s) { Call("SampleFree " + S(s)); return 1; }
int StreamFree(GlenmoorAudioHandle s) { Call("StreamFree " + S(s)); return 1; }
int Stop() { Call("Stop"); return 1; }
int Free() { Call("Free"); return 1; }

class FakeLoader : public sound::AudioLibraryLoader {
 public:
  bool present = true;
  int loads = 0, unloads = 0;
  bool Load(sound::AudioLibrary* t) override {
    ++loads;
    *t = {};
    if (!present) return false;
    *t = sound::AudioLibrary{Init, ErrorGetCode, Start, GetVolume, SetVolume, Set3DFactors, Apply3D, SetConfig,
                             SampleLoad, StreamCreateFile, SampleGetChannel, ChannelIsActive, ChannelPlay,
                             ChannelSetFlags, ChannelSetAttributes, SampleStop, SampleFree, StreamFree, Stop, Free,
                             true};
    // The initialiser above goes by position, so its names must follow the order of the table's
    // members. Several share a signature, such as Start, GetVolume, Stop and Free, so swapping two
    // of them would still compile.
    return true;
  }
  void Unload() override { ++unloads; }
};

class SoundSystemCalls : public ::testing::Test {
 protected:
  SoundSystemCalls() {
    fake = &audio;
    system.loader = &loader;
    // The line arrives as a view, so its text is copied into reports to outlast the call.
    system.report = [this](std::string_view line) { reports.emplace_back(line); };
  }
  // This body runs before the members are destroyed, so system goes when fake is already null; its
  // destructor must not call an entry point.
  ~SoundSystemCalls() override { fake = nullptr; }
  // The calls since the last look.
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    // The swap empties the log, so each expectation covers only the calls made since the previous
    // one.
    calls.swap(audio.calls);
    return calls;
  }

  // audio and loader are declared before system, which points to the loader, so they are destroyed
  // after it.
  FakeAudio audio;
  FakeLoader loader;
  sound::SoundSystem system;
  std::vector<std::string> reports;
  // The fakes never read these bytes; the length passed along decides the outcome, 64 loading and
  // 13 failing.
  const uint8_t bytes[64] = {};
};

using List = std::vector<std::string>;

TEST_F(SoundSystemCalls, StartInitialisesStartsAndSetsTheMasterVolume) {
  system.masterVolume = 70;
  system.Start(0x1234);
  // GetVolume has to come before SetVolume: the 42 it reads is the volume from before the system
  // put in its own 70.
  EXPECT_EQ(Calls(), (List{"Init 1 44100 4 4660 null", "Start", "GetVolume", "SetVolume 70", "Set3DFactors -1 1 -1",
                            "Apply3D"}));
  EXPECT_EQ(system.enabled, 1);
  EXPECT_EQ(system.savedVolume, 42);
  EXPECT_TRUE(reports.empty());
  system.SetStreamVolume(100);
  system.SetSampleVolume(90);
  EXPECT_EQ(Calls(), (List{"SetConfig 5 100", "SetConfig 4 90"}));
  EXPECT_EQ(system.sampleVolume, 90);
}

TEST_F(SoundSystemCalls, InitFailingForWantOf3dStillPlays) {
  audio.initResult = 0;
  audio.errorCode = 21;
  system.Start(0);
  // After a failed Init the Start, GetVolume and SetVolume calls are left out, but the two 3D
  // calls are still made. Error 21 leaves the system enabled.
  EXPECT_EQ(Calls(), (List{"Init 1 44100 4 0 null", "ErrorGetCode", "Set3DFactors -1 1 -1", "Apply3D"}));
  EXPECT_EQ(system.enabled, 1);
  EXPECT_TRUE(reports.empty());
  // Never read, so what Terminate gives back is the library's gain at start.
  system.Terminate();
  EXPECT_EQ(Calls(), (List{"SetVolume 100", "Stop", "Free"}));
  EXPECT_EQ(loader.unloads, 1);
}

TEST_F(SoundSystemCalls, InitFailingOtherwiseDisablesButLoadsStillAsk) {
  audio.initResult = 0;
  // Unlike 21 in the test above, this code turns the sound off and produces a report.
  audio.errorCode = 3;
  system.Start(0);
  EXPECT_EQ(Calls(), (List{"Init 1 44100 4 0 null", "ErrorGetCode", "Set3DFactors -1 1 -1", "Apply3D"}));
  EXPECT_EQ(system.enabled, 0);
  ASSERT_EQ(reports.size(), 1u) << "one line, no box";
  system.SetMasterVolume(50);
  // A disabled system ignores the request: the field keeps 100, and no SetVolume shows up in the
  // log checked below.
  EXPECT_EQ(system.masterVolume, 100);
  // Loading depends on the library being bound, not on enabled, so SampleLoad is still called. The
  // failed sound takes index 0 all the same, with loaded false, so the indices of later sounds do
  // not shift.
  EXPECT_EQ(system.LoadSampleFromMemory(bytes, 13, 0), 0);
  EXPECT_EQ(Calls(), (List{"SampleLoad 1 0 13 1 0"}));
  EXPECT_FALSE(sound::SoundSystem::Samples()[0].loaded);
  // Nothing to shut down, but the library and its file go all the same.
  system.Terminate();
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(loader.unloads, 1);
}

TEST_F(SoundSystemCalls, AMissingLibraryIsNeverCalled) {
  loader.present = false;
  system.Start(0);
  EXPECT_EQ(system.enabled, 0);
  ASSERT_EQ(reports.size(), 1u);
  // Without a table each load still hands out an index, and samples and streams count separately,
  // so both get 0.
  EXPECT_EQ(system.LoadSampleFromMemory(bytes, 64, 0), 0);
  EXPECT_EQ(system.LoadStreamFromMemory(bytes, 64, 0), 0);
  system.PlaySample(0, true);
  system.SetSampleAttributes(0, -1, 80, 10);
  system.PlayStream(0, true);
  system.SetStreamVolume(100);
  system.Terminate();
  EXPECT_TRUE(Calls().empty());
  // Load was tried but gave nothing, so there is nothing to unload.
  EXPECT_EQ(loader.unloads, 0);
}

TEST_F(SoundSystemCalls, PlaySampleSkipsWhatIsPlayingOrMissing) {
  system.Start(0);
  // Throws away the calls made by Start, so the lists below hold only what the test itself causes.
  Calls();
  EXPECT_EQ(system.LoadSampleFromMemory(bytes, 64, 0), 0);  // handle 100
  EXPECT_EQ(system.LoadSampleFromMemory(bytes, 13, 0), 1);  // fails to load
  Calls();
  // One index below the list, one whose load failed, and one past the end.
  for (int index : {-1, 1, 2}) system.PlaySample(index, false);
  system.SetSampleAttributes(1, -1, 80, 10);
  EXPECT_TRUE(Calls().empty()) << "indices outside the list or not loaded reach nothing";
  system.PlaySample(0, true);
  // The channel is still 0 because none has been fetched yet. SampleGetChannel then turns 100 into
  // 1100, which is stored for later calls. Looping is passed as flag 4, and as 0 in the last play
  // below.
  EXPECT_EQ(Calls(), (List{"ChannelIsActive 0", "SampleGetChannel 100 0", "ChannelPlay 1100 1", "ChannelSetFlags 1100 4"}));
  EXPECT_EQ(sound::SoundSystem::Samples()[0].channel, 1100u);
  // Still sounding: not started again, but it takes the new volume and pan.
  audio.active = 1;
  system.PlaySample(0, false);
  system.SetSampleAttributes(0, -1, 77, -30);
  // PlaySample stops after the question, since the channel is active. The attributes go to the
  // stored channel, with the frequency of -1 handed on as given.
  EXPECT_EQ(Calls(), (List{"ChannelIsActive 1100", "ChannelSetAttributes 1100 -1 77 -30"}));
  audio.active = 0;
  system.PlaySample(0, false);
  // Once the sound has ended, the old channel is asked about first and a channel is then fetched
  // again, not reused.
  EXPECT_EQ(Calls(), (List{"ChannelIsActive 1100", "SampleGetChannel 100 0", "ChannelPlay 1100 1", "ChannelSetFlags 1100 0"}));
}

TEST_F(SoundSystemCalls, StreamsLoadAndPlay) {
  system.Start(0);
  Calls();
  EXPECT_EQ(system.LoadStreamFromMemory(bytes, 64, 0), 0);
  EXPECT_EQ(system.LoadStreamFromMemory(bytes, 13, 0), 1);
  // The failed load again keeps its place in the list, which is why index 1 exists below but
  // reaches nothing.
  EXPECT_EQ(Calls(), (List{"StreamCreateFile 1 0 64 0", "StreamCreateFile 1 0 13 0"}));
  system.PlayStream(1, true);
  system.PlayStream(-1, true);
  EXPECT_TRUE(Calls().empty());
  system.PlayStream(0, true);
  // A stream's handle is played directly: no channel is fetched, and unlike a sample it is not
  // first asked whether it is already playing.
  EXPECT_EQ(Calls(), (List{"ChannelPlay 100 1", "ChannelSetFlags 100 4"}));
}

TEST_F(SoundSystemCalls, TerminateRestoresReleasesAndUnloadsOnce) {
  system.masterVolume = 70;
  system.Start(0);
  system.LoadSampleFromMemory(bytes, 64, 0);  // 100
  system.LoadSampleFromMemory(bytes, 64, 0);  // 101
  system.LoadStreamFromMemory(bytes, 64, 0);  // 102
  Calls();
  system.Terminate();
  // The order matters: the volume goes back while the device is still open, each sample is stopped
  // before it is freed, and the device is stopped and freed only after the handles that belong to
  // it.
  EXPECT_EQ(Calls(), (List{"SetVolume 42", "SampleStop 100", "SampleFree 100", "SampleStop 101", "SampleFree 101",
                            "StreamFree 102", "Stop", "Free"}));
  EXPECT_EQ(system.enabled, 0);
  EXPECT_EQ(loader.unloads, 1);
  // A second call must find nothing left to release, so handles are not freed twice and the
  // library is not unloaded again.
  system.Terminate();
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(loader.unloads, 1);
}

TEST_F(SoundSystemCalls, ANewSystemEmptiesTheLists) {
  system.Start(0);
  system.LoadSampleFromMemory(bytes, 64, 0);
  system.LoadStreamFromMemory(bytes, 64, 0);
  EXPECT_EQ(sound::SoundSystem::Samples().size(), 1u);
  // The two lists are static and shared by all systems, and constructing one clears them. That is
  // why each test here can count its indices from 0, and why a second system must not be made
  // while the first one's sounds are in use.
  sound::SoundSystem other;
  EXPECT_TRUE(sound::SoundSystem::Samples().empty());
  EXPECT_TRUE(sound::SoundSystem::Streams().empty());
}

}  // namespace
