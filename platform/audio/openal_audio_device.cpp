#include "platform/audio/openal_audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>

namespace td {

struct OpenAlAudioDevice::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LogSink log;
  bool outOfSources = false;  // said once
  // Buffers by clip; the weak pointer tells when a clip is gone so its buffer can go too.
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    ALuint id = 0;
  };
  std::unordered_map<const AudioClip*, Buffer> buffers;
  struct Voice {
    ALuint source = 0;
    AudioClipRef clip;  // keeps the buffer's data alive while it plays
  };
  std::unordered_map<VoiceId, Voice> voices;
  std::vector<ALuint> spareSources;
  std::vector<ALuint> held;  // sources paused with the app, resumed with it
  bool paused = false;
  bool canTellConnected = false;

  void say(std::string_view line) {
    if (log) log(line);
  }

  ALuint bufferFor(const AudioClipRef& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end() && !it->second.clip.expired()) return it->second.id;
    if (it != buffers.end()) {  // an old clip at a reused address
      alDeleteBuffers(1, &it->second.id);
      buffers.erase(it);
    }
    ALuint id = 0;
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(id, format, clip->samples().data(),
                 static_cast<ALsizei>(clip->samples().size() * sizeof(int16_t)), clip->sampleRate());
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &id);
      return 0;
    }
    buffers[clip.get()] = {clip, id};
    return id;
  }

  ALuint sourceFor(Voice& v) {
    if (v.source) return v.source;
    if (!spareSources.empty()) {
      v.source = spareSources.back();
      spareSources.pop_back();
      return v.source;
    }
    alGetError();
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) {
      v.source = 0;
      if (!outOfSources) say("Audio: too many sounds at once; some are skipped");
      outOfSources = true;
      return 0;
    }
    // Game sounds are not placed in space: keep them at the listener.
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v.source, AL_POSITION, 0, 0, 0);
    return v.source;
  }

  static void apply(ALuint src, const VoiceSettings& s) {
    alSourcef(src, AL_GAIN, std::clamp(s.volume, 0.0f, 1.0f));
    alSourcef(src, AL_PITCH, std::clamp(s.pitch, kMinPitch, kMaxPitch));
    alSourcei(src, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
  }

  void freeSource(Voice& v) {
    if (!v.source) return;
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    spareSources.push_back(v.source);
    v.source = 0;
    v.clip.reset();
  }
};

namespace {

void silentAlsa(const char*, int, const char*, int, const char*, ...) {}

// A machine without sound makes the audio libraries print a page of errors; the game says it in one
// log line instead. OpenAL Soft reads its log level when it starts; ALSA, which it loads, takes a
// handler for its messages.
void quietAudioLibraries() {
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {  // kept open: the handler stays set
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
      set(silentAlsa);
  }
}

}  // namespace

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::open(std::string& why, LogSink log) {
  quietAudioLibraries();
  auto impl = std::make_unique<Impl>();
  impl->log = std::move(log);
  impl->device = alcOpenDevice(nullptr);
  if (!impl->device) {
    why = "no audio output device";
    return nullptr;
  }
  impl->context = alcCreateContext(impl->device, nullptr);
  if (!impl->context || !alcMakeContextCurrent(impl->context)) {
    why = "cannot start audio on the output device";
    if (impl->context) alcDestroyContext(impl->context);
    alcCloseDevice(impl->device);
    return nullptr;
  }
  impl->canTellConnected = alcIsExtensionPresent(impl->device, "ALC_EXT_disconnect") == ALC_TRUE;
  return std::unique_ptr<OpenAlAudioDevice>(new OpenAlAudioDevice(std::move(impl)));
}

OpenAlAudioDevice::OpenAlAudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OpenAlAudioDevice::~OpenAlAudioDevice() {
  for (auto& [id, v] : impl_->voices) impl_->freeSource(v);
  if (!impl_->spareSources.empty())
    alDeleteSources(static_cast<ALsizei>(impl_->spareSources.size()), impl_->spareSources.data());
  for (auto& [clip, b] : impl_->buffers) alDeleteBuffers(1, &b.id);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(impl_->context);
  alcCloseDevice(impl_->device);
}

void OpenAlAudioDevice::play(VoiceId voice, const AudioClipRef& clip, const VoiceSettings& s,
                             const VoiceContext&) {
  Impl::Voice& v = impl_->voices[voice];
  if (v.source) alSourceStop(v.source);
  if (!clip) return;
  const ALuint buffer = impl_->bufferFor(clip);
  const ALuint src = impl_->sourceFor(v);
  if (!buffer || !src) return;
  alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
  Impl::apply(src, s);
  v.clip = clip;
  alSourcePlay(src);
}

void OpenAlAudioDevice::stop(VoiceId voice, const VoiceContext&) {
  if (auto it = impl_->voices.find(voice); it != impl_->voices.end() && it->second.source)
    alSourceStop(it->second.source);
}

void OpenAlAudioDevice::change(VoiceId voice, const VoiceSettings& s) {
  if (auto it = impl_->voices.find(voice); it != impl_->voices.end() && it->second.source)
    Impl::apply(it->second.source, s);
}

bool OpenAlAudioDevice::isPlaying(VoiceId voice) const {
  auto it = impl_->voices.find(voice);
  if (it == impl_->voices.end() || !it->second.source) return false;
  ALint state = 0;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void OpenAlAudioDevice::release(VoiceId voice) {
  if (auto it = impl_->voices.find(voice); it != impl_->voices.end()) {
    impl_->freeSource(it->second);
    impl_->voices.erase(it);
  }
}

void OpenAlAudioDevice::setPaused(bool paused) {
  if (paused == impl_->paused) return;
  impl_->paused = paused;
  if (paused) {
    impl_->held.clear();
    for (auto& [id, v] : impl_->voices) {
      if (!v.source) continue;
      ALint state = 0;
      alGetSourcei(v.source, AL_SOURCE_STATE, &state);
      if (state == AL_PLAYING) impl_->held.push_back(v.source);
    }
    if (!impl_->held.empty()) alSourcePausev(static_cast<ALsizei>(impl_->held.size()), impl_->held.data());
  } else {
    for (ALuint src : impl_->held) {
      ALint state = 0;
      alGetSourcei(src, AL_SOURCE_STATE, &state);
      if (state == AL_PAUSED) alSourcePlay(src);  // not one reused for another sound meanwhile
    }
    impl_->held.clear();
  }
}

bool OpenAlAudioDevice::lost() const {
  if (!impl_->canTellConnected) return false;
  ALCint connected = 1;
  alcGetIntegerv(impl_->device, ALC_CONNECTED, 1, &connected);
  return connected == 0;
}

void OpenAlAudioDevice::advance(double) {
  // Held sources are paused, not stopped, so they stay theirs.
  // Sources that ran out go back to the pool, so a long game of short sounds keeps few of them.
  for (auto& [id, v] : impl_->voices) {
    if (!v.source) continue;
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) impl_->freeSource(v);
  }
}

}  // namespace td
