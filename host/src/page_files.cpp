/*
 * Builds the JSON answers the page gets about saved, opened and pending files, using its own
 * string escaper, and reads whole files through a read_some callback under a byte limit. It also
 * names temporary files beside a target, cutting long names at UTF-8 boundaries so they stay
 * within max_file_name_bytes.
 */
#include "pendalo/host/page_files.hpp"

#include <algorithm>
#include <cstdint>

namespace pendalo::host {
namespace {

// The length of the UTF-8 sequence starting at `at`, or 0 when it is not a valid one
// (overlong forms, surrogates and code points above U+10FFFF included).
std::size_t utf8_length(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(at);
  // Lead bytes C0, C1 and F5 to FF, and stray continuation bytes 80 to BF, give 0.
  std::size_t length = lead < 0x80                    ? 1
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  // A sequence running past the end of the text is invalid too.
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  std::uint8_t second = length > 1 ? byte(at + 1) : 0;
  if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
  if (lead == 0xED && second > 0x9F) return 0;  // surrogate
  if (lead == 0xF0 && second < 0x90) return 0;  // overlong
  if (lead == 0xF4 && second > 0x8F) return 0;  // above U+10FFFF
  return length;
}

std::string_view file_name_of(std::string_view path) {
  // Either slash splits, so a Windows-style path also gives its last part.
  auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string failure_answer(const FileError& error) {
  return "{\"ok\":false,\"error\":\"" + std::string(failure_code(error.failure)) +
         "\",\"detail\":" + json_string(error.detail) + "}";
}

std::string file_fields(const FileRead& file) {
  std::string fields = "\"name\":" + json_string(file.path);
  // A failed read gives an error code and detail in place of text.
  if (file.ok) return fields + ",\"text\":" + json_string(file.text);
  return fields + ",\"error\":\"" + std::string(failure_code(file.error.failure)) +
         "\",\"detail\":" + json_string(file.error.detail);
}

}  // namespace

std::string_view failure_code(FileFailure failure) {
  switch (failure) {
    case FileFailure::too_large:
      return "tooLarge";
    case FileFailure::unreadable:
      return "unreadable";
    case FileFailure::disk_full:
      return "full";
    case FileFailure::denied:
      return "denied";
    case FileFailure::other:
      break;
  }
  // Also reached for FileFailure::other and any value outside the listed cases.
  return "other";
}

std::string json_string(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = utf8_length(text, at);
    if (length == 0) {
      out += "\\ufffd";
      ++at;
      continue;
    }
    char c = text[at];
    if (length == 3 && text.compare(at, 2, "\xe2\x80") == 0 &&
        (text[at + 2] == '\xa8' || text[at + 2] == '\xa9')) {
      // Line and paragraph separators end a line in a script that is not JSON.
      out += text[at + 2] == '\xa8' ? "\\u2028" : "\\u2029";
    } else if (length > 1) {
      // Valid multi-byte sequences are copied unchanged.
      out.append(text.substr(at, length));
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += "\\u00";
      out += hex[(c >> 4) & 0xF];
      out += hex[c & 0xF];
    } else {
      out += c;
    }
    at += length;
  }
  return out + "\"";
}

FileRead read_refused(std::string path, FileFailure failure, std::string detail) {
  FileRead file;
  file.path = std::move(path);
  file.error = FileError{failure, std::move(detail)};
  return file;
}

FileRead read_whole(std::string path, std::size_t max_bytes, const ReadSome& read_some) {
  // The buffer is one byte past the limit, so a file of exactly max_bytes fits and a larger one
  // shows up as an extra byte: with a limit of 10, reading an 11th byte means too large.
  std::string text(max_bytes + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    auto n = read_some(text.data() + got, text.size() - got);
    if (!n) return read_refused(std::move(path), FileFailure::unreadable, n.error().message);
    // A read of zero bytes marks the end of the file.
    if (n.value() == 0) break;
    // Clamped in case read_some reports more than the room it was given.
    got += std::min(n.value(), text.size() - got);
  }
  if (got > max_bytes)
    return read_refused(std::move(path), FileFailure::too_large, "larger than the limit");
  text.resize(got);
  FileRead file;
  file.path = std::move(path);
  file.ok = true;
  file.text = std::move(text);
  return file;
}

std::string saved_answer(std::string_view path) {
  // Only the file name goes back to the page, never its folder.
  return "{\"ok\":true,\"name\":" + json_string(file_name_of(path)) + "}";
}

std::string save_failed_answer(const FileError& error) { return failure_answer(error); }

std::string cancelled_answer() { return "{\"ok\":false,\"cancelled\":true}"; }

std::string opened_answer(const FileRead& file) {
  return "{\"ok\":" + std::string(file.ok ? "true" : "false") + "," + file_fields(file) + "}";
}

std::string pending_answer(const std::vector<FileRead>& files) {
  // Each pending file is an object with its name and either text or error, without a per-file ok
  // field.
  std::string out = "{\"files\":[";
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0) out += ',';
    out += "{" + file_fields(files[i]) + "}";
  }
  return out + "]}";
}

// Cuts to at most `bytes`, backing up over continuation bytes so no character is split; e.g. "aé"
// (61 C3 A9) cut to 2 stops at the C3 and gives "a".
std::string_view utf8_cut(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string temporary_sibling(std::string_view path, std::string_view unique) {
  auto slash = path.find_last_of("/\\");
  std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
  // A long name is cut, so that the temporary one still fits where the name itself fits.
  // The dot before the name, the one before `unique`, and ".tmp".
  std::size_t decoration = unique.size() + 6;
  // A `unique` longer than the limit allows leaves room 0 and an empty name part, rather than
  // wrapping round.
  std::size_t room = max_file_name_bytes > decoration ? max_file_name_bytes - decoration : 0;
  // E.g. "/d/song.wav" with unique "x1" gives "/d/.song.wav.x1.tmp"; a path without a slash gets
  // no folder.
  return std::string(folder) + "." + std::string(utf8_cut(file_name_of(path), room)) + "." +
         std::string(unique) + ".tmp";
}

}  // namespace pendalo::host
