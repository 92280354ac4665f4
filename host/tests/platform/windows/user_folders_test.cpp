// The per-user folder under %LOCALAPPDATA%, pointed at temporary folders.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pendalo/host/platform.hpp"
#include "pendalo/host/windows/instance_guard.hpp"
#include "pendalo/host/windows/user_folders.hpp"
#include "pendalo/host/windows/wide_text.hpp"
#include "temp_dir.hpp"

using namespace pendalo::host;
using namespace pendalo::host::windows;
namespace fs = std::filesystem;

namespace {

// Sets LOCALAPPDATA for one test and puts back what was there.
struct LocalAppData {
  std::wstring saved;
  bool had;
  explicit LocalAppData(const wchar_t* value) {
    // 32768 wide characters fits the longest value Windows allows, so one call reads any value,
    // and length is then its character count without the terminator.
    wchar_t buffer[32768];
    DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, 32768);
    // A return of zero counts as absent, so the destructor deletes the variable rather than
    // leaving it set to an empty value.
    had = length > 0;
    saved.assign(buffer, length);
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", value);
  }
  ~LocalAppData() { ::SetEnvironmentVariableW(L"LOCALAPPDATA", had ? saved.c_str() : nullptr); }
};

const std::string app_id = "org.pendalo.Pendalo";

}  // namespace

// The known folder must be drive-qualified: for "C:\Users\Zoë\AppData\Local", characters 1 and 2
// are ":\". Every fallback case below is compared with this value.
TEST(UserFolders, LocalAppDataIsTheEnvironmentsWhenAbsoluteElseTheKnownFolder) {
  auto known = local_app_data(nullptr);
  ASSERT_TRUE(known.ok()) << known.error().message;
  ASSERT_GE(known.value().size(), 3u);
  EXPECT_EQ(known.value().substr(1, 2), ":\\") << known.value();

  struct Case {
    const wchar_t* value;
    std::string expected;  // empty: the known folder
  };
  // Drive and UNC paths are taken as given, with a trailing separator dropped; relative, empty and
  // root-relative values such as "\AppData", which lacks a drive, fall back to the known folder.
  const Case cases[] = {
      {L"D:\\Users\\Zo\u00eb\\AppData\\Local", "D:\\Users\\Zoë\\AppData\\Local"},
      {L"D:\\Users\\Zo\u00eb\\AppData\\Local\\", "D:\\Users\\Zoë\\AppData\\Local"},
      {L"\\\\server\\home\\local", "\\\\server\\home\\local"},
      {L"AppData\\Local", ""},  // relative: depends on where the program was started from
      {L"", ""},
      {L"\\AppData", ""},
  };
  for (const auto& c : cases) {
    auto found = local_app_data(c.value);
    ASSERT_TRUE(found.ok()) << utf8_from_wide(c.value);
    EXPECT_EQ(found.value(), c.expected.empty() ? known.value() : c.expected)
        << utf8_from_wide(c.value);
  }
}

TEST(UserFolders, TheProgramsFolderIsNamedAfterItsIdentifier) {
  struct Case {
    const char* local_app_data;
    std::string folder;
  };
  // One backslash joins the identifier, and "D:\" already ends in one, so the result is
  // "D:\org.pendalo.Pendalo" with no doubled separator.
  const Case cases[] = {
      {"C:\\Users\\Zoë\\AppData\\Local", "C:\\Users\\Zoë\\AppData\\Local\\" + app_id},
      {"D:\\", "D:\\" + app_id},
      {"\\\\server\\home", "\\\\server\\home\\" + app_id},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(program_folder(c.local_app_data), c.folder);
    auto dirs = profile_dirs_in(c.local_app_data);
    EXPECT_EQ(dirs.data, c.folder + "\\webview");
    EXPECT_EQ(dirs.cache, c.folder + "\\cache");
  }
  // A drive root given with its separator stays a root.
  auto root = local_app_data(L"D:\\");
  ASSERT_TRUE(root.ok());
  // Were the separator stripped, "D:" would name the drive's current directory rather than its
  // root.
  EXPECT_EQ(program_folder(root.value()), "D:\\" + app_id);
}

TEST(UserFolders, TheProfileLivesInTheProgramsFolderUnderLocalAppData) {
  TempDir base{L"folders-"};
  // The variable is set before profile_folders runs, so the expected paths show that the folders
  // follow LOCALAPPDATA as it is at call time.
  LocalAppData pointed(base.path.wstring().c_str());
  auto dirs = platform::profile_folders();
  ASSERT_TRUE(dirs.ok()) << dirs.error().message;
  EXPECT_EQ(dirs.value().data, base.utf8() + "\\" + app_id + "\\webview");
  EXPECT_EQ(dirs.value().cache, base.utf8() + "\\" + app_id + "\\cache");
}

TEST(UserFolders, TheProgramsClaimMakesItsFolderAndLocksAFileThere) {
  TempDir base{L"folders-"};
  auto missing = base.path / L"Local";  // not made yet: a fresh user's first start
  LocalAppData pointed(missing.wstring().c_str());
  // Primary means the lock was taken; the lock file's presence shows that the absent Local folder
  // and the program folder inside it were both created.
  auto claim = claim_for_current_user({{"pendalo"}, "C:\\"});
  ASSERT_EQ(claim.role, InstanceRole::primary) << claim.reason;
  EXPECT_TRUE(fs::exists(missing / L"org.pendalo.Pendalo" / L"instance.lock"));
}

TEST(UserFolders, AFileWhereTheFolderGoesIsAClearError) {
  TempDir base{L"folders-"};
  // A plain file holds the program folder's name, so creating the folder there has to fail.
  std::ofstream(base.path / L"org.pendalo.Pendalo") << "not a folder";
  auto made = ensure_program_folder(base.utf8());
  ASSERT_FALSE(made.ok());
  EXPECT_NE(made.error().message.find("is not a folder"), std::string::npos)
      << made.error().message;

  LocalAppData pointed(base.path.wstring().c_str());
  // The claim does not fail outright: it falls back to unguarded and carries the same message as
  // its reason.
  auto claim = claim_for_current_user({{"pendalo"}, "C:\\"});
  EXPECT_EQ(claim.role, InstanceRole::unguarded);
  EXPECT_NE(claim.reason.find("is not a folder"), std::string::npos) << claim.reason;
}
