#pragma once
// A sound file written as the export renders it, in the format sound_format describes. The
// encoding is libsndfile's; the file appears under its name only once complete (atomic_file).
#include <cstddef>
#include <filesystem>
#include <memory>

#include "pendalo/host/result.hpp"
#include "pendalo/host/sound_format.hpp"

namespace pendalo::host {

class SoundFileWriter {
 public:
  // Opens a temporary file beside `target`; nothing appears under `target` until commit.
  static Result<SoundFileWriter> open(const std::filesystem::path& target,
                                      const SoundFormat& format);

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

 private:
  struct State;
  explicit SoundFileWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace pendalo::host
