// The FLAC encoder's own rate, the limit of an export's speed: a sound file read whole into
// memory, then written again as the export writes it (libsndfile's FLAC, the same rate and
// depth, one second of frames at a time), the writing and closing timed by the clock and by the
// CPU time used (on a loaded machine the second is the one to compare with other processes').
//   flac_rate <sound file> <output.flac>      prints "<audio seconds per second> <per CPU second>"
#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  SF_INFO in_info{};
  SNDFILE* in = sf_open(argv[1], SFM_READ, &in_info);
  if (in == nullptr) return 1;
  std::vector<float> frames(static_cast<std::size_t>(in_info.frames * in_info.channels));
  sf_readf_float(in, frames.data(), in_info.frames);
  sf_close(in);

  SF_INFO out_info{};
  out_info.samplerate = in_info.samplerate;
  out_info.channels = in_info.channels;
  out_info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  SNDFILE* out = sf_open(argv[2], SFM_WRITE, &out_info);
  if (out == nullptr) return 1;
  for (sf_count_t at = 0; at < in_info.frames; at += in_info.samplerate) {
    const sf_count_t count = std::min<sf_count_t>(in_info.samplerate, in_info.frames - at);
    sf_writef_float(out, frames.data() + at * in_info.channels, count);
  }
  sf_close(out);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const double audio = static_cast<double>(in_info.frames) / in_info.samplerate;
  std::printf("%.1f %.1f\n", audio / took.count(), audio / cpu);
  return 0;
}
