// The scheme files a launch is handed: arguments as a desktop or a shell passes them (paths,
// file: URLs, links, anything) with a working folder, and a path given back as the file: URL a
// desktop makes of it, any of its bytes percent-escaped. The rules: a scheme file is an absolute
// path naming a ".pendalo" file, with no control character, within the length limit; a relative
// one is the working folder and the argument joined; at most the limit of them; the arguments
// handed over are the launch's own with each file made absolute, and handing them over again
// changes nothing; and a file: URL gives back the very path it was made from.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_target.hpp"
#include "pendalo/host/deep_link.hpp"

using namespace pendalo::host;

namespace {

bool absolute(const std::string& path) {
  return path.front() == '/' || path.rfind("\\\\", 0) == 0 ||
         (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 &&
          path[1] == ':' && (path[2] == '/' || path[2] == '\\'));
}

bool ends_in_extension(const std::string& path) {
  const std::string_view extension = ".pendalo";
  if (path.size() <= extension.size()) return false;
  std::string tail = path.substr(path.size() - extension.size());
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == extension;
}

void check_file(const std::optional<std::string>& path, const std::string& arg,
                const std::string& cwd) {
  if (!path) return;
  PENDALO_FUZZ_CHECK(!path->empty() && absolute(*path) && ends_in_extension(*path));
  PENDALO_FUZZ_CHECK(path->size() <= max_file_path_bytes);
  PENDALO_FUZZ_CHECK(std::none_of(path->begin(), path->end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  }));
  // A relative argument lands inside the working folder.
  const bool url =
      arg.size() >= 5 && std::equal(arg.begin(), arg.begin() + 5, "file:", [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
      });
  if (!url && !absolute(arg)) {
    PENDALO_FUZZ_CHECK(path->rfind(cwd, 0) == 0 && path->size() > cwd.size());
    PENDALO_FUZZ_CHECK(path->substr(path->size() - arg.size()) == arg);
  }
}

// `path` as a file: URL, each byte escaped or not as `escape` says, the ones a URL cannot hold
// always.
std::string file_url(const std::string& path, FuzzedDataProvider& in) {
  std::string url = in.ConsumeBool()   ? "file://"
                    : in.ConsumeBool() ? "file://localhost"
                                       : "FILE://";
  if (path.front() != '/') url += '/';
  for (char c : path) {
    const auto u = static_cast<unsigned char>(c);
    const bool must = u < 0x21 || u >= 0x7f || c == '%' || c == '?' || c == '#';
    if (must || (c != '/' && in.ConsumeBool())) {
      char escape[4];
      std::snprintf(escape, sizeof escape, in.ConsumeBool() ? "%%%02X" : "%%%02x", u);
      url += escape;
    } else {
      url += c;
    }
  }
  return url;
}

}  // namespace

void pendalo::fuzz::exercise(std::span<const std::uint8_t> input) {
  FuzzedDataProvider in(input.data(), input.size());
  const std::string cwd = in.ConsumeRandomLengthString(128);
  std::vector<std::string> args = {"/usr/bin/pendalo"};
  while (in.remaining_bytes() > 0 && args.size() < 24)
    args.push_back(in.ConsumeRandomLengthString(256));

  for (std::size_t i = 1; i < args.size(); ++i)
    check_file(scheme_file_path(args[i], cwd), args[i], cwd);
  const auto files = scheme_file_paths(args, cwd);
  PENDALO_FUZZ_CHECK(files.size() <= max_file_arguments);

  const auto handed = hand_over_arguments(args, cwd);
  PENDALO_FUZZ_CHECK(handed.size() == args.size() && handed.front() == args.front());
  for (std::size_t i = 1; i < args.size(); ++i) {
    const auto path = scheme_file_path(args[i], cwd);
    PENDALO_FUZZ_CHECK(handed[i] == (path ? *path : args[i]));
  }
  // The running instance finds the same files in what it was handed.
  PENDALO_FUZZ_CHECK(hand_over_arguments(handed, cwd) == handed);

  // Every file found comes back from the URL a desktop would make of it.
  for (const auto& file : files) {
    // A Windows path's URL keeps its drive letter's form, and "file:///C:/…" is read as one.
    if (file.front() != '/' || (file.size() >= 3 && file[2] == ':')) continue;
    FuzzedDataProvider escapes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    const std::string url = file_url(file, escapes);
    PENDALO_FUZZ_CHECK(scheme_file_path(url, "") == file);
  }
}
