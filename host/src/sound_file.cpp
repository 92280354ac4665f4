#include "pendalo/host/sound_file.hpp"

#include <sndfile.hh>

#include <string>

#include "pendalo/host/atomic_file.hpp"

namespace pendalo::host {

namespace fs = std::filesystem;

namespace {

int sndfile_format(const SoundFormat& format) {
  int depth = format.bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16;
  return (format.container == SoundContainer::flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | depth;
}

}  // namespace

struct SoundFileWriter::State {
  SndfileHandle file;
  std::string temporary;
  std::string target;
  SoundFormat format;
  std::size_t frames = 0;
};

SoundFileWriter::SoundFileWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
SoundFileWriter::SoundFileWriter(SoundFileWriter&&) noexcept = default;
SoundFileWriter& SoundFileWriter::operator=(SoundFileWriter&& other) noexcept {
  if (this != &other) {
    abandon();
    state_ = std::move(other.state_);
  }
  return *this;
}
SoundFileWriter::~SoundFileWriter() { abandon(); }

Result<SoundFileWriter> SoundFileWriter::open(const fs::path& target, const SoundFormat& format) {
  // The empty temporary file holds the name; libsndfile then writes into it.
  auto temporary = temporary_beside(target.string());
  if (!temporary) return Error{"cannot write " + target.string() + ": " + temporary.error().detail};
  auto state = std::make_unique<State>();
  state->temporary = temporary.value();
  state->target = target.string();
  state->format = format;
  state->file = SndfileHandle(state->temporary, SFM_WRITE, sndfile_format(format), format.channels,
                              format.sample_rate);
  if (state->file.error() != SF_ERR_NO_ERROR) {
    std::string why = state->file.strError();
    state->file = SndfileHandle();
    discard(state->temporary);
    return Error{"cannot write " + target.string() + ": " + why};
  }
  // Float samples past full scale are clipped rather than wrapped round.
  state->file.command(SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return SoundFileWriter(std::move(state));
}

Outcome SoundFileWriter::write(const float* interleaved, std::size_t frames) {
  if (!state_) return Error{"the sound file is closed"};
  if (frames == 0) return success();
  auto written = state_->file.writef(interleaved, static_cast<sf_count_t>(frames));
  if (written != static_cast<sf_count_t>(frames)) {
    std::string why = state_->file.strError();
    return Error{"cannot write " + state_->target + ": " + why};
  }
  state_->frames += frames;
  return success();
}

Outcome SoundFileWriter::commit() {
  if (!state_) return Error{"the sound file is closed"};
  // Closing writes the header's lengths and FLAC's last frames; only then is the file whole, and
  // a disk that fills up now says so only in what closing returns.
  std::unique_ptr<State> state = std::move(state_);
  SNDFILE* raw = state->file.takeOwnership();
  bool failed = raw == nullptr || sf_close(raw) != 0;
  if (failed) {
    discard(state->temporary);
    return Error{"cannot finish " + state->target};
  }
  auto error = replace_with(state->temporary, state->target);
  if (error) return Error{"cannot finish " + state->target + ": " + error->detail};
  return success();
}

void SoundFileWriter::abandon() noexcept {
  if (!state_) return;
  state_->file = SndfileHandle();
  discard(state_->temporary);
  state_.reset();
}

std::size_t SoundFileWriter::frames_written() const { return state_ ? state_->frames : 0; }
const SoundFormat& SoundFileWriter::format() const { return state_->format; }

}  // namespace pendalo::host
