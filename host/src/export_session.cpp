/*
 * Drives one export. export_job_script turns a job into a line of script for the page. An
 * ExportSession then takes the page's messages ("length", "chunk", "done", "error"), decoding each
 * chunk into frames for its sound writer until finish stores an outcome. After that, receive,
 * check and fail leave the outcome untouched. read_scheme_file loads a scheme file under a size
 * cap.
 */
#include "pendalo/host/export_session.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "pendalo/host/file_access.hpp"
#include "pendalo/host/page_files.hpp"

namespace pendalo::host {
namespace {

std::string number_text(double value) {
  char text[32];
  // %.17g prints enough digits for any double to read back as the same value.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

std::string export_job_script(const ExportJob& job, std::string_view scheme_text) {
  // An empty length leaves it to the page: a minute of a scheme, a routine whole.
  std::string length = job.bars      ? "{\"bars\":" + number_text(*job.bars) + "}"
                       : job.seconds ? "{\"seconds\":" + number_text(*job.seconds) + "}"
                                     : "{}";
  // json_string quotes the scheme text; Object.freeze keeps the page from altering the job after
  // it is set.
  return "window.pendaloExportJob = Object.freeze({\"scheme\":" + json_string(scheme_text) +
         ",\"length\":" + length + ",\"sampleRate\":" + std::to_string(job.sample_rate) + "});";
}

ExportSession::ExportSession(SoundFileWriter writer, Clock::time_point now)
    : writer_(std::move(writer)), last_heard_(now) {}

bool ExportSession::receive(std::string_view kind, std::string_view text, Clock::time_point now) {
  if (over()) return true;
  // A message of any kind, even an unknown one, resets the clock that check measures silence from.
  last_heard_ = now;
  if (kind == "chunk") {
    const int channels = writer_->format().channels;
    auto samples = decode_chunk(text, channels);
    if (!samples) {
      finish(Error{"the page sent a malformed piece of sound"});
      return true;
    }
    // The writer counts frames, so the sample count is divided by channels; decode_chunk has
    // already refused any size that is not a whole number of frames.
    auto written =
        writer_->write(samples->data(), samples->size() / static_cast<std::size_t>(channels));
    if (!written) finish(written.error());
  } else if (kind == "length") {
    // The track's frames, told before the first: they choose RF64 for a long WAV and show progress.
    std::uint64_t frames = 0;
    // A length that is not wholly a decimal number, such as "12x", is ignored, leaving the
    // writer's expectation and the progress total as they were.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), frames);
    if (error == std::errc() && end == text.data() + text.size()) {
      writer_->expect_frames(frames);
      total_frames_ = frames;
    }
  } else if (kind == "done") {
    finish(writer_->commit());
  } else if (kind == "error") {
    finish(Error{std::string(text.empty() ? "the page could not render the track" : text)});
  }
  return over();
}

bool ExportSession::check(Clock::time_point now) {
  // Silence is measured from the last message of any kind, not from the last chunk.
  if (!over() && now - last_heard_ > silence_limit)
    finish(Error{"the page stopped rendering (nothing for a minute)"});
  return over();
}

void ExportSession::fail(std::string reason) {
  if (!over()) finish(Error{std::move(reason)});
}

void ExportSession::finish(Outcome outcome) {
  // A writer not committed removes its temporary file.
  if (writer_) writer_->abandon();
  writer_.reset();
  result_ = std::move(outcome);
}

Result<std::string> read_scheme_file(const std::string& path) {
  FileRead file = platform::read_file(path, max_page_file_bytes);
  if (!file.ok) {
    // Only a file over the cap gets the size message; every other failure carries the platform's
    // detail.
    if (file.error.failure == FileFailure::too_large) return Error{path + " is larger than 48 MB"};
    return Error{"cannot read " + path + ": " + file.error.detail};
  }
  return std::move(file.text);
}

}  // namespace pendalo::host
