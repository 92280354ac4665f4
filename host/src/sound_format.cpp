#include "pendalo/host/sound_format.hpp"

#include <string>

#include "pendalo/host/file_name.hpp"

namespace pendalo::host {
Result<SoundContainer> container_for(std::string_view path) {
  if (has_extension(path, ".wav")) return SoundContainer::wav;
  if (has_extension(path, ".flac")) return SoundContainer::flac;
  return Error{"the file name must end in .wav or .flac: " + std::string(path)};
}

Result<SoundFormat> sound_format(std::string_view path, int sample_rate, int bits, int channels) {
  auto container = container_for(path);
  if (!container) return container.error();
  if (sample_rate != 44100 && sample_rate != 48000 && sample_rate != 96000)
    return Error{"unknown sample rate " + std::to_string(sample_rate) + " (44100, 48000 or 96000)"};
  if (bits != 16 && bits != 24)
    return Error{"unknown bit depth " + std::to_string(bits) + " (16 or 24)"};
  if (channels < 1 || channels > 2)
    return Error{"unsupported channel count " + std::to_string(channels)};
  return SoundFormat{container.value(), sample_rate, bits, channels};
}

}  // namespace pendalo::host
