#include "engine/audio/MixerBackend.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "engine/audio/AudioClip.h"

namespace engine {

namespace {

constexpr size_t kKeptClips = 64;

// Clips are told apart by what they hold, so a new clip at a freed clip's address is never
// mistaken for it.
uint64_t ContentKey(const AudioClip& clip) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  mix(static_cast<uint64_t>(clip.sampleRate));
  mix(static_cast<uint64_t>(clip.channels));
  mix(clip.samples.size());
  for (int16_t s : clip.samples) mix(static_cast<uint16_t>(s));
  return h;
}

}  // namespace

MixerBackend::MixerBackend() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    throw std::runtime_error(std::string("no sound device: ") + SDL_GetError());
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    const std::string error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw std::runtime_error("cannot open the sound device: " + error);
  }
  Mix_QuerySpec(&frequency_, &format_, &channels_);
  Mix_AllocateChannels(0);
}

MixerBackend::~MixerBackend() {
  Mix_HaltChannel(-1);
  for (auto& [key, converted] : clips_) Mix_FreeChunk(converted->chunk);
  clips_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerBackend::ChunkFor(const AudioClip& clip) {
  const uint64_t key = ContentKey(clip);
  if (auto it = clips_.find(key); it != clips_.end()) return it->second->chunk;
  if (clip.samples.empty() || clip.channels <= 0 || clip.sampleRate <= 0) return nullptr;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels), clip.sampleRate,
                        format_, static_cast<Uint8>(channels_), frequency_) < 0) {
    return nullptr;
  }
  auto converted = std::make_unique<Converted>();
  const size_t bytes = clip.samples.size() * sizeof(int16_t);
  converted->bytes.resize(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(converted->bytes.data(), clip.samples.data(), bytes);
  cvt.buf = converted->bytes.data();
  cvt.len = static_cast<int>(bytes);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
  const auto length = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : cvt.len);
  converted->chunk = Mix_QuickLoad_RAW(converted->bytes.data(), length);
  if (!converted->chunk) return nullptr;
  if (clips_.size() >= kKeptClips) ForgetUnusedClips();
  Mix_Chunk* chunk = converted->chunk;
  clips_[key] = std::move(converted);
  return chunk;
}

void MixerBackend::ForgetUnusedClips() {
  const int channels = Mix_AllocateChannels(-1);
  for (auto it = clips_.begin(); it != clips_.end();) {
    bool inUse = false;
    for (int c = 0; c < channels && !inUse; ++c) {
      inUse = Mix_Playing(c) && Mix_GetChunk(c) == it->second->chunk;
    }
    if (inUse) {
      ++it;
      continue;
    }
    Mix_FreeChunk(it->second->chunk);
    it = clips_.erase(it);
  }
}

int MixerBackend::ChannelFor(const void* source) {
  if (auto it = channelOf_.find(source); it != channelOf_.end()) return it->second;
  // A silent channel whose source is done (or gone) is handed on before a new one is made,
  // so scene reloads do not keep adding channels.
  int channel = -1;
  for (size_t c = 0; c < sourceOn_.size(); ++c) {
    if (!Mix_Playing(static_cast<int>(c))) {
      channel = static_cast<int>(c);
      channelOf_.erase(sourceOn_[c]);
      break;
    }
  }
  if (channel < 0) {
    channel = static_cast<int>(sourceOn_.size());
    Mix_AllocateChannels(channel + 1);
    sourceOn_.push_back(nullptr);
  }
  sourceOn_[static_cast<size_t>(channel)] = source;
  channelOf_[source] = channel;
  return channel;
}

void MixerBackend::Play(const void* source, const AudioClip& clip, float volume) {
  Mix_Chunk* chunk = ChunkFor(clip);
  const int channel = ChannelFor(source);
  Mix_HaltChannel(channel);
  if (!chunk) return;
  Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  Mix_PlayChannel(channel, chunk, 0);
}

void MixerBackend::Stop(const void* source) {
  if (auto it = channelOf_.find(source); it != channelOf_.end()) Mix_HaltChannel(it->second);
}

bool MixerBackend::IsPlaying(const void* source) const {
  const auto it = channelOf_.find(source);
  return it != channelOf_.end() && Mix_Playing(it->second) != 0;
}

}  // namespace engine
