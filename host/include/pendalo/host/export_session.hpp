#pragma once
// The host's side of an export from the command line. The page renders the track in an unshown
// view and posts it on one message channel, piece by piece, as base64 of little-endian 32-bit
// float frames, channels interleaved; each piece is written as it comes, so neither side ever
// holds the whole track. The file gets its name only when the page says the track is done.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pendalo/host/command_line.hpp"
#include "pendalo/host/export_chunk.hpp"
#include "pendalo/host/result.hpp"
#include "pendalo/host/sound_file.hpp"

namespace pendalo::host {

// The channel's name, window.webkit.messageHandlers.<name> on WebKit.
inline constexpr std::string_view export_channel = "pendaloExport";

// Run in the page's own world before its scripts: hands the page the job and the scheme file's
// text (as `window.pendaloExportJob`), which turns the page into its export mode.
std::string export_job_script(const ExportJob& job, std::string_view scheme_text);

class ExportSession {
 public:
  using Clock = std::chrono::steady_clock;
  // A page that posts nothing for this long has failed to start or stalled.
  static constexpr std::chrono::seconds silence_limit{60};

  ExportSession(SoundFileWriter writer, Clock::time_point now);

  // One message: "length" with the track's frames (before the first chunk), "chunk" with its
  // samples, "done", "error" with the page's reason, or anything else (the page's "alive") only
  // as a sign of life. Gives true once the session is over.
  bool receive(std::string_view kind, std::string_view text, Clock::time_point now);
  // Gives true once the session is over, ending it when the page has been silent too long.
  bool check(Clock::time_point now);
  // Ends it at once (the window was closed, the view failed).
  void fail(std::string reason);

  bool over() const { return result_.has_value(); }
  // How far the track has come: frames written, and the whole length once the page told it.
  std::uint64_t frames_written() const { return writer_ ? writer_->frames_written() : 0; }
  std::uint64_t total_frames() const { return total_frames_; }
  // The committed file, or why there is none; only once over.
  const Outcome& result() const { return *result_; }

 private:
  void finish(Outcome outcome);
  std::optional<SoundFileWriter> writer_;
  std::optional<Outcome> result_;
  Clock::time_point last_heard_;
  std::uint64_t total_frames_ = 0;
};

// Reads the scheme file for an export, as the window reads one (platform::read_file, at most
// `max_page_file_bytes`).
Result<std::string> read_scheme_file(const std::string& path);

}  // namespace pendalo::host
