/*
 * Exercises sound-file writing on a real temporary folder. It covers containers, depths, clipping,
 * a temporary file renamed only at commit, and refusals. It checks ExportSession and PageExport,
 * which feed the writer from base64 pieces the page posts, and export_job_script. Two injected
 * file types go through the writer's temporary-file opener. One keeps only a file's head, so a WAV
 * past 4 GiB costs no disk; the other fills its disk at a chosen write.
 */
#include <gtest/gtest.h>
#include <sndfile.hh>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

#include "pendalo/host/atomic_file.hpp"
#include "pendalo/host/export_session.hpp"
#include "pendalo/host/file_access.hpp"
#include "pendalo/host/page_export.hpp"
#include "pendalo/host/sound_file.hpp"

using namespace pendalo::host;
namespace fs = std::filesystem;

namespace {

class SoundFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh folder named by the run's random seed and the test name, cleared
    // first in case an earlier run left it behind.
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
    // Sorting keeps comparisons with expected lists independent of directory order.
    std::sort(found.begin(), found.end());
    return found;
  }
  fs::path folder_;
};

// One second of a 1 kHz sine at half scale, left, and its negative, right.
std::vector<float> tone(int rate) {
  // The tone yields rate frames of two interleaved floats each, so its frame count equals the
  // rate.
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
    // The container follows the extension in any case; the last argument is the channel count.
    auto format = sound_format(c.name, c.rate, c.bits, 2);
    ASSERT_TRUE(format) << c.name;
    auto writer = SoundFileWriter::open(folder_ / c.name, format.value());
    ASSERT_TRUE(writer) << writer.error().message;
    auto frames = tone(c.rate);
    // In pieces, as the page posts them.
    std::size_t half = frames.size() / 4 * 2;
    // Halving the float count, rounded to an even number, keeps each piece a whole number of
    // stereo frames. write takes a frame count, so half floats make half/2 frames.
    ASSERT_TRUE(writer.value().write(frames.data(), half / 2));
    ASSERT_TRUE(writer.value().write(frames.data() + half, (frames.size() - half) / 2));
    // The target name appears only once commit renames the temporary file into place.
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
    // The tolerance is one quantisation step at the depth plus 1%, so any error larger than
    // rounding fails.
    EXPECT_LT(worst, c.bits == 16 ? 1.0f / 32768 * 1.01f : 1.0f / 8388608 * 1.01f) << c.name;
  }
  // No temporary file remains, and each name kept its case.
  EXPECT_EQ(names(), (std::vector<std::string>{"a.wav", "b.WAV", "c.flac", "d.Flac"}));
}

TEST_F(SoundFileTest, ClipsRatherThanWrapsPastFullScale) {
  auto writer =
      SoundFileWriter::open(folder_ / "loud.wav", sound_format("loud.wav", 48000, 16, 2).value());
  ASSERT_TRUE(writer);
  // Samples beyond ±1 must saturate at the 16-bit extremes rather than wrap to the other sign.
  const float loud[] = {1.5f, -1.5f};
  ASSERT_TRUE(writer.value().write(loud, 1));
  ASSERT_TRUE(writer.value().commit());
  SndfileHandle read((folder_ / "loud.wav").string());
  short back[2] = {};
  read.readf(back, 1);
  EXPECT_EQ(back[0], 32767);
  // Either extreme negative value is accepted at the low end.
  EXPECT_LE(back[1], -32767);
}

TEST_F(SoundFileTest, AnAbandonedFileLeavesNothingAndAnOldFileStandsUntilTheNewOneIsComplete) {
  // An existing target lets the test check that it stays untouched until a commit replaces it.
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
  // Both an explicit abandon and destruction without commit leave only the old file, with its
  // contents unchanged.
  EXPECT_EQ(names(), std::vector<std::string>{"take.wav"});
  std::ifstream old(folder_ / "take.wav");
  std::string text((std::istreambuf_iterator<char>(old)), {});
  EXPECT_EQ(text, "the old take");

  auto writer = SoundFileWriter::open(folder_ / "take.wav", format);
  ASSERT_TRUE(writer.value().write(frames.data(), 1000));
  ASSERT_TRUE(writer.value().commit());
  // Commit replaces the old file in place: the folder still holds one name, now with the 1000
  // written frames.
  EXPECT_EQ(names(), std::vector<std::string>{"take.wav"});
  EXPECT_EQ(SndfileHandle((folder_ / "take.wav").string()).frames(), 1000);
}

