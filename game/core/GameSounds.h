#pragma once

#include "engine/audio/AudioClip.h"

namespace tessaro {

// The game's sound effects, synthesised by our own code: soft, short and in one key.
struct GameSounds {
  engine::ClipRef press;            // the charge: a tone rising for about 1.5 s
  engine::ClipRef jump;             // a light upward whoosh
  engine::ClipRef landing;          // a short, dull wooden thock
  engine::ClipRef fall;             // a falling glide
  engine::ClipRef levelComplete;    // a short rising chime
  engine::ClipRef congratulations;  // a longer, happier chime ending on a chord
};

// Builds every sound anew (tens of milliseconds of work).
GameSounds MakeGameSounds();
// Starts building the sounds on a thread of their own, if they are not under way already.
void PrepareGameSounds();
// The sounds, shared for the life of the process; waits for them if they are still being built
// (and starts them, if nothing has).
const GameSounds& CachedGameSounds();

}  // namespace tessaro
