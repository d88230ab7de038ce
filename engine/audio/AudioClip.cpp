/*
 * Turns the bytes of a WAV file into an AudioClip. One walk over the chunks notes the format
 * fields and a span of the sample data; the checks follow, and only then is a clip allocated and
 * filled. Since the checks wait for the walk to end, the format and data chunks may come in either
 * order, and a repeated chunk replaces the earlier one. The data span points into the caller's
 * bytes, so the samples are copied out before returning.
 */
#include "engine/audio/AudioClip.h"

#include <optional>
#include <stdexcept>
#include <string_view>

namespace engine {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxChannels = 8;

// Builds the little-endian value byte by byte, so host byte order and alignment do not matter:
// bytes 44 AC (hex) give 0xAC44, 44100. There is no bounds check; the caller must know that at + 1
// is inside the span.
uint16_t ReadU16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

uint32_t ReadU32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

bool HasId(std::span<const uint8_t> b, size_t at, std::string_view id) {
  return b.size() >= at + 4 && std::string_view(reinterpret_cast<const char*>(&b[at]), 4) == id;
}

struct Format {
  uint16_t code;
  uint16_t channels;
  uint32_t sampleRate;
  uint16_t blockAlign;
  uint16_t bits;
};

}  // namespace

// Counts whole frames, not samples: 88200 samples in 2 channels are 44100 frames, one second at
// 44100 Hz.
float AudioClip::length() const {
  if (sampleRate <= 0 || channels <= 0) return 0.0f;
  return static_cast<float>(samples.size() / static_cast<size_t>(channels)) /
         static_cast<float>(sampleRate);
}

std::shared_ptr<const AudioClip> AudioClip::FromWav(std::string name,
                                                    std::span<const uint8_t> bytes) {
  auto fail = [&](const std::string& what) {
    return std::runtime_error("audio clip \"" + name + "\": " + what);
  };
  if (!HasId(bytes, 0, "RIFF") || !HasId(bytes, 8, "WAVE")) throw fail("not a RIFF/WAVE file");

  std::optional<Format> format;
  std::optional<std::span<const uint8_t>> data;
  // Each chunk has an 8-byte header, an id and a body size. Fewer than 8 bytes left at the end are
  // ignored.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = ReadU32(bytes, at + 4);
    const size_t body = at + 8;
    // Compared with the bytes that remain, because body + size could wrap where size_t is 32 bits.
    // The loop condition keeps body within the buffer, so the subtraction cannot go below zero.
    if (size > bytes.size() - body) throw fail("a chunk runs past the end of the file");
    if (HasId(bytes, at, "fmt ")) {
      // The last field read below, the bit depth, ends at byte 16 of the body.
      if (size < 16) throw fail("the format chunk is too short");
      format = Format{ReadU16(bytes, body), ReadU16(bytes, body + 2), ReadU32(bytes, body + 4),
                      ReadU16(bytes, body + 12), ReadU16(bytes, body + 14)};
      // The extensible header names the real format in the first two bytes of its GUID.
      if (format->code == kFormatExtensible && size >= 26) format->code = ReadU16(bytes, body + 24);
    } else if (HasId(bytes, at, "data")) {
      data = bytes.subspan(body, size);
    }
    // A 5-byte body advances by 6. If the final pad byte is absent, the position lands past the
    // end and the loop simply stops.
    at = body + size + (size & 1u);  // chunks are padded to an even length
  }

  if (!format) throw fail("no format chunk");
  if (!data) throw fail("no data chunk");
  if (format->code != kFormatPcm) {
    throw fail("format code " + std::to_string(format->code) + " is not integer PCM");
  }
  if (format->bits != 16) {
    throw fail(std::to_string(format->bits) + "-bit samples; only 16-bit PCM is supported");
  }
  if (format->channels < 1 || format->channels > kMaxChannels) {
    throw fail(std::to_string(format->channels) + " channels; 1 to " +
               std::to_string(kMaxChannels) + " are supported");
  }
  if (format->sampleRate == 0 || format->sampleRate > 384000) {
    throw fail("sample rate " + std::to_string(format->sampleRate) + " is out of range");
  }
  if (format->blockAlign != format->channels * 2) {
    throw fail("block size " + std::to_string(format->blockAlign) + " does not match " +
               std::to_string(format->channels) + " channels of 16-bit samples");
  }
  // Must come after the channel and block size checks: together they make blockAlign at least 2,
  // so this never divides by zero.
  if (data->size() % format->blockAlign != 0) throw fail("the data ends inside a sample frame");

  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = static_cast<int>(format->sampleRate);
  clip->channels = format->channels;
  clip->samples.resize(data->size() / 2);
  for (size_t i = 0; i < clip->samples.size(); ++i) {
    clip->samples[i] = static_cast<int16_t>(ReadU16(*data, i * 2));
  }
  return clip;
}

}  // namespace engine
