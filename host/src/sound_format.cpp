/*
 * Checks export settings before a sound file is written. The container comes from the file name's
 * extension, sample rate and bit depth must appear in the export_rates and export_bit_depths
 * tables, and there must be one or two channels. Each refusal becomes an Error message, and for
 * table checks the message lists every allowed value.
 */
#include "pendalo/host/sound_format.hpp"

#include <algorithm>
#include <string>

#include "pendalo/host/file_name.hpp"

namespace pendalo::host {
namespace {

// "a, b or c", from a table.
template <std::size_t n>
std::string choices(const std::array<int, n>& table) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    // Commas go between entries and " or " before the last, so a table {1, 2, 3} gives "1, 2 or 3"
    // and a single entry gives just "1".
    if (i > 0) text += i + 1 == n ? " or " : ", ";
    text += std::to_string(table[i]);
  }
  return text;
}

template <std::size_t n>
Result<int> checked(const std::array<int, n>& table, std::optional<int> value,
                    std::string_view given, std::string_view what) {
  // An empty value fails just like one missing from the table, and the message quotes given, the
  // caller's own text, rather than the number.
  if (value && std::find(table.begin(), table.end(), *value) != table.end()) return *value;
  return Error{"unknown " + std::string(what) + " " + std::string(given) + " (" + choices(table) +
               ")"};
}

}  // namespace

Result<int> checked_rate(std::optional<int> value, std::string_view given) {
  return checked(export_rates, value, given, "sample rate");
}

Result<int> checked_bits(std::optional<int> value, std::string_view given) {
  return checked(export_bit_depths, value, given, "bit depth");
}

Result<SoundContainer> container_for(std::string_view path) {
  // Only these two extensions are accepted, and has_extension decides how the name is matched.
  if (has_extension(path, ".wav")) return SoundContainer::wav;
  if (has_extension(path, ".flac")) return SoundContainer::flac;
  return Error{"the file name must end in .wav or .flac: " + std::string(path)};
}

Result<SoundFormat> sound_format(std::string_view path, int sample_rate, int bits, int channels) {
  auto container = container_for(path);
  // The checks run in a fixed order (container, rate, depth, channels), and only the first failure
  // is returned.
  if (!container) return container.error();
  if (auto rate = checked_rate(sample_rate, std::to_string(sample_rate)); !rate)
    return rate.error();
  if (auto depth = checked_bits(bits, std::to_string(bits)); !depth) return depth.error();
  if (channels < 1 || channels > 2)
    return Error{"unsupported channel count " + std::to_string(channels)};
  return SoundFormat{container.value(), sample_rate, bits, channels};
}

}  // namespace pendalo::host
