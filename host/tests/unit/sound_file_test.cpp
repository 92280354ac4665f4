#include <gtest/gtest.h>
#include <sndfile.hh>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

#include "pendalo/host/export_session.hpp"
#include "pendalo/host/page_export.hpp"
#include "pendalo/host/sound_file.hpp"

using namespace pendalo::host;
namespace fs = std::filesystem;

namespace {

class SoundFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() /
        ("pendalo-sound-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Every name in the folder: a temporary file left behind shows here.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_))
      found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  }
  fs::path folder_;
};

// One second of a 1 kHz sine at half scale, left, and its negative, right.
std::vector<float> tone(int rate) {
  std::vector<float> frames;
  for (int k = 0; k < rate; ++k) {
    float v = 0.5f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * k / rate));
    frames.push_back(v);
    frames.push_back(-v);
  }
  return frames;
}

}  // namespace

TEST_F(SoundFileTest, WritesEachContainerRateAndDepthAsAsked) {
  struct Case {
    const char* name;
    int rate;
    int bits;
    int sndfile_format;
  };
  const Case cases[] = {
      {"a.wav", 44100, 16, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"b.WAV", 48000, 24, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
      {"c.flac", 96000, 16, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"d.Flac", 48000, 24, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
  };
  for (const auto& c : cases) {
    auto format = sound_format(c.name, c.rate, c.bits, 2);
    ASSERT_TRUE(format) << c.name;
    auto writer = SoundFileWriter::open(folder_ / c.name, format.value());
    ASSERT_TRUE(writer) << writer.error().message;
    auto frames = tone(c.rate);
    // In pieces, as the page posts them.
    std::size_t half = frames.size() / 4 * 2;
    ASSERT_TRUE(writer.value().write(frames.data(), half / 2));
    ASSERT_TRUE(writer.value().write(frames.data() + half, (frames.size() - half) / 2));
    EXPECT_FALSE(fs::exists(folder_ / c.name)) << "named before it is complete";
    ASSERT_TRUE(writer.value().commit());

    SndfileHandle read((folder_ / c.name).string());
    ASSERT_EQ(read.error(), SF_ERR_NO_ERROR) << c.name;
    EXPECT_EQ(read.format(), c.sndfile_format) << c.name;
    EXPECT_EQ(read.samplerate(), c.rate);
    EXPECT_EQ(read.channels(), 2);
    ASSERT_EQ(read.frames(), c.rate);
    std::vector<float> back(frames.size());
    read.readf(back.data(), c.rate);
    float worst = 0;
    for (std::size_t i = 0; i < back.size(); ++i)
      worst = std::max(worst, std::abs(back[i] - frames[i]));
    EXPECT_LT(worst, c.bits == 16 ? 1.0f / 32768 * 1.01f : 1.0f / 8388608 * 1.01f) << c.name;
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"a.wav", "b.WAV", "c.flac", "d.Flac"}));
}

TEST_F(SoundFileTest, ClipsRatherThanWrapsPastFullScale) {
  auto writer =
      SoundFileWriter::open(folder_ / "loud.wav", sound_format("loud.wav", 48000, 16, 2).value());
  ASSERT_TRUE(writer);
  const float loud[] = {1.5f, -1.5f};
  ASSERT_TRUE(writer.value().write(loud, 1));
  ASSERT_TRUE(writer.value().commit());
  SndfileHandle read((folder_ / "loud.wav").string());
  short back[2] = {};
  read.readf(back, 1);
  EXPECT_EQ(back[0], 32767);
  EXPECT_LE(back[1], -32767);
}

