// AudioLibrary: the table of the audio library's entry points, bound by name once the library is
// loaded; only SoundSystem calls through it.
//
// A table is bound as a whole or not at all: when any name is missing every entry stays empty, so a
// caller checks `bound` once instead of each pointer. Tests fill a table with their own functions.
#pragma once

#include <functional>

#include "audio/AudioApi.h"

namespace sound {

// Every entry point, once: name and type, in the order of the library's table.
#define GLENMOOR_AUDIO_ENTRY_POINTS(X) \
  X(BASS_Init)                         \
  X(BASS_ErrorGetCode)                 \
  X(BASS_Start)                        \
  X(BASS_GetVolume)                    \
  X(BASS_SetVolume)                    \
  X(BASS_Set3DFactors)                 \
  X(BASS_Apply3D)                      \
  X(BASS_SetConfig)                    \
  X(BASS_SampleLoad)                   \
  X(BASS_StreamCreateFile)             \
  X(BASS_SampleGetChannel)             \
  X(BASS_ChannelIsActive)              \
  X(BASS_ChannelPlay)                  \
  X(BASS_ChannelSetFlags)              \
  X(BASS_ChannelSetAttributes)         \
  X(BASS_SampleStop)                   \
  X(BASS_SampleFree)                   \
  X(BASS_StreamFree)                   \
  X(BASS_Stop)                         \
  X(BASS_Free)

struct AudioLibrary {
#define GLENMOOR_AUDIO_FIELD(name) decltype(&::name) name = nullptr;
  GLENMOOR_AUDIO_ENTRY_POINTS(GLENMOOR_AUDIO_FIELD)
#undef GLENMOOR_AUDIO_FIELD
  bool bound = false;
};

// Binds every entry point through lookup (a loaded library's symbol lookup); false, with the table
// left empty, when one is missing.
bool BindAudioLibrary(AudioLibrary* table, const std::function<void*(const char* name)>& lookup);

}  // namespace sound
