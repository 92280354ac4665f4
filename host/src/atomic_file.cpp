/*
 * Replaces a file by writing the new bytes to a randomly named temporary beside it and renaming
 * that over the target. open_temporary_beside picks and creates the name, temporary_beside writes
 * and closes it, and replace_with flushes and renames. A step that fails after the temporary
 * exists removes it before returning the error.
 */
#include "pendalo/host/atomic_file.hpp"

#include <cstdio>
#include <random>

#include "pendalo/host/file_access.hpp"

namespace pendalo::host {

Result<TemporaryFile, FileError> open_temporary_beside(const std::string& target) {
  if (target.empty() || target.back() == '/' || target.back() == '\\')
    return FileError{FileFailure::other, "no file name in " + target};
  if (platform::path_kind(target) == platform::PathKind::folder)
    return FileError{FileFailure::other, target + " is a folder"};
  std::random_device seed;
  std::mt19937_64 random(seed());
  // Tries up to sixteen random 64-bit names, each sixteen hex digits plus the NUL in unique. A
  // creation failure ends the search at once instead of trying another name.
  for (int attempt = 0; attempt < 16; ++attempt) {
    char unique[17];
    std::snprintf(unique, sizeof unique, "%016llx", static_cast<unsigned long long>(random()));
    std::string candidate = temporary_sibling(target, unique);
    // Creating is exclusive anyway; the look first only spares a failed attempt.
    if (platform::path_kind(candidate) != platform::PathKind::none) continue;
    auto file = platform::create_open_file(candidate);
    if (!file) return file.error();
    return TemporaryFile{std::move(candidate), std::move(file.value())};
  }
  return FileError{FileFailure::other, "no free temporary name beside " + target};
}

Result<std::string, FileError> temporary_beside(const std::string& target, std::string_view bytes) {
  auto temporary = open_temporary_beside(target);
  if (!temporary) return temporary.error();
  auto& [path, file] = temporary.value();
  auto error = file->write(bytes.data(), bytes.size());
  auto closed = file->close();
  // The write's error is kept over the close's. Close runs either way, so the file is not left
  // open.
  if (!error) error = closed;
  if (error) {
    discard(path);
    return *error;
  }
  return std::move(path);
}

std::optional<FileError> replace_with(const std::string& temporary, const std::string& target) {
  auto error = platform::flush_and_rename(temporary, target);
  if (error) discard(temporary);
  return error;
}

void discard(const std::string& temporary) noexcept { platform::remove_file(temporary); }

std::optional<FileError> replace_file(const std::string& path, std::string_view bytes) {
  auto temporary = temporary_beside(path, bytes);
  if (!temporary) return temporary.error();
  return replace_with(temporary.value(), path);
}

}  // namespace pendalo::host
