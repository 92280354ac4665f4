// Reads and writes real files under Wine, in a folder whose name is outside ASCII. A full disk
// cannot be made here; what its codes mean to the player is checked as a table.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "pendalo/host/atomic_file.hpp"
#include "pendalo/host/file_access.hpp"
#include "pendalo/host/windows/file_failure.hpp"
#include "pendalo/host/windows/handle.hpp"
#include "pendalo/host/windows/wide_text.hpp"
#include "temp_dir.hpp"

using namespace pendalo::host;
using namespace pendalo::host::windows;
namespace fs = std::filesystem;

namespace {

// Gives each test a fresh temporary folder with a prefix. at() builds the UTF-8 path that the code
// under test is given, joined with a backslash. native() builds the wide path that the test's own
// checks use, so both routes name the same file.
struct Folder : TempDir {
  Folder() : TempDir(L"files-") {}
  std::string at(const std::string& name) const { return utf8() + "\\" + name; }
  fs::path native(const std::string& name) const { return path / wide_from_utf8(name); }
  // Sorting makes the comparison independent of directory order, and any temporary file left
  // behind shows up as an extra name.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path))
      found.push_back(utf8_from_wide(entry.path().filename().wstring()));
    std::sort(found.begin(), found.end());
    return found;
  }
  std::string contents(const std::string& name) const {
    std::ifstream in(native(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The stream is a temporary, so it closes at the end of the statement and the file is complete
  // before the next step reads or locks it.
  void put(const std::string& name, const std::string& text) const {
    std::ofstream(native(name), std::ios::binary) << text;
  }
};

}  // namespace

TEST(WindowsFileAccess, ReplacesAFileWholeUnderAnyName) {
  Folder dir;
  // The name holds both two-byte and three-byte UTF-8 sequences, so the conversion to wide text is
  // exercised beyond Latin-1.
  const std::string name = "Vals \xc3\xb1 \xe2\x99\xa9.pendalo";  // "Vals ñ ♩.pendalo"
  // An empty optional means success. The contents grow and then shrink to nothing, so a replace
  // that kept old tail bytes would show in contents().
  ASSERT_FALSE(replace_file(dir.at(name), "first").has_value());
  EXPECT_EQ(dir.contents(name), "first");
  ASSERT_FALSE(replace_file(dir.at(name), "second, longer").has_value());
  EXPECT_EQ(dir.contents(name), "second, longer");
  ASSERT_FALSE(replace_file(dir.at(name), "").has_value());
  EXPECT_EQ(dir.contents(name), "");
  // After three replaces only the target remains, with no temporary beside it.
  EXPECT_EQ(dir.names(), std::vector<std::string>{name});
}

TEST(WindowsFileAccess, AWriteThatCannotBeMadeChangesNothingAndLeavesNoTemporaryFile) {
  Folder dir;
  dir.put("plain", "not a folder");
  dir.put("locked.pendalo", "old");
  ::SetFileAttributesW(dir.native("locked.pendalo").c_str(), FILE_ATTRIBUTE_READONLY);
  // A folder under the target's name cannot be replaced as a file.
  fs::create_directory(dir.native("sub.pendalo"));
  // Open in another program that shares it with no one.
  dir.put("held.pendalo", "old");
  // Share mode 0 lets no other open succeed while this handle lives, which is the case the table
  // expects as denied.
  Handle held(::CreateFileW(dir.native("held.pendalo").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);
  struct Case {
    std::string path;
    FileFailure failure;
  };
  // A missing parent, a file used as a parent and a folder as the target all read as other.
  // Read-only and held files read as denied.
  const Case refused[] = {
      {dir.at("missing\\a.pendalo"), FileFailure::other},
      {dir.at("plain\\a.pendalo"), FileFailure::other},
      {dir.at("sub.pendalo"), FileFailure::other},
      {dir.at("locked.pendalo"), FileFailure::denied},
      {dir.at("held.pendalo"), FileFailure::denied},
  };
  for (const auto& c : refused) {
    auto error = replace_file(c.path, "new");
    ASSERT_TRUE(error.has_value()) << c.path;
    EXPECT_EQ(error->failure, c.failure) << c.path << ": " << error->detail;
    EXPECT_FALSE(error->detail.empty()) << c.path;
  }
  // The handle is released and read-only cleared before the checks, so the files can be read
  // below.
  held = Handle();
  ::SetFileAttributesW(dir.native("locked.pendalo").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(dir.contents("plain"), "not a folder");
  EXPECT_EQ(dir.contents("locked.pendalo"), "old");
  EXPECT_EQ(dir.contents("held.pendalo"), "old");
  // Every refused write left the folder as it was, with no temporary file added.
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"held.pendalo", "locked.pendalo", "plain", "sub.pendalo"}));
}

TEST(WindowsFileAccess, ReadsWholeFilesUpToTheLimitAndRefusesTheRest) {
  Folder dir;
  const std::string name = "\xc3\xa9t\xc3\xa9.pendalo";  // "été.pendalo"
  // Exactly the limit is read whole; one byte more is refused as too_large.
  dir.put(name, std::string(max_page_file_bytes, 'a'));
  dir.put("big.pendalo", std::string(max_page_file_bytes + 1, 'a'));
  auto ok = platform::read_file(dir.at(name), max_page_file_bytes);
  EXPECT_TRUE(ok.ok) << ok.error.detail;
  EXPECT_EQ(ok.text.size(), max_page_file_bytes);
  struct Case {
    std::string path;
    FileFailure failure;
    std::string says;  // in the detail the page's console shows
  };
  // Each refusal names its kind in the detail. A folder and the NUL device are both unreadable,
  // and the path comes back exactly as asked.
  const Case refused[] = {
      {dir.at("big.pendalo"), FileFailure::too_large, "larger"},
      {dir.at("none.pendalo"), FileFailure::unreadable, "open: "},
      {dir.utf8(), FileFailure::unreadable, "folder"},
      {"NUL", FileFailure::unreadable, "not a regular file"},
  };
  for (const auto& c : refused) {
    auto read = platform::read_file(c.path, max_page_file_bytes);
    EXPECT_FALSE(read.ok) << c.path;
    EXPECT_EQ(read.error.failure, c.failure) << c.path;
    EXPECT_NE(read.error.detail.find(c.says), std::string::npos) << read.error.detail;
    EXPECT_EQ(read.path, c.path);
  }
}

TEST(WindowsFileAccess, SystemCodesReadAsAFullDiskALockOrElse) {
  const std::pair<unsigned long, FileFailure> cases[] = {
      {ERROR_DISK_FULL, FileFailure::disk_full},
      {ERROR_HANDLE_DISK_FULL, FileFailure::disk_full},
      {1295 /* past the disk quota */, FileFailure::disk_full},
      {ERROR_ACCESS_DENIED, FileFailure::denied},
      {ERROR_WRITE_PROTECT, FileFailure::denied},
      {ERROR_SHARING_VIOLATION, FileFailure::denied},
      {ERROR_LOCK_VIOLATION, FileFailure::denied},
      {ERROR_PATH_NOT_FOUND, FileFailure::other},
      {ERROR_INVALID_NAME, FileFailure::other},
  };
  for (const auto& [code, failure] : cases) {
    EXPECT_EQ(write_failure(code), failure) << code;
    // Both routes from a system code agree on its failure.
    EXPECT_EQ(file_error("write", code).failure, failure) << code;
  }
  // rfind at position 0 is a prefix test: the detail begins with the call's name.
  EXPECT_EQ(file_error("write", ERROR_DISK_FULL).detail.rfind("write: ", 0), 0u);
}
