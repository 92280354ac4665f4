// The name the page suggests for a saved scheme or sound file, as the save dialog is handed it:
// any text, with each extension the program saves. The rules: the name is a bare file name every
// system accepts (no separator, reserved character or control character, no space at its start,
// no dot or space before its extension, not a Windows device, at most 200 bytes before the
// extension, never empty) ending in the extension in lower case; valid UTF-8 in gives valid
// UTF-8 out; and a name already safe is kept as it is.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "fuzz_target.hpp"
#include "pendalo/host/file_dialog.hpp"
#include "text_rules.hpp"

using namespace pendalo::host;

namespace {

bool device(std::string base) {
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  std::transform(base.begin(), base.end(), base.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
  return base.size() == 4 && (base.rfind("com", 0) == 0 || base.rfind("lpt", 0) == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

}  // namespace

void pendalo::fuzz::exercise(std::span<const std::uint8_t> input) {
  FuzzedDataProvider in(input.data(), input.size());
  constexpr const char* extensions[] = {".pendalo", ".wav", ".flac", ".WAV"};
  const std::string extension = in.PickValueInArray(extensions);
  const std::string name = in.ConsumeRemainingBytesAsString();

  const std::string safe = safe_file_name(name, extension);
  std::string lower_extension = extension;
  std::transform(lower_extension.begin(), lower_extension.end(), lower_extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  PENDALO_FUZZ_CHECK(safe.size() > lower_extension.size() &&
                     safe.substr(safe.size() - lower_extension.size()) == lower_extension);
  const std::string base = safe.substr(0, safe.size() - lower_extension.size());
  PENDALO_FUZZ_CHECK(!base.empty() && base.size() <= 200);
  PENDALO_FUZZ_CHECK(std::none_of(base.begin(), base.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f ||
           std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
  }));
  PENDALO_FUZZ_CHECK(base.front() != ' ' && base.back() != ' ' && base.back() != '.');
  PENDALO_FUZZ_CHECK(!device(base));
  if (valid_utf8(name)) PENDALO_FUZZ_CHECK(valid_utf8(safe));
  PENDALO_FUZZ_CHECK(safe_file_name(safe, extension) == safe);
  // The dialogs suggest the same name for the same text.
  PENDALO_FUZZ_CHECK(scheme_save_dialog(name).suggested_name == safe_file_name(name, ".pendalo"));
}
