/*
 * Imitates playback with a clock instead of sound. Play stores an end time of now_ plus the clip's
 * length, and Advance moves now_ on and drops the entries that have ended. A source has at most
 * one entry, which a new Play overwrites. A clip that runs out or is replaced leaves no stop
 * event.
 */
#include "engine/audio/SilentAudioBackend.h"

#include <algorithm>

namespace engine {

namespace {
constexpr size_t kSourcesRoom = 16;
}  // namespace

SilentAudioBackend::SilentAudioBackend() {
  playing_.reserve(kSourcesRoom);
  events_.reserve(2 * kKeptEvents);
}

void SilentAudioBackend::Record(Event event) {
  // At 2048 events the oldest 1024 go, so the shift happens once per 1024 events and the reserved
  // room is not outgrown.
  if (events_.size() == 2 * kKeptEvents) {
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(kKeptEvents));
  }
  events_.push_back(std::move(event));
}

void SilentAudioBackend::Play(const void* source, const AudioClip& clip, float volume) {
  auto it = std::find_if(playing_.begin(), playing_.end(),
                         [source](const Playing& p) { return p.source == source; });
  if (it == playing_.end()) {
    playing_.push_back({source, clip.name, now_ + clip.length()});
  } else {
    it->clip = clip.name;
    it->endTime = now_ + clip.length();
  }
  Record({clip.name, true, now_, source, volume});
}

void SilentAudioBackend::Stop(const void* source) {
  // Also guarantees that the search below finds an entry.
  if (!IsPlaying(source)) return;
  auto it = std::find_if(playing_.begin(), playing_.end(),
                         [source](const Playing& p) { return p.source == source; });
  Record({it->clip, false, now_, source});
  playing_.erase(it);
}

bool SilentAudioBackend::IsPlaying(const void* source) const {
  auto it = std::find_if(playing_.begin(), playing_.end(),
                         [source](const Playing& p) { return p.source == source; });
  // Strictly before the end, so a clip of zero length never counts as playing.
  return it != playing_.end() && now_ < it->endTime;
}

void SilentAudioBackend::Advance(float dt) {
  now_ += dt;
  std::erase_if(playing_, [&](const Playing& p) { return p.endTime <= now_; });
}

}  // namespace engine
