#include "pendalo/host/export_session.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace pendalo::host {
namespace {

// JSON text of a string: quotes, backslashes and control characters escaped; the rest is
// passed as it is (the page checks the file's text as it would any stored text).
std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  // Line and paragraph separators end a script line in older engines.
  std::string safe;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 3, "\xe2\x80\xa8") == 0 || out.compare(i, 3, "\xe2\x80\xa9") == 0) {
      safe += out[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      safe += out[i];
    }
  }
  return safe + "\"";
}

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

std::string export_job_script(const ExportJob& job, std::string_view scheme_text) {
  // An empty length leaves it to the page: a minute of a scheme, a routine whole.
  std::string length = job.bars      ? "{\"bars\":" + number_text(*job.bars) + "}"
                       : job.seconds ? "{\"seconds\":" + number_text(*job.seconds) + "}"
                                     : "{}";
  return "window.pendaloExportJob = Object.freeze({\"scheme\":" + json_string(scheme_text) +
         ",\"length\":" + length + ",\"sampleRate\":" + std::to_string(job.sample_rate) + "});";
}

ExportSession::ExportSession(SoundFileWriter writer, Clock::time_point now)
    : writer_(std::move(writer)), last_heard_(now) {}

bool ExportSession::receive(std::string_view kind, std::string_view text, Clock::time_point now) {
  if (over()) return true;
  last_heard_ = now;
  if (kind == "chunk") {
    const int channels = writer_->format().channels;
    auto samples = decode_chunk(text, channels);
    if (!samples) {
      finish(Error{"the page sent a malformed piece of sound"});
      return true;
    }
    auto written =
        writer_->write(samples->data(), samples->size() / static_cast<std::size_t>(channels));
    if (!written) finish(written.error());
  } else if (kind == "done") {
    finish(writer_->commit());
  } else if (kind == "error") {
    finish(Error{std::string(text.empty() ? "the page could not render the track" : text)});
  }
  return over();
}

bool ExportSession::check(Clock::time_point now) {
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
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    return Error{"cannot read " + path + ": not a file"};
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot read " + path};
  std::string text;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > max_scheme_bytes) return Error{path + " is larger than 1 MB"};
  }
  if (in.bad()) return Error{"cannot read " + path};
  return text;
}

}  // namespace pendalo::host
