#pragma once
// A file that appears under its name only when complete: it is written under a temporary name
// in the same folder (so the rename cannot cross file systems) and renamed over the target at
// the end. A cancel, a full disk or a crash leaves at most the temporary file, never half a file
// under the name the user chose.
#include <filesystem>
#include <string>

#include "pendalo/host/result.hpp"

namespace pendalo::host {

// A name beside `target` that no file has yet: ".<name>.part-<random>". Errors when the
// target's folder does not exist or the target is a folder.
Result<std::filesystem::path> temporary_beside(const std::filesystem::path& target);

// Moves the finished `temporary` over `target`, replacing any file there.
Outcome replace_with(const std::filesystem::path& temporary, const std::filesystem::path& target);

// Removes a temporary file that will not be finished; a missing one is no error.
void discard(const std::filesystem::path& temporary) noexcept;

}  // namespace pendalo::host
