#pragma once
// The sound files the export writes: WAV (16 or 24 bit PCM) or FLAC (16 or 24 bit), at 44100,
// 48000 or 96000 Hz, the container chosen by the file's extension.
#include <string_view>

#include "pendalo/host/result.hpp"

namespace pendalo::host {

enum class SoundContainer { wav, flac };

struct SoundFormat {
  SoundContainer container;
  int sample_rate;
  int bits;
  int channels;
};

// The container for a file name: ".wav" or ".flac", in any letter case.
Result<SoundContainer> container_for(std::string_view path);

// The format for a file name, rate and depth, or why it cannot be written.
Result<SoundFormat> sound_format(std::string_view path, int sample_rate, int bits, int channels);

}  // namespace pendalo::host
