// AudioApi: the C entry points of the audio library (libglenmoor-audio.so), their flags, options and
// error codes. The program never links against the library: it loads the image at run time and binds
// these names one by one, so this header is the whole contract between the two.
//
// Handles are 32-bit numbers, 0 meaning failure (then BASS_ErrorGetCode says why). A sample is decoded
// PCM with its own playback channels; a channel is one playback of a sample; a stream is decoded while
// it plays and is its own channel. Volumes run 0..100, pans -100 (left) .. 100 (right).
//
// Threads: every entry point is called from one thread of the program. The library mixes on SDL's audio
// thread and decodes streams on a thread of its own; neither ever waits for the caller.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// BASS_Init's device: 1 is the system's default output; 0 runs the library without any output (nothing
// is mixed or heard, every other entry point works).
#define GLENMOOR_AUDIO_DEFAULT_DEVICE 1
#define GLENMOOR_AUDIO_NO_DEVICE 0
#define GLENMOOR_AUDIO_RATE 44100

#define BASS_DEVICE_3D 4u
#define BASS_SAMPLE_LOOP 4u

// BASS_SetConfig options: the global volume of every stream, of every sample (0..100).
#define GLENMOOR_AUDIO_CONFIG_SAMPLE_VOLUME 4u
#define GLENMOOR_AUDIO_CONFIG_STREAM_VOLUME 5u

// Error codes of BASS_ErrorGetCode. Only BASS_ERROR_NO3D has a meaning fixed outside this library.
#define GLENMOOR_AUDIO_OK 0
#define GLENMOOR_AUDIO_ERROR_MEMORY 1
#define GLENMOOR_AUDIO_ERROR_DATA 2        // not Ogg Vorbis, damaged, or empty
#define GLENMOOR_AUDIO_ERROR_DRIVER 3      // no output device could be opened
#define GLENMOOR_AUDIO_ERROR_HANDLE 5      // a handle that is not (or no longer) valid
#define GLENMOOR_AUDIO_ERROR_FORMAT 6      // decodable, but not 44100 Hz mono or stereo
#define GLENMOOR_AUDIO_ERROR_INIT 8        // BASS_Init has not succeeded
#define GLENMOOR_AUDIO_ERROR_ALREADY 14    // BASS_Init called twice
#define GLENMOOR_AUDIO_ERROR_NO_CHANNEL 18 // every playback channel of a sample is busy
#define GLENMOOR_AUDIO_ERROR_PARAMETER 20  // an option, device or rate this library does not offer
#define BASS_ERROR_NO3D 21
#define GLENMOOR_AUDIO_ERROR_FULL 22       // the fixed tables of samples, streams or channels are full

typedef uint32_t GlenmoorAudioHandle;

int BASS_Init(int device, uint32_t frequency, uint32_t flags, void* window, const void* classId);
int BASS_ErrorGetCode(void);
int BASS_Start(void);
int BASS_Stop(void);
int BASS_Free(void);
int BASS_GetVolume(void);
int BASS_SetVolume(uint32_t volume);
int BASS_Set3DFactors(float distance, float rollOff, float doppler);
void BASS_Apply3D(void);
int BASS_SetConfig(uint32_t option, uint32_t value);
GlenmoorAudioHandle BASS_SampleLoad(int memory, const void* file, uint64_t offset, uint32_t length,
                                    uint32_t maxPlaybacks, uint32_t flags);
GlenmoorAudioHandle BASS_StreamCreateFile(int memory, const void* file, uint64_t offset, uint64_t length,
                                          uint32_t flags);
GlenmoorAudioHandle BASS_SampleGetChannel(GlenmoorAudioHandle sample, int onlyNew);
uint32_t BASS_ChannelIsActive(GlenmoorAudioHandle channel);
int BASS_ChannelPlay(GlenmoorAudioHandle channel, int restart);
int BASS_ChannelSetFlags(GlenmoorAudioHandle channel, uint32_t flags);
int BASS_ChannelSetAttributes(GlenmoorAudioHandle channel, int frequency, int volume, int pan);
int BASS_SampleStop(GlenmoorAudioHandle sample);
int BASS_SampleFree(GlenmoorAudioHandle sample);
int BASS_StreamFree(GlenmoorAudioHandle stream);

#ifdef __cplusplus
}
#endif
