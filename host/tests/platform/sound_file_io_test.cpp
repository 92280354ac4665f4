// The encoder's way to the disk, on each system's own file calls: the file created under a name
// outside ASCII (wide on Windows) is the one written, moved about in, read back and measured;
// and a call that fails answers as the encoder expects while the failure is kept for the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "pendalo/host/atomic_file.hpp"
#include "pendalo/host/sound_file_io.hpp"

using namespace pendalo::host;
namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& path) {
  auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

struct Folder {
  fs::path path = fs::temp_directory_path() /
                  fs::path(u8"pendalo-s\u00f6und-" +
                           std::u8string(reinterpret_cast<const char8_t*>(
                               ::testing::UnitTest::GetInstance()->current_test_info()->name())));
  Folder() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

}  // namespace

TEST(SoundFileIo, WritesMovesReadsBackAndMeasuresTheFileItCreated) {
  Folder folder;
  auto temporary = open_temporary_beside(utf8(folder.path / u8"kl\u00e4ng.wav"));
  ASSERT_TRUE(temporary) << temporary.error().detail;
  SoundFileIo io(*temporary.value().file);
  EXPECT_EQ(io.write("RIFF----WAVE", 12), 12);
  EXPECT_EQ(io.length(), 12);
  // A header filled in once the data is written, as an encoder does.
  EXPECT_EQ(io.seek(4, SoundFileIo::from_start), 4);
  EXPECT_EQ(io.write("\x04\0\0\0", 4), 4);
  EXPECT_EQ(io.tell(), 8);
  EXPECT_EQ(io.seek(-2, SoundFileIo::from_end), 10);
  EXPECT_EQ(io.seek(-10, SoundFileIo::from_here), 0);
  char back[16] = {};
  EXPECT_EQ(io.read(back, sizeof back), 12) << "the end of the file ends the read";
  EXPECT_EQ(std::string(back, 12), std::string("RIFF\x04\0\0\0WAVE", 12));
  EXPECT_FALSE(io.failure());
  // Before the start, or counted from nowhere: refused without a call to the system.
  EXPECT_EQ(io.seek(-13, SoundFileIo::from_end), -1);
  EXPECT_EQ(io.seek(0, 7), -1);
  EXPECT_FALSE(io.failure());

  // Once the file is gone from under the encoder every call fails; the first failure is kept.
  ASSERT_FALSE(temporary.value().file->close());
  EXPECT_EQ(io.write("data", 4), 0);
  auto first = io.failure();
  ASSERT_TRUE(first);
  EXPECT_EQ(io.read(back, 4), 0);
  EXPECT_EQ(io.seek(0, SoundFileIo::from_start), -1);
  EXPECT_EQ(io.failure()->detail, first->detail);
  discard(temporary.value().path);
  EXPECT_TRUE(fs::is_empty(folder.path));
}