TEST_F(SoundFileTest, RefusesWhatCannotBeWritten) {
  // Open must refuse a folder named like the target, a missing parent and a read-only folder.
  fs::create_directories(folder_ / "sub.wav");
  fs::create_directories(folder_ / "locked");
  fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  // When a write still succeeds in the read-only folder, that case is skipped rather than failed.
  bool root = std::ofstream(folder_ / "locked" / "probe").good();
  fs::remove(folder_ / "locked" / "probe");
  auto format = sound_format("x.wav", 48000, 16, 2).value();
  std::vector<fs::path> refused = {folder_ / "missing" / "x.wav", folder_ / "sub.wav"};
  if (!root) refused.push_back(folder_ / "locked" / "x.wav");
  for (const auto& path : refused) {
    auto writer = SoundFileWriter::open(path, format);
    ASSERT_FALSE(writer) << path;
    // Each refusal's message names the path it refused.
    EXPECT_NE(writer.error().message.find(path.string()), std::string::npos)
        << writer.error().message;
  }
  // Write permission is restored so TearDown can remove the folder.
  fs::permissions(folder_ / "locked", fs::perms::owner_all);
  EXPECT_EQ(names(), (std::vector<std::string>{"locked", "sub.wav"}));
  EXPECT_TRUE(fs::is_empty(folder_ / "locked"));

  // Formats are refused for an unknown extension, an unsupported rate or depth, or zero channels.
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
    // receive answers true once the session has ended, whether by done or by failure.
    ExportSession session(SoundFileWriter::open(folder_ / "s.wav", format).value(), t0);
    EXPECT_FALSE(session.receive("chunk", piece, t0));
    EXPECT_FALSE(session.receive("chunk", piece, t0));
    EXPECT_FALSE(fs::exists(folder_ / "s.wav"));
    // Two pieces of two frames each give four frames once done commits the file.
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
    // A reported error or a malformed piece ends the session with a failed result and leaves no
    // target file. Later messages change nothing.
    EXPECT_TRUE(session.receive(kind, text, t0)) << text;
    EXPECT_FALSE(session.result()) << text;
    EXPECT_TRUE(session.receive("done", "", t0)) << "over is over";
    EXPECT_FALSE(fs::exists(folder_ / "f.wav")) << text;
  }
  ExportSession silent(SoundFileWriter::open(folder_ / "f.wav", format).value(), t0);
  // A session that hears nothing ends itself once its silence passes a limit between 59 and 61
  // seconds.
  EXPECT_FALSE(silent.check(t0 + std::chrono::seconds(59)));
  EXPECT_TRUE(silent.check(t0 + std::chrono::seconds(61)));
  EXPECT_FALSE(silent.result());
  // Only the one completed export remains; every failed or silent session left nothing behind.
  EXPECT_EQ(names(), std::vector<std::string>{"s.wav"});
}

TEST(ExportJobScript, HandsThePageTheFileTextIntact) {
  ExportJob job;
  job.bars = 8;
  job.sample_rate = 44100;
  // A byte that is not UTF-8 would make the whole script invalid, and the engine drop it.
  std::string script = export_job_script(job, "{\"name\":\"a\\\"b\xff\"}\n\x01\xe2\x80\xa8");
  EXPECT_EQ(script,
            "window.pendaloExportJob = Object.freeze({\"scheme\":\"{\\\"name\\\":\\\"a\\\\\\\"b"
            "\\ufffd\\\"}\\u000a\\u0001\\u2028\",\"length\":{\"bars\":8},\"sampleRate\":44100});");
  // No length given: the page knows a scheme's default and that a routine renders whole.
  job.bars.reset();
  // With bars unset, the length object is present but empty.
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
    // The format's extension is added unless the path already ends with it in any case; a
    // different extension stays and gains the new one.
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
  // begin takes the path, a format word and the rate as text. It answers JSON that names the file
  // with the extension added.
  std::string begun = exporting.begin((folder_ / "kept").string(), "flac", "48000", t0);
  EXPECT_NE(begun.find("\"ok\":true"), std::string::npos) << begun;
  EXPECT_NE(begun.find("kept.flac"), std::string::npos) << begun;
  EXPECT_EQ(exporting.chunk(piece, t0), "{\"ok\":true}");
  // Between chunks the folder's single entry is the temporary file.
  EXPECT_EQ(names().size(), 1u);
  EXPECT_TRUE(names()[0] != "kept.flac") << "named before it is done";
  EXPECT_NE(exporting.done(t0).find("\"ok\":true"), std::string::npos);
  EXPECT_EQ(names(), std::vector<std::string>{"kept.flac"});
  SndfileHandle kept((folder_ / "kept.flac").string());
  EXPECT_EQ(kept.frames(), 2);

  // After a completed export, the same PageExport can begin another.
  exporting.begin((folder_ / "dropped").string(), "wav16", "44100", t0);
  exporting.chunk(piece, t0);
  // cancel leaves no partial file and still answers ok.
  EXPECT_EQ(exporting.cancel(), "{\"ok\":true}");
  EXPECT_EQ(names(), std::vector<std::string>{"kept.flac"});

  // Refusals answer with a reason and leave no file.
  for (auto [path, format, rate] :
       {std::tuple{folder_ / "nowhere" / "a", "wav24", "48000"},
        std::tuple{folder_ / "b", "mp3", "48000"}, std::tuple{folder_ / "c", "wav24", "22050"},
        std::tuple{folder_ / "d", "wav24", "48k"}}) {
    // Each refusal comes from a missing folder, an unknown format, an unsupported rate or a rate
    // that is not a number.
    std::string answer = exporting.begin(path.string(), format, rate, t0);
    EXPECT_NE(answer.find("\"ok\":false"), std::string::npos) << answer;
  }
  // After a failed begin there is no export in progress, so a chunk is refused.
  EXPECT_NE(exporting.chunk(piece, t0).find("\"ok\":false"), std::string::npos);
  exporting.begin((folder_ / "bad").string(), "wav24", "48000", t0);
  // A chunk that is not base64 fails the export, and the final check shows its file was not kept.
  EXPECT_NE(exporting.chunk("not base64!", t0).find("\"ok\":false"), std::string::npos);
  EXPECT_EQ(names(), std::vector<std::string>{"kept.flac"});
}

