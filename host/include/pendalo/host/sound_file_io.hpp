#pragma once
// The bytes of a sound file as its encoder moves through them: the file this program created
// (exclusively, by its own system calls, under a wide name on Windows), never one reopened by
// name. The encoder (libsndfile's virtual I/O) calls these from its C code, so none throws; a
// failed call answers as the encoder expects (-1, or fewer bytes) and the first failure is kept,
// since the encoder does not always pass one on (a FLAC encoder's last frames are written while
// closing, and closing still succeeds).
#include <cstdint>
#include <optional>

#include "pendalo/host/file_access.hpp"

namespace pendalo::host {

class SoundFileIo {
 public:
  // Where a seek counts from, as the C library's SEEK_SET, SEEK_CUR and SEEK_END.
  enum Whence { from_start = 0, from_here = 1, from_end = 2 };

  explicit SoundFileIo(platform::OpenFile& file) : file_(&file) {}

  std::int64_t length() const noexcept;
  // The new position, or -1 (before the start, or the system refused).
  std::int64_t seek(std::int64_t offset, int whence) noexcept;
  // The bytes read, fewer at the end of the file or on a failure.
  std::int64_t read(void* into, std::int64_t count) noexcept;
  // `count` when all were written, else 0.
  std::int64_t write(const void* bytes, std::int64_t count) noexcept;
  std::int64_t tell() const noexcept;

  // The first call that failed, in the system's words.
  const std::optional<FileError>& failure() const { return failure_; }
  void note(std::optional<FileError> error) noexcept;

 private:
  platform::OpenFile* file_;
  std::optional<FileError> failure_;
};

}  // namespace pendalo::host