TEST_F(SoundFileTest, AnAbandonedFileLeavesNothingAndAnOldFileStandsUntilTheNewOneIsComplete) {
  std::ofstream(folder_ / "take.wav") << "the old take";
  auto format = sound_format("take.wav", 48000, 24, 2).value();
  auto frames = tone(48000);
  {
    auto writer = SoundFileWriter::open(folder_ / "take.wav", format);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer.value().write(frames.data(), 1000));
    EXPECT_EQ(names().size(), 2u) << "the temporary file lies beside the target";
    writer.value().abandon();
  }
  EXPECT_EQ(names(), std::vector<std::string>{"take.wav"});
  {
    // Dropped without commit, as when an export fails half way.
    auto writer = SoundFileWriter::open(folder_ / "take.wav", format);
    ASSERT_TRUE(writer.value().write(frames.data(), 1000));
  }
  EXPECT_EQ(names(), std::vector<std::string>{"take.wav"});
  std::ifstream old(folder_ / "take.wav");
  std::string text((std::istreambuf_iterator<char>(old)), {});
  EXPECT_EQ(text, "the old take");

  auto writer = SoundFileWriter::open(folder_ / "take.wav", format);
  ASSERT_TRUE(writer.value().write(frames.data(), 1000));
  ASSERT_TRUE(writer.value().commit());
  EXPECT_EQ(names(), std::vector<std::string>{"take.wav"});
  EXPECT_EQ(SndfileHandle((folder_ / "take.wav").string()).frames(), 1000);
}

TEST_F(SoundFileTest, RefusesWhatCannotBeWritten) {
  fs::create_directories(folder_ / "sub.wav");
  fs::create_directories(folder_ / "locked");
  fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  bool root = std::ofstream(folder_ / "locked" / "probe").good();
  fs::remove(folder_ / "locked" / "probe");
  auto format = sound_format("x.wav", 48000, 16, 2).value();
  std::vector<fs::path> refused = {folder_ / "missing" / "x.wav", folder_ / "sub.wav"};
  if (!root) refused.push_back(folder_ / "locked" / "x.wav");
  for (const auto& path : refused) {
    auto writer = SoundFileWriter::open(path, format);
    ASSERT_FALSE(writer) << path;
    EXPECT_NE(writer.error().message.find(path.string()), std::string::npos)
        << writer.error().message;
  }
  fs::permissions(folder_ / "locked", fs::perms::owner_all);
  EXPECT_EQ(names(), (std::vector<std::string>{"locked", "sub.wav"}));
  EXPECT_TRUE(fs::is_empty(folder_ / "locked"));

  EXPECT_FALSE(sound_format("x.mp3", 48000, 16, 2));
  EXPECT_FALSE(sound_format("x.wav", 22050, 16, 2));
  EXPECT_FALSE(sound_format("x.wav", 48000, 8, 2));
  EXPECT_FALSE(sound_format("x.wav", 48000, 16, 0));
}

TEST_F(SoundFileTest, TheSessionWritesWhatThePagePostsAndNamesItOnlyWhenDone) {
  using Clock = ExportSession::Clock;
  auto t0 = Clock::now();
  auto format = sound_format("s.wav", 48000, 16, 2).value();
  // Two frames of (0.5, -0.5) as the page posts them: base64 of little-endian floats.
  const std::string piece = "AAAAPwAAAL8AAAA/AAAAvw==";
  {
    ExportSession session(SoundFileWriter::open(folder_ / "s.wav", format).value(), t0);
    EXPECT_FALSE(session.receive("chunk", piece, t0));
    EXPECT_FALSE(session.receive("chunk", piece, t0));
    EXPECT_FALSE(fs::exists(folder_ / "s.wav"));
    EXPECT_TRUE(session.receive("done", "", t0));
    ASSERT_TRUE(session.result());
    EXPECT_EQ(SndfileHandle((folder_ / "s.wav").string()).frames(), 4);
  }
  const std::pair<std::string, std::string> failures[] = {
      {"error", "no ball swings in this scene"},
      {"chunk", "AAAAPwAAAL8AAAA"},   // cut short
      {"chunk", "AAAAPw=="},          // half a frame
      {"chunk", "AAAA*wAAAL8AAAA/"},  // not base64
  };
  for (const auto& [kind, text] : failures) {
    ExportSession session(SoundFileWriter::open(folder_ / "f.wav", format).value(), t0);
    session.receive("chunk", piece, t0);
    EXPECT_TRUE(session.receive(kind, text, t0)) << text;
    EXPECT_FALSE(session.result()) << text;
    EXPECT_TRUE(session.receive("done", "", t0)) << "over is over";
    EXPECT_FALSE(fs::exists(folder_ / "f.wav")) << text;
  }
  ExportSession silent(SoundFileWriter::open(folder_ / "f.wav", format).value(), t0);
  EXPECT_FALSE(silent.check(t0 + std::chrono::seconds(59)));
  EXPECT_TRUE(silent.check(t0 + std::chrono::seconds(61)));
  EXPECT_FALSE(silent.result());
  EXPECT_EQ(names(), std::vector<std::string>{"s.wav"});
}

