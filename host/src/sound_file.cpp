#include "pendalo/host/sound_file.hpp"

#include <sndfile.h>

#include <cstdio>
#include <optional>
#include <string>

#include "pendalo/host/sound_file_io.hpp"

namespace pendalo::host {

namespace {

// A RIFF file counts its bytes in 32 bits; past this much sound a WAV is written as RF64, the
// same layout with 64-bit counts. The margin is room for the header.
constexpr std::uint64_t riff_limit = 0xFFFFFFFFull - 4096;

std::uint64_t bytes_per_frame(const SoundFormat& format) {
  return static_cast<std::uint64_t>(format.channels) * static_cast<std::uint64_t>(format.bits / 8);
}

int sndfile_format(const SoundFormat& format, bool rf64) {
  int depth = format.bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16;
  if (format.container == SoundContainer::flac) return SF_FORMAT_FLAC | depth;
  return (rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | depth;
}

}  // namespace

struct SoundFileWriter::State {
  TemporaryFile temporary;
  std::string target;
  SoundFormat format;
  SNDFILE* sound = nullptr;
  bool rf64 = false;
  std::uint64_t frames = 0;
  // What libsndfile reads and writes through, keeping the first failure it may not pass on.
  std::optional<SoundFileIo> io;

  platform::OpenFile& file() { return *temporary.file; }
  const std::optional<FileError>& failure() const { return io->failure(); }
};

namespace {

using State = SoundFileWriter::State;

// libsndfile reads and writes through the file this program opened, never by name.
sf_count_t io_length(void* user) { return static_cast<State*>(user)->io->length(); }
sf_count_t io_seek(sf_count_t offset, int whence, void* user) {
  return static_cast<State*>(user)->io->seek(offset, whence);
}
sf_count_t io_read(void* into, sf_count_t count, void* user) {
  return static_cast<State*>(user)->io->read(into, count);
}
sf_count_t io_write(const void* bytes, sf_count_t count, void* user) {
  return static_cast<State*>(user)->io->write(bytes, count);
}
sf_count_t io_tell(void* user) { return static_cast<State*>(user)->io->tell(); }

static_assert(SoundFileIo::from_start == SEEK_SET && SoundFileIo::from_here == SEEK_CUR &&
              SoundFileIo::from_end == SEEK_END);

SF_VIRTUAL_IO virtual_io{io_length, io_seek, io_read, io_write, io_tell};

// What went wrong, in the system's words where a file call failed.
std::string reason(const State& state, const std::string& otherwise) {
  return state.failure() ? state.failure()->detail : otherwise;
}

// Starts the encoder, now that the length is known or the first frames are here.
std::optional<std::string> start(State& state) {
  SF_INFO info{};
  info.samplerate = state.format.sample_rate;
  info.channels = state.format.channels;
  info.format = sndfile_format(state.format, state.rf64);
  state.sound = sf_open_virtual(&virtual_io, SFM_WRITE, &info, &state);
  if (state.sound == nullptr) return reason(state, sf_strerror(nullptr));
  // Float samples past full scale are clipped rather than wrapped round.
  sf_command(state.sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return std::nullopt;
}

// The finished file read back from its header: what it says it holds must be what was written,
// since a failure while closing may not have been reported.
std::optional<std::string> check_written(State& state) {
  if (auto error = state.file().seek(0)) return error->detail;
  SF_INFO info{};
  SNDFILE* back = sf_open_virtual(&virtual_io, SFM_READ, &info, &state);
  if (back == nullptr) return "the written file cannot be read back";
  sf_close(back);
  int major = sndfile_format(state.format, state.rf64) & SF_FORMAT_TYPEMASK;
  if ((info.format & SF_FORMAT_TYPEMASK) != major || info.channels != state.format.channels ||
      info.samplerate != state.format.sample_rate ||
      static_cast<std::uint64_t>(info.frames) != state.frames)
    return "the written file is incomplete";
  return std::nullopt;
}

void drop(State& state) noexcept {
  if (state.sound != nullptr) sf_close(state.sound);
  state.sound = nullptr;
  state.file().close();
  discard(state.temporary.path);
}

}  // namespace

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

Result<SoundFileWriter> SoundFileWriter::open(const std::string& target, const SoundFormat& format,
                                              const OpenTemporary& open_temporary) {
  auto temporary = open_temporary(target);
  if (!temporary) return Error{"cannot write " + target + ": " + temporary.error().detail};
  auto state = std::make_unique<State>();
  state->temporary = std::move(temporary.value());
  state->target = target;
  state->format = format;
  state->io.emplace(state->file());
  return SoundFileWriter(std::move(state));
}

void SoundFileWriter::expect_frames(std::uint64_t frames) {
  if (!state_ || state_->sound != nullptr || state_->format.container != SoundContainer::wav)
    return;
  state_->rf64 = frames > riff_limit / bytes_per_frame(state_->format);
}

Outcome SoundFileWriter::write(const float* interleaved, std::size_t frames) {
  if (!state_) return Error{"the sound file is closed"};
  if (frames == 0) return success();
  State& state = *state_;
  if (state.format.container == SoundContainer::wav && !state.rf64 &&
      state.frames + frames > riff_limit / bytes_per_frame(state.format))
    return Error{"cannot write " + state.target + ": the track is longer than a WAV file holds"};
  if (state.sound == nullptr) {
    if (auto why = start(state)) return Error{"cannot write " + state.target + ": " + *why};
  }
  auto written = sf_writef_float(state.sound, interleaved, static_cast<sf_count_t>(frames));
  if (written != static_cast<sf_count_t>(frames) || state.failure())
    return Error{"cannot write " + state.target + ": " + reason(state, sf_strerror(state.sound))};
  state.frames += frames;
  return success();
}

Outcome SoundFileWriter::commit() {
  if (!state_) return Error{"the sound file is closed"};
  std::unique_ptr<State> state = std::move(state_);
  auto fail = [&state](const std::string& why) {
    drop(*state);
    return Error{"cannot finish " + state->target + ": " + why};
  };
  if (state->sound == nullptr) {
    if (auto why = start(*state)) return fail(*why);
  }
  // Closing writes the header's lengths and FLAC's last frames; only then is the file whole.
  int closed = sf_close(state->sound);
  state->sound = nullptr;
  if (state->failure() || closed != 0) return fail(reason(*state, sf_error_number(closed)));
  if (auto why = check_written(*state)) return fail(*why);
  if (auto error = state->file().close()) return fail(error->detail);
  auto error = replace_with(state->temporary.path, state->target);
  if (error) return Error{"cannot finish " + state->target + ": " + error->detail};
  return success();
}

void SoundFileWriter::abandon() noexcept {
  if (!state_) return;
  drop(*state_);
  state_.reset();
}

std::size_t SoundFileWriter::frames_written() const {
  return state_ ? static_cast<std::size_t>(state_->frames) : 0;
}
const SoundFormat& SoundFileWriter::format() const { return state_->format; }

}  // namespace pendalo::host
