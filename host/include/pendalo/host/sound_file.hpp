#pragma once
// A sound file written as the export renders it, in the format sound_format describes. The
// encoding is libsndfile's; the file appears under its name only once complete (atomic_file).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pendalo/host/atomic_file.hpp"
#include "pendalo/host/result.hpp"
#include "pendalo/host/sound_format.hpp"

namespace pendalo::host {

class SoundFileWriter {
 public:
  // How the temporary file is made: beside the target (atomic_file), or a test's stand-in.
  using OpenTemporary = std::function<Result<TemporaryFile, FileError>(const std::string& target)>;

  // Opens a temporary file beside `target` (a UTF-8 path); nothing appears under `target` until
  // commit. libsndfile writes through the file opened here, never reopening it by name.
  static Result<SoundFileWriter> open(const std::string& target, const SoundFormat& format,
                                      const OpenTemporary& open_temporary = open_temporary_beside);

  // The track's length, when it is known before its first frame: a WAV whose data would pass
  // what a RIFF header can count (4 GiB) is written as RF64. Without it such a WAV is refused
  // at the frame that would pass, never written with a broken header.
  void expect_frames(std::uint64_t frames);

  SoundFileWriter(SoundFileWriter&&) noexcept;
  SoundFileWriter& operator=(SoundFileWriter&&) noexcept;
  // A writer dropped before commit removes its temporary file.
  ~SoundFileWriter();

  // `frames` frames of interleaved samples in -1..1 (louder ones are clipped, never wrapped).
  Outcome write(const float* interleaved, std::size_t frames);
  // Closes the file and gives it its name; after it the writer holds nothing.
  Outcome commit();
  // Removes the temporary file; after it the writer holds nothing.
  void abandon() noexcept;

  std::size_t frames_written() const;
  const SoundFormat& format() const;

  struct State;

 private:
  explicit SoundFileWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace pendalo::host
