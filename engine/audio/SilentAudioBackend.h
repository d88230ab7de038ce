#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// Plays nothing and records everything: for headless runs and tests. A clip counts as
// playing on its source until its length has passed in Advance time, or until the source
// is stopped or plays another clip.
class SilentAudioBackend : public AudioBackend {
 public:
  struct Event {
    std::string clip;
    bool play;    // true for a play, false for a stop that cut a clip short
    double time;  // Advance time of the call, seconds
    const void* source;
    float volume = 0.0f;  // of a play
  };

  SilentAudioBackend();

  void Play(const void* source, const AudioClip& clip, float volume) override;
  // Recorded only when the source was playing.
  void Stop(const void* source) override;
  bool IsPlaying(const void* source) const override;
  void Advance(float dt) override;

  // The plays and stops, oldest first: every one of the last kKeptEvents at least. A headless
  // run plays for hours; the record keeps its room and drops its older half when full.
  const std::vector<Event>& events() const { return events_; }
  static constexpr size_t kKeptEvents = 1024;

 private:
  struct Playing {
    const void* source;
    std::string clip;
    double endTime;
  };
  // A few sources at a time: a list that keeps its room, so a sound played makes nothing new.
  std::vector<Playing> playing_;
  void Record(Event event);

  std::vector<Event> events_;
  double now_ = 0.0;
};

}  // namespace engine