namespace {

// What a stand-in file saw: the first bytes as written (the header) and how long it grew.
struct Seen {
  // head holds the first bytes as they stand after any rewrites; size is the greatest position
  // reached; writes counts write calls.
  std::string head;
  std::uint64_t size = 0;
  int writes = 0;
};

// A file that keeps only its first 64 KiB, so that a track of many gigabytes costs no disk;
// what lies past them reads as silence.
class HeadOnlyFile final : public platform::OpenFile {
 public:
  explicit HeadOnlyFile(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}
  // Bytes within the first 64 KiB are stored at their position, so a later header rewrite
  // overwrites them. Past that point only the position and the largest size reached are tracked.
  std::optional<FileError> write(const void* bytes, std::size_t size) override {
    constexpr std::uint64_t kept = 65536;
    if (position_ < kept) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, kept - position_));
      if (seen_->head.size() < position_ + n) seen_->head.resize(position_ + n);
      seen_->head.replace(position_, n, static_cast<const char*>(bytes), n);
    }
    position_ += size;
    seen_->size = std::max(seen_->size, position_);
    ++seen_->writes;
    return std::nullopt;
  }
  // A read stops at the recorded size and returns stored bytes, with zeros past the kept head.
  Result<std::size_t, FileError> read(void* into, std::size_t size) override {
    std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, seen_->size - position_));
    auto* out = static_cast<char*>(into);
    for (std::size_t i = 0; i < n; ++i)
      out[i] = position_ + i < seen_->head.size() ? seen_->head[position_ + i] : '\0';
    position_ += n;
    return n;
  }
  std::optional<FileError> seek(std::uint64_t position) override {
    // Seeking anywhere is accepted; a later write there moves the size forward.
    position_ = position;
    return std::nullopt;
  }
  std::uint64_t position() const override { return position_; }
  std::uint64_t size() const override { return seen_->size; }
  std::optional<FileError> close() override { return std::nullopt; }

 private:
  std::shared_ptr<Seen> seen_;
  std::uint64_t position_ = 0;
};

// A real temporary file whose disk fills up at one write (counted from 1; 0 never).
class FillingFile final : public platform::OpenFile {
 public:
  // seen is shared with the test, so a first run can count how many writes a complete file takes.
  FillingFile(std::unique_ptr<platform::OpenFile> real, int full_at, std::shared_ptr<Seen> seen)
      : real_(std::move(real)), full_at_(full_at), seen_(std::move(seen)) {}
  std::optional<FileError> write(const void* bytes, std::size_t size) override {
    // The count rises before the check, so full_at 1 fails the very first write and 0 never
    // matches.
    if (++seen_->writes == full_at_) return FileError{FileFailure::disk_full, "No space left"};
    return real_->write(bytes, size);
  }
  Result<std::size_t, FileError> read(void* into, std::size_t size) override {
    return real_->read(into, size);
  }
  std::optional<FileError> seek(std::uint64_t position) override { return real_->seek(position); }
  std::uint64_t position() const override { return real_->position(); }
  std::uint64_t size() const override { return real_->size(); }
  std::optional<FileError> close() override { return real_->close(); }

 private:
  std::unique_ptr<platform::OpenFile> real_;
  int full_at_;
  std::shared_ptr<Seen> seen_;
};

// Reads four bytes from at as a little-endian 32-bit value, as WAV headers store them.
std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

