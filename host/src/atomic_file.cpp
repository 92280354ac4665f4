#include "pendalo/host/atomic_file.hpp"

#include <random>
#include <system_error>

namespace pendalo::host {

namespace fs = std::filesystem;

Result<fs::path> temporary_beside(const fs::path& target) {
  std::error_code error;
  if (target.filename().empty()) return Error{"no file name in " + target.string()};
  fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  if (!fs::is_directory(folder, error)) return Error{"no folder " + folder.string()};
  if (fs::is_directory(target, error)) return Error{target.string() + " is a folder"};
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    fs::path candidate = folder / ("." + target.filename().string() + ".part-" + suffix);
    if (!fs::exists(candidate, error) && !error) return candidate;
  }
  return Error{"no free temporary name in " + folder.string()};
}

Outcome replace_with(const fs::path& temporary, const fs::path& target) {
  std::error_code error;
  fs::rename(temporary, target, error);
  if (error) return Error{"cannot rename to " + target.string() + ": " + error.message()};
  return success();
}

void discard(const fs::path& temporary) noexcept {
  std::error_code ignored;
  fs::remove(temporary, ignored);
}

}  // namespace pendalo::host
