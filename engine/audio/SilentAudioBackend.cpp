#include "engine/audio/SilentAudioBackend.h"

#include <iterator>

namespace engine {

void SilentAudioBackend::Play(const void* source, const AudioClip& clip, float volume) {
  playing_[source] = {clip.name, now_ + clip.length()};
  events_.push_back({clip.name, true, now_, source, volume});
}

void SilentAudioBackend::Stop(const void* source) {
  if (!IsPlaying(source)) return;
  events_.push_back({playing_.at(source).clip, false, now_, source});
  playing_.erase(source);
}

bool SilentAudioBackend::IsPlaying(const void* source) const {
  auto it = playing_.find(source);
  return it != playing_.end() && now_ < it->second.endTime;
}

void SilentAudioBackend::Advance(float dt) {
  now_ += dt;
  std::erase_if(playing_, [&](const auto& entry) { return entry.second.endTime <= now_; });
}

}  // namespace engine