TEST_F(SoundFileTest, AWavPastFourGibibytesIsWrittenAsRf64OrRefusedNeverWithABrokenHeader) {
  auto format = sound_format("long.wav", 48000, 24, 2).value();
  // One frame past what a RIFF header counts: 6 bytes a frame.
  const std::uint64_t frames = (std::uint64_t{1} << 32) / 6 + 1;
  // 715827883 frames of 6 bytes give 4294967298 data bytes, just past 2^32. One block of 2^20
  // frames at 0.25 is written again and again.
  std::vector<float> block(2 * (1 << 20), 0.25f);
  for (bool length_known : {true, false}) {
    auto seen = std::make_shared<Seen>();
    auto writer = SoundFileWriter::open(
        (folder_ / "long.wav").string(), format,
        [&seen](const std::string& target) -> Result<TemporaryFile, FileError> {
          // The real temporary file is opened only for its path, which commit renames. Its handle
          // is closed, and all writes go to HeadOnlyFile instead.
          auto real = open_temporary_beside(target);
          if (!real) return real.error();
          real.value().file->close();
          return TemporaryFile{real.value().path, std::make_unique<HeadOnlyFile>(seen)};
        });
    ASSERT_TRUE(writer);
    // Told the length in advance, the writer can choose RF64; without it, the write that crosses
    // the limit must fail.
    if (length_known) writer.value().expect_frames(frames);
    Outcome written = success();
    // The loop stops at the first failed write, so an unknown length is tested right at the
    // crossing.
    for (std::uint64_t done = 0; done < frames && written;) {
      auto n = static_cast<std::size_t>(std::min<std::uint64_t>(frames - done, 1 << 20));
      written = writer.value().write(block.data(), n);
      done += n;
    }
    if (!length_known) {
      ASSERT_FALSE(written) << "a WAV past 4 GiB was written";
      EXPECT_NE(written.error().message.find("longer than a WAV file holds"), std::string::npos);
      writer.value().abandon();
      // Abandoning removes the temporary file, and the target was never created.
      EXPECT_TRUE(names().empty());
      continue;
    }
    ASSERT_TRUE(written) << written.error().message;
    ASSERT_TRUE(writer.value().commit());
    // RF64: the RIFF layout with its lengths in a ds64 chunk of 64-bit counts.
    ASSERT_GE(seen->head.size(), 40u);
    EXPECT_EQ(seen->head.substr(0, 4), "RF64");
    EXPECT_EQ(seen->head.substr(8, 8), "WAVEds64");
    // The ds64 chunk follows at offset 12. Its 64-bit RIFF size sits at 20 and its data size at
    // 28, each read as low then high halves.
    std::uint64_t riff = u32_at(seen->head, 20) | std::uint64_t{u32_at(seen->head, 24)} << 32;
    std::uint64_t data = u32_at(seen->head, 28) | std::uint64_t{u32_at(seen->head, 32)} << 32;
    // The RIFF size counts everything after the file's first 8 bytes.
    EXPECT_EQ(riff + 8, seen->size);
    EXPECT_EQ(data, frames * 6);
    EXPECT_GT(seen->size, std::uint64_t{1} << 32);
    EXPECT_EQ(names(), std::vector<std::string>{"long.wav"});
    // The file is removed so the next pass starts with an empty folder.
    fs::remove(folder_ / "long.wav");
  }
}

TEST_F(SoundFileTest, ADiskThatFillsUpAtTheLastWriteLeavesNoFileAndSaysSo) {
  // Each container's last writes come while closing: FLAC's last frames, the header's lengths.
  for (const char* name : {"full.flac", "full.wav"}) {
    auto format = sound_format(name, 48000, 16, 2).value();
    auto frames = tone(48000);
    // run writes one second and commits it through a file whose disk fills at write full_at. It
    // returns the first failure it meets.
    auto run = [&](int full_at, std::shared_ptr<Seen> seen) {
      auto writer = SoundFileWriter::open(
          (folder_ / name).string(), format,
          [&](const std::string& target) -> Result<TemporaryFile, FileError> {
            auto real = open_temporary_beside(target);
            if (!real) return real.error();
            return TemporaryFile{
                real.value().path,
                std::make_unique<FillingFile>(std::move(real.value().file), full_at, seen)};
          });
      Outcome written = writer.value().write(frames.data(), 48000);
      return written ? writer.value().commit() : written;
    };
    auto counted = std::make_shared<Seen>();
    // A run that never fills counts into counted->writes how many writes a complete file takes.
    ASSERT_TRUE(run(0, counted)) << name;
    fs::remove(folder_ / name);
    for (int from_end : {0, 1}) {
      // Losing the last write, then the one before it, must each give a failure that carries the
      // disk's message and leaves no file at all.
      Outcome outcome = run(counted->writes - from_end, std::make_shared<Seen>());
      ASSERT_FALSE(outcome) << name << ": reported as complete with write " << from_end
                            << " from the end lost";
      EXPECT_NE(outcome.error().message.find("No space left"), std::string::npos)
          << outcome.error().message;
      EXPECT_TRUE(names().empty()) << name;
    }
  }
}
