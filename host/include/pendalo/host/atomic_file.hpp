#pragma once
// A file that appears under its name only when complete: it is written under a temporary name
// in the same folder (so the rename cannot cross file systems), flushed to the disk and renamed
// over the target at the end. A cancel, a full disk or a crash leaves at most the temporary
// file, never half a file under the name the user chose. Scheme files and sound files are both
// written this way; the system calls underneath are each platform's (file_access.hpp).
//
// Paths are UTF-8 throughout, whatever the system's own encoding.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pendalo/host/file_access.hpp"
#include "pendalo/host/page_files.hpp"
#include "pendalo/host/result.hpp"

namespace pendalo::host {

// A file just created beside its target, held open: a sound file is written through it.
struct TemporaryFile {
  std::string path;
  std::unique_ptr<platform::OpenFile> file;
};

// Creates a file beside `target` under a name no file has yet (temporary_sibling with a random
// part) and holds it open; errors as temporary_beside.
Result<TemporaryFile, FileError> open_temporary_beside(const std::string& target);

// Creates a file beside `target` under a name no file has yet (temporary_sibling with a random
// part), holding `bytes`, and returns its path. Errors, leaving nothing behind, when the
// target's folder is missing or cannot be written, when the target is a folder, or when the
// bytes do not fit.
Result<std::string, FileError> temporary_beside(const std::string& target,
                                                std::string_view bytes = {});

// Flushes the finished `temporary` to the disk and renames it over `target`, replacing any file
// there (platform::flush_and_rename says what becomes of its permissions). A failure removes
// the temporary file and leaves `target` as it was.
std::optional<FileError> replace_with(const std::string& temporary, const std::string& target);

// Removes a temporary file that will not be finished; a missing one is no error.
void discard(const std::string& temporary) noexcept;

// The whole write of a small file: `path` holds its old content or all of `bytes`, never a
// part, and a failure leaves no temporary file behind.
std::optional<FileError> replace_file(const std::string& path, std::string_view bytes);

}  // namespace pendalo::host
