/*
 * Checks file-name extensions without regard to ASCII case: has_extension compares the tail byte
 * by byte, and with_extension appends the extension only when the name lacks it.
 */
#include "pendalo/host/file_name.hpp"

#include <algorithm>
#include <cctype>

namespace pendalo::host {

bool has_extension(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  return std::equal(extension.begin(), extension.end(), name.end() - extension.size(),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

std::string with_extension(std::string_view path, std::string_view extension) {
  std::string out(path);
  // "Song.WAV" with ".wav" stays as it is; "song" becomes "song.wav".
  if (!has_extension(path, extension)) out += extension;
  return out;
}

}  // namespace pendalo::host
