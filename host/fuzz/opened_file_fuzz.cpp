// A scheme file as the host reads it for the page and answers with it: any bytes, read whole
// through a file that hands them over in pieces of any size (or fails part way), then put into
// the JSON answer. The rules: the file is read whole exactly when it fits the limit and every
// read succeeds, its text the file's bytes; too large is told apart from unreadable; and the
// answer is valid UTF-8 and JSON whose text reads back as the file's bytes, each byte that is
// not UTF-8 shown as U+FFFD.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>

#include "fuzz_target.hpp"
#include "pendalo/host/page_files.hpp"
#include "text_rules.hpp"

using namespace pendalo::host;
using pendalo::fuzz::read_json_string;
using pendalo::fuzz::replacing_invalid_utf8;
using pendalo::fuzz::valid_utf8;

namespace {

// The one field `name` of the answer `json`, after `"name":`.
std::optional<std::string> field(std::string_view json, std::string_view name) {
  const std::string key = "\"" + std::string(name) + "\":";
  const auto at = json.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  auto value = read_json_string(json.substr(at + key.size()));
  if (!value) return std::nullopt;
  return value->value;
}

}  // namespace

void pendalo::fuzz::exercise(std::span<const std::uint8_t> input) {
  FuzzedDataProvider in(input.data(), input.size());
  const std::size_t limit = in.ConsumeIntegralInRange<std::size_t>(0, 64);
  const std::size_t fail_at = in.ConsumeIntegralInRange<std::size_t>(0, 200);
  const std::string piece_sizes = in.ConsumeBytesAsString(8);
  const std::string bytes = in.ConsumeRemainingBytesAsString();

  std::size_t given = 0;
  std::size_t reads = 0;
  bool failed = false;
  const ReadSome read_some = [&](char* into, std::size_t room) -> Result<std::size_t> {
    PENDALO_FUZZ_CHECK(room > 0);
    if (given >= fail_at && fail_at < bytes.size()) {
      failed = true;
      return Error{"the disk went away"};
    }
    const std::size_t wanted =
        piece_sizes.empty()
            ? room
            : 1 + static_cast<unsigned char>(piece_sizes[reads % piece_sizes.size()]);
    const std::size_t n = std::min({room, wanted, bytes.size() - given});
    std::copy_n(bytes.data() + given, n, into);
    given += n;
    ++reads;
    return n;
  };
  const FileRead file = read_whole("/tmp/x.pendalo", limit, read_some);
  if (failed) {
    PENDALO_FUZZ_CHECK(!file.ok && file.error.failure == FileFailure::unreadable);
  } else if (bytes.size() > limit) {
    PENDALO_FUZZ_CHECK(!file.ok && file.error.failure == FileFailure::too_large);
  } else {
    PENDALO_FUZZ_CHECK(file.ok && file.text == bytes);
  }

  // The answer the page gets, for the file's bytes as read.
  FileRead whole;
  whole.path = bytes;
  whole.ok = true;
  whole.text = bytes;
  const std::string answer = opened_answer(whole);
  PENDALO_FUZZ_CHECK(valid_utf8(answer));
  const std::string shown = replacing_invalid_utf8(bytes);
  PENDALO_FUZZ_CHECK(field(answer, "text") == shown);
  PENDALO_FUZZ_CHECK(field(answer, "name") == shown);

  const std::string literal = json_string(bytes);
  auto read_back = read_json_string(literal);
  PENDALO_FUZZ_CHECK(read_back && read_back->end == literal.size() && read_back->value == shown);
}
