#pragma once
// An export the page runs inside the program's window. The page renders the track in short
// chunks and hands each to the host on its files channel; the host writes them with the same
// writer the command line uses (a temporary file beside the chosen one, renamed when the page
// says the track is done). Cancelling, an error or the window closing leaves nothing under the
// chosen name. Every step answers with a JSON text for the page, as the files channel does.
#include <optional>
#include <string>
#include <string_view>

#include "pendalo/host/export_session.hpp"

namespace pendalo::host {

// The format the page asked for ("wav16", "wav24", "flac") with its depth, or nothing.
struct PageExportFormat {
  SoundContainer container;
  int bits;
};
std::optional<PageExportFormat> page_export_format(std::string_view name);

// `path` with the format's extension: kept when it has it (in any letter case), else added, so a
// name typed without it, or with another, still gets the format the page asked for.
std::string path_for_format(std::string_view path, SoundContainer container);

class PageExport {
 public:
  using Clock = ExportSession::Clock;
  // Starts writing to `path` (its extension fixed as above); a running export is abandoned.
  std::string begin(std::string_view path, std::string_view format, std::string_view rate,
                    Clock::time_point now);
  // One chunk as base64 of interleaved little-endian floats.
  std::string chunk(std::string_view data, Clock::time_point now);
  // The track is complete: the file gets its name.
  std::string done(Clock::time_point now);
  // Nothing is left of the file.
  std::string cancel();

 private:
  std::string answer_after_step();
  std::optional<ExportSession> session_;
  std::string path_;
};

}  // namespace pendalo::host
