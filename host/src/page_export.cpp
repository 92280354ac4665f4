/*
 * Runs an export of sound that the page sends in steps, answering each step with a JSON string for
 * the page. begin checks the format name and sample rate, gives the path the format's extension
 * and opens a stereo writer in a new session; chunk and done feed that session, and once it
 * reports it is over the answer carries the saved name or the error and the session is dropped. A
 * begin always drops any running session first, and cancel drops it outright.
 */
#include "pendalo/host/page_export.hpp"

#include <charconv>

#include "pendalo/host/file_name.hpp"
#include "pendalo/host/page_files.hpp"

namespace pendalo::host {
namespace {

// Every failure made here is reported as FileFailure::other with the detail as given.
std::string failed(std::string detail) {
  return save_failed_answer(FileError{FileFailure::other, std::move(detail)});
}

}  // namespace

std::optional<PageExportFormat> page_export_format(std::string_view name) {
  if (name == "wav16") return PageExportFormat{SoundContainer::wav, 16};
  if (name == "wav24") return PageExportFormat{SoundContainer::wav, 24};
  // FLAC is always written at 24 bits.
  if (name == "flac") return PageExportFormat{SoundContainer::flac, 24};
  return std::nullopt;
}

std::string path_for_format(std::string_view path, SoundContainer container) {
  // The extension follows the container, whatever extension the given path had.
  return with_extension(path, container == SoundContainer::flac ? ".flac" : ".wav");
}

std::string PageExport::begin(std::string_view path, std::string_view format_name,
                              std::string_view rate_text, Clock::time_point now) {
  // Any earlier session is dropped first, even when this begin then fails.
  session_.reset();
  auto format = page_export_format(format_name);
  if (!format) return failed("unknown format " + std::string(format_name));
  int rate = 0;
  // The rate must be the whole text as a decimal int: "48000" passes, while "48000Hz", " 48000" or
  // "" fail.
  auto [end, error] = std::from_chars(rate_text.data(), rate_text.data() + rate_text.size(), rate);
  if (error != std::errc() || end != rate_text.data() + rate_text.size())
    return failed("unknown sample rate " + std::string(rate_text));
  path_ = path_for_format(path, format->container);
  // The channel count is fixed at 2.
  auto sound = sound_format(path_, rate, format->bits, 2);
  if (!sound) return failed(sound.error().message);
  auto writer = SoundFileWriter::open(path_, sound.value());
  if (!writer) return failed(writer.error().message);
  session_.emplace(std::move(writer.value()), now);
  return saved_answer(path_);
}

std::string PageExport::answer_after_step() {
  if (!session_) return failed("no export is running");
  // While the session runs each step answers a bare ok; the saved name comes only at the end.
  if (!session_->over()) return "{\"ok\":true}";
  std::string answer =
      session_->result() ? saved_answer(path_) : failed(session_->result().error().message);
  // The finished session is dropped, so later chunk or done calls answer that no export is
  // running.
  session_.reset();
  return answer;
}

std::string PageExport::chunk(std::string_view data, Clock::time_point now) {
  if (!session_) return failed("no export is running");
  session_->receive("chunk", data, now);
  return answer_after_step();
}

std::string PageExport::done(Clock::time_point now) {
  if (!session_) return failed("no export is running");
  session_->receive("done", "", now);
  return answer_after_step();
}

std::string PageExport::cancel() {
  // A session dropped before it is done removes its temporary file.
  session_.reset();
  return "{\"ok\":true}";
}

}  // namespace pendalo::host
