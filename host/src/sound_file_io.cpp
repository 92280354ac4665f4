/*
 * Presents a file object as a byte stream with length, position, seek, read and write, each
 * reporting failure through its return value (-1 for seek, a short or zero count otherwise)
 * instead of throwing. Errors from the file, and any exception caught here, pass through note,
 * which keeps only the first one in failure_.
 */
#include "pendalo/host/sound_file_io.hpp"

#include <new>
#include <utility>

namespace pendalo::host {

std::int64_t SoundFileIo::length() const noexcept {
  return static_cast<std::int64_t>(file_->size());
}

std::int64_t SoundFileIo::tell() const noexcept {
  return static_cast<std::int64_t>(file_->position());
}

std::int64_t SoundFileIo::seek(std::int64_t offset, int whence) noexcept {
  std::int64_t base = whence == from_here ? tell() : whence == from_end ? length() : 0;
  if (whence != from_start && whence != from_here && whence != from_end) return -1;
  // Refuses a target before the start of the file: with base 100, an offset of -150 gives -1.
  if (offset < -base) return -1;
  try {
    if (auto error = file_->seek(static_cast<std::uint64_t>(base + offset))) {
      note(std::move(error));
      return -1;
    }
  } catch (...) {
    note(FileError{FileFailure::other, "out of memory"});
    return -1;
  }
  return base + offset;
}

std::int64_t SoundFileIo::read(void* into, std::int64_t count) noexcept {
  std::int64_t got = 0;
  try {
    while (got < count) {
      // The file may return fewer bytes than asked for, so this loops until count is reached, a
      // read reports zero bytes (end of file), or a read fails.
      auto n = file_->read(static_cast<char*>(into) + got, static_cast<std::size_t>(count - got));
      if (!n) {
        note(n.error());
        break;
      }
      if (n.value() == 0) break;
      got += static_cast<std::int64_t>(n.value());
    }
  } catch (...) {
    note(FileError{FileFailure::other, "out of memory"});
  }
  // After a failure this is the number of bytes read before it, so the caller sees a short count.
  return got;
}

std::int64_t SoundFileIo::write(const void* bytes, std::int64_t count) noexcept {
  if (count < 0) return 0;
  try {
    auto error = file_->write(bytes, static_cast<std::size_t>(count));
    // The write is all or nothing here: the full count on success, otherwise 0.
    if (!error) return count;
    note(std::move(error));
  } catch (...) {
    note(FileError{FileFailure::other, "out of memory"});
  }
  return 0;
}

void SoundFileIo::note(std::optional<FileError> error) noexcept {
  // Later errors are dropped, so failure_ keeps the earliest cause.
  if (error && !failure_) failure_ = std::move(error);
}

}  // namespace pendalo::host
