// Reads and writes real files in a temporary folder; a full disk is a file-size limit.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pendalo/host/atomic_file.hpp"
#include "pendalo/host/file_access.hpp"

using namespace pendalo::host;
namespace fs = std::filesystem;

namespace {

// The destructor restores 0700 before deleting, because a test that leaves the folder at 0500
// would otherwise stop remove_all from removing its entries.
struct TempDir {
  std::string path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "pendalo-files-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    ::chmod(path.c_str(), 0700);
    fs::remove_all(path);
  }
  std::string at(const std::string& name) const { return path + "/" + name; }
  // The names are sorted so the comparison with an expected vector does not depend on directory
  // order.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path)) found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  }
};

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(FileAccess, ReplacesAFileWholeAndKeepsItsPermissions) {
  TempDir dir;
  std::string path = dir.at("Waltz.pendalo");
  // replace_file returns an optional error, and an empty one means the file was written.
  ASSERT_FALSE(replace_file(path, "first").has_value());
  EXPECT_EQ(contents(path), "first");
  ::chmod(path.c_str(), 0640);
  ASSERT_FALSE(replace_file(path, "second, longer").has_value());
  EXPECT_EQ(contents(path), "second, longer");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The 0640 set on the old file must survive the replacement, and the 07777 mask compares the
  // special bits as well.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Exactly one entry shows that no temporary file was left behind.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"Waltz.pendalo"});
}

TEST(FileAccess, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  std::string path = dir.at("Gig.pendalo");
  put(path, "old");
  // A file-size limit fails the write the way a full disk does (EFBIG, once SIGXFSZ is ignored).
  struct sigaction ignore {};
  // SIGXFSZ would otherwise end the process when the limit is crossed, so it is ignored here.
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ::sigaction(SIGXFSZ, &ignore, &before);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // An 8-byte limit is far below the 4096 bytes written, so the write has to fail.
  small.rlim_cur = 8;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto error = replace_file(path, std::string(4096, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &before, nullptr);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->failure, FileFailure::disk_full);
  EXPECT_EQ(contents(path), "old");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"Gig.pendalo"});
}

TEST(FileAccess, SavesUnderANameAsLongAsTheSystemAllows) {
  TempDir dir;
  for (std::size_t length : {234u, 250u, 255u}) {
    // The ".pendalo" suffix is 8 characters long, so each name is exactly length characters: 234
    // gives 226 'n' characters plus the suffix.
    std::string name = std::string(length - 8, 'n') + ".pendalo";
    auto error = replace_file(dir.at(name), "whole");
    // error->detail is evaluated only when the assertion fails, which is when the error is
    // present.
    ASSERT_FALSE(error.has_value()) << length << ": " << error->detail;
    EXPECT_EQ(contents(dir.at(name)), "whole");
    std::remove(dir.at(name).c_str());
  }
  EXPECT_TRUE(dir.names().empty());
}

TEST(FileAccess, AFolderThatCannotBeWrittenChangesNothing) {
  TempDir dir;
  // One target has no parent folder and the other has a plain file as its parent, and both must
  // fail.
  EXPECT_TRUE(replace_file(dir.at("missing/a.pendalo"), "x").has_value());
  put(dir.at("plain"), "not a folder");
  EXPECT_TRUE(replace_file(dir.at("plain/a.pendalo"), "x").has_value());
  EXPECT_EQ(contents(dir.at("plain")), "not a folder");
  // Root ignores folder permissions, so the 0500 case below could not fail.
  if (::geteuid() == 0) GTEST_SKIP() << "skipped: root writes into any folder";
  put(dir.at("a.pendalo"), "old");
  ::chmod(dir.path.c_str(), 0500);
  auto error = replace_file(dir.at("a.pendalo"), "new");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->failure, FileFailure::denied);
  EXPECT_EQ(contents(dir.at("a.pendalo")), "old");
}

TEST(FileAccess, ReadsWholeFilesUpToTheLimitAndRefusesTheRest) {
  TempDir dir;
  // A file of exactly max_page_file_bytes is accepted, and one byte more must be refused as
  // too_large.
  put(dir.at("ok.pendalo"), std::string(max_page_file_bytes, 'a'));
  put(dir.at("big.pendalo"), std::string(max_page_file_bytes + 1, 'a'));
  auto ok = platform::read_file(dir.at("ok.pendalo"), max_page_file_bytes);
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.text.size(), max_page_file_bytes);
  struct Case {
    std::string path;
    FileFailure failure;
  };
  // A missing file, a folder and a device must all be reported as unreadable, not as too_large.
  const Case refused[] = {
      {dir.at("big.pendalo"), FileFailure::too_large},
      {dir.at("none.pendalo"), FileFailure::unreadable},
      {dir.path, FileFailure::unreadable},
      {"/dev/zero", FileFailure::unreadable},
  };
  for (const auto& c : refused) {
    auto read = platform::read_file(c.path, max_page_file_bytes);
    EXPECT_FALSE(read.ok) << c.path;
    EXPECT_EQ(read.error.failure, c.failure) << c.path;
    // Even on failure, the result carries back the path that was asked for.
    EXPECT_EQ(read.path, c.path);
  }
}
