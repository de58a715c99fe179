/*
 * Looks up every entry point by name into a local table, going on after a miss, and overwrites the
 * caller's table only once the outcome is known.
 */
#include "sound/AudioLibrary.h"

namespace sound {

bool BindAudioLibrary(AudioLibrary* table, const std::function<void*(const char* name)>& lookup) {
  AudioLibrary bound;
  bool complete = true;
#define GLENMOOR_AUDIO_BIND(name)                                      \
  bound.name = reinterpret_cast<decltype(bound.name)>(lookup(#name)); \
  complete = complete && bound.name != nullptr;
  GLENMOOR_AUDIO_ENTRY_POINTS(GLENMOOR_AUDIO_BIND)
#undef GLENMOOR_AUDIO_BIND
  bound.bound = complete;
  *table = complete ? bound : AudioLibrary{};
  return complete;
}

}  // namespace sound