TEST(ExportJobScript, HandsThePageTheFileTextIntact) {
  ExportJob job;
  job.bars = 8;
  job.sample_rate = 44100;
  std::string script = export_job_script(job, "{\"name\":\"a\\\"b\"}\n\x01\xe2\x80\xa8");
  EXPECT_EQ(
      script,
      "window.pendaloExportJob = Object.freeze({\"scheme\":\"{\\\"name\\\":\\\"a\\\\\\\"b\\\"}"
      "\\u000a\\u0001\\u2028\",\"length\":{\"bars\":8},\"sampleRate\":44100});");
  // No length given: the page knows a scheme's default and that a routine renders whole.
  job.bars.reset();
  EXPECT_NE(export_job_script(job, "").find("\"length\":{},"), std::string::npos);
}

TEST(PageExportFormat, TheExtensionFollowsTheFormat) {
  struct Case {
    const char* format;
    const char* path;
    const char* written;
  };
  const Case cases[] = {
      {"wav16", "/m/track", "/m/track.wav"},
      {"wav24", "/m/track.WAV", "/m/track.WAV"},
      {"flac", "/m/track.wav", "/m/track.wav.flac"},
      {"flac", "/m/Track.Flac", "/m/Track.Flac"},
  };
  for (const auto& c : cases) {
    auto format = page_export_format(c.format);
    ASSERT_TRUE(format) << c.format;
    EXPECT_EQ(path_for_format(c.path, format->container), c.written) << c.path;
  }
  EXPECT_FALSE(page_export_format("mp3"));
  EXPECT_EQ(page_export_format("wav16")->bits, 16);
}

TEST_F(SoundFileTest, AnExportFromThePageIsNamedOnlyWhenDoneAndLeavesNothingWhenCancelled) {
  const auto t0 = PageExport::Clock::now();
  // A piece of two frames: four little-endian floats of 0.25 as base64.
  const std::string piece = "AACAPgAAgD4AAIA+AACAPg==";
  PageExport exporting;
  std::string begun = exporting.begin((folder_ / "kept").string(), "flac", "48000", t0);
  EXPECT_NE(begun.find("\"ok\":true"), std::string::npos) << begun;
  EXPECT_NE(begun.find("kept.flac"), std::string::npos) << begun;
  EXPECT_EQ(exporting.chunk(piece, t0), "{\"ok\":true}");
  EXPECT_EQ(names().size(), 1u);
  EXPECT_TRUE(names()[0] != "kept.flac") << "named before it is done";
  EXPECT_NE(exporting.done(t0).find("\"ok\":true"), std::string::npos);
  EXPECT_EQ(names(), std::vector<std::string>{"kept.flac"});
  SndfileHandle kept((folder_ / "kept.flac").string());
  EXPECT_EQ(kept.frames(), 2);

  exporting.begin((folder_ / "dropped").string(), "wav16", "44100", t0);
  exporting.chunk(piece, t0);
  EXPECT_EQ(exporting.cancel(), "{\"ok\":true}");
  EXPECT_EQ(names(), std::vector<std::string>{"kept.flac"});

  // Refusals answer with a reason and leave no file.
  for (auto [path, format, rate] :
       {std::tuple{folder_ / "nowhere" / "a", "wav24", "48000"},
        std::tuple{folder_ / "b", "mp3", "48000"}, std::tuple{folder_ / "c", "wav24", "22050"},
        std::tuple{folder_ / "d", "wav24", "48k"}}) {
    std::string answer = exporting.begin(path.string(), format, rate, t0);
    EXPECT_NE(answer.find("\"ok\":false"), std::string::npos) << answer;
  }
  EXPECT_NE(exporting.chunk(piece, t0).find("\"ok\":false"), std::string::npos);
  exporting.begin((folder_ / "bad").string(), "wav24", "48000", t0);
  EXPECT_NE(exporting.chunk("not base64!", t0).find("\"ok\":false"), std::string::npos);
  EXPECT_EQ(names(), std::vector<std::string>{"kept.flac"});
}
