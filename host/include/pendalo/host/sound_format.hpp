#pragma once
// The sound files the export writes: WAV (16 or 24 bit PCM) or FLAC (16 or 24 bit), at 44100,
// 48000 or 96000 Hz, the container chosen by the file's extension.
#include <array>
#include <optional>
#include <string>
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

// The rates and depths a track may have, the one table the command line and the writer check
// against (the page keeps the same rates in ui/src/export/export_request.ts, and a test there
// reads this line to see that they agree).
inline constexpr std::array<int, 3> export_rates = {44100, 48000, 96000};
inline constexpr std::array<int, 2> export_bit_depths = {16, 24};

// `value` when the table holds it, else why not ("unknown sample rate 22050 (44100, 48000 or
// 96000)"), with the value as it was given.
Result<int> checked_rate(std::optional<int> value, std::string_view given);
Result<int> checked_bits(std::optional<int> value, std::string_view given);

// The container for a file name: ".wav" or ".flac", in any letter case.
Result<SoundContainer> container_for(std::string_view path);

// The format for a file name, rate and depth, or why it cannot be written.
Result<SoundFormat> sound_format(std::string_view path, int sample_rate, int bits, int channels);

}  // namespace pendalo::host
