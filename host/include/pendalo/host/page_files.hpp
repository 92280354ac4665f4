#pragma once
// The page's scheme files, as the host reads and writes them for it. The page reaches them only
// through one message channel: it asks to save a text (the host shows the system's save dialog
// and writes the file), to open one (the open dialog, then the host reads it), or for the files
// the program was handed (its command line, a later launch). Every answer is a JSON text the
// page checks; a file's text goes to the page as it is, and the page's own reader judges it.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pendalo/host/result.hpp"

namespace pendalo::host {

// The channel's name, window.webkit.messageHandlers.<name> on WebKit, and the event raised in
// the page when a later launch hands files over.
inline constexpr std::string_view files_channel = "pendaloFiles";
inline constexpr std::string_view files_event = "pendalo-files";
inline constexpr std::string_view scheme_file_extension = ".pendalo";

// A scheme or routine file is a megabyte of balls at most, with room for the twelve own sounds
// it may carry (four seconds of 32-bit float at 192 kHz each, as base64); anything larger is
// refused before it is read whole. The page refuses the same size (SCHEME_FILE_MAX_BYTES).
inline constexpr std::size_t max_page_file_bytes = 50206720;

// Why a file could not be read or written, in the page's words ("tooLarge", "full", …).
enum class FileFailure { too_large, unreadable, disk_full, denied, other };
std::string_view failure_code(FileFailure failure);

struct FileError {
  FileFailure failure;
  std::string detail;  // the system's own words, for the page's console
};

// A file as read: its text, or why not.
struct FileRead {
  std::string path;
  bool ok = false;
  std::string text;
  FileError error{FileFailure::unreadable, {}};
};

// A file that could not be read, and why.
FileRead read_refused(std::string path, FileFailure failure, std::string detail);

// Puts up to `room` bytes of an open file at `into` and says how many (0 at its end), or why not.
using ReadSome = std::function<Result<std::size_t>(char* into, std::size_t room)>;

// A whole file through `read_some`, once its size was found within `max_bytes`. The size can
// change while reading, so at most one byte past the limit is read, to notice a file that grew.
FileRead read_whole(std::string path, std::size_t max_bytes, const ReadSome& read_some);

// Answers on the channel.
std::string saved_answer(std::string_view path);
std::string save_failed_answer(const FileError& error);
std::string cancelled_answer();
std::string opened_answer(const FileRead& file);
std::string pending_answer(const std::vector<FileRead>& files);

// A JSON string literal of `text`. Bytes that are not UTF-8 become U+FFFD, so the answer is
// always valid JSON (and valid UTF-8) whatever a file holds; U+2028 and U+2029 are escaped, so
// the literal can also stand in a script. Every file text reaches the page through this.
std::string json_string(std::string_view text);

// The longest file name (one path component) the systems allow: 255 bytes on Linux, 255
// UTF-16 units on Windows, which no 255 bytes of UTF-8 exceed.
inline constexpr std::size_t max_file_name_bytes = 255;

// At most `bytes` of `text`, never cut inside a UTF-8 sequence.
std::string_view utf8_cut(std::string_view text, std::size_t bytes);

// The temporary file a write goes to before it is renamed over `path`: in the same folder (a
// rename within one file system is atomic), hidden, told apart by `unique`, and no longer than
// `max_file_name_bytes` (a long name is cut to make room).
std::string temporary_sibling(std::string_view path, std::string_view unique);

}  // namespace pendalo::host
