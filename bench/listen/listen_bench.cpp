// How well the program hears the player: synthetic takes made from its own click tracks (files
// the exporter wrote) with a player's hits at known offsets from the strikes, in rooms from
// 0.1 to 0.8 s of reverberation with noise from -60 to -30 dB, fed through the own-sound removal
// and the onset detector as the microphone's path feeds them, in 128-sample blocks. Three ways:
// the clicks only in the player's ears (headphones), the clicks alone through the room, and the
// clicks through the room as loud as the hits. Then the cost per second of 48 kHz audio.
//   listen_bench TRACK.wav...
// Figures to read, never pass/fail.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "pendalo/core/onset_detector.hpp"
#include "pendalo/core/own_sound.hpp"
#include "synthetic_sounds.hpp"

namespace core = pendalo::core;
using core::testing::Signal;
using core::testing::Sounds;

namespace {

constexpr double RATE = 48000.0;
constexpr std::size_t BLOCK = 128;
// An onset this close to a hit is that hit.
constexpr double MATCH_SECONDS = 0.025;
// The round trip from the program's output back to its microphone.
constexpr double ROUND_TRIP = 0.137;

struct Track {
  std::string name;
  std::vector<float> samples;  // mono
};

bool read_track(const char* path, Track& track) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path, SFM_READ, &info);
  if (file == nullptr) return false;
  std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, frames.data(), info.frames);
  sf_close(file);
  if (info.samplerate != static_cast<int>(RATE)) return false;
  track.name = path;
  track.samples.assign(static_cast<std::size_t>(info.frames), 0.0F);
  for (std::size_t i = 0; i < track.samples.size(); ++i) {
    float sum = 0.0F;
    for (int c = 0; c < info.channels; ++c) {
      sum += frames[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)];
    }
    track.samples[i] = sum / static_cast<float>(info.channels);
  }
  return true;
}

// The strikes of a click track, in seconds: its onsets, found in the clean file.
std::vector<double> strikes_of(const std::vector<float>& track) {
  auto d = std::make_unique<core::OnsetDetector>();
  core::reset_onset_detector(*d, RATE);
  std::vector<core::Onset> out(core::max_onsets_for(track.size()));
  const std::size_t n = core::detect_onsets(*d, track.data(), track.size(), out.data(), out.size());
  std::vector<double> strikes;
  for (std::size_t i = 0; i < n; ++i) strikes.push_back(out[i].position / RATE);
  return strikes;
}

struct Room {
  double reverb;    // seconds
  double noise_db;  // below full scale
};

struct Hit {
  double time;
  double offset;  // from its strike, seconds
};

// The player: one hit near every strike (strikes closer than 60 ms are one), the kind going
// round clap, snare, hi-hat, plucked string; every fourth exactly on the beat, the others
// anywhere within 60 ms of it.
std::vector<Hit> play_along(const std::vector<double>& strikes, double length, Sounds& sounds,
                            Signal& dry_hits, const Room& room) {
  std::vector<Hit> hits;
  double last = -1.0;
  for (double strike : strikes) {
    if (strike - last < 0.06 || strike + ROUND_TRIP + 1.0 > length) continue;
    last = strike;
    const double offset = hits.size() % 4 == 0 ? 0.0 : 0.06 * sounds.noise.next();
    // The player hears the strike a round trip's output share late and is heard an input
    // share late: on the microphone's clock a hit on the beat lands with the click's return.
    const double time = strike + ROUND_TRIP + offset;
    Signal hit = sounds.silence(0.3 + room.reverb * 1.2);
    const double gain = 0.2 + 0.3 * std::abs(sounds.noise.next());
    switch (hits.size() % 4) {
      case 0:
        sounds.clap(hit, 0.0, gain);
        break;
      case 1:
        sounds.snare(hit, 0.0, gain);
        break;
      case 2:
        sounds.hihat(hit, 0.0, gain);
        break;
      default:
        sounds.pluck(hit, 0.0, gain);
        break;
    }
    const Signal wet = sounds.reverberate(hit, room.reverb);
    const std::size_t first = sounds.at(time);
    for (std::size_t n = 0; n < wet.size() && first + n < dry_hits.size(); ++n) {
      dry_hits[first + n] += wet[n];
    }
    hits.push_back({time, offset});
  }
  return hits;
}

// The program's output coming back: late by the round trip, through the loudspeaker's room
// (the direct sound, reflections, and a diffuse tail that builds up over 10 ms).
Signal through_room(const std::vector<float>& track, const Room& room, Sounds& sounds) {
  struct Tap {
    std::size_t delay;
    double gain;
  };
  std::vector<Tap> taps{{0, 1.0}, {61, 0.4}, {149, -0.25}, {277, 0.18}};
  const double decay = room.reverb / 5.0;
  for (std::size_t slot = sounds.at(0.004); slot < sounds.at(room.reverb); slot += 40) {
    const double t = static_cast<double>(slot) / RATE;
    const double build = 1.0 - std::exp(-t / 0.01);
    taps.push_back({slot + static_cast<std::size_t>(20.0 * (sounds.noise.next() + 1.0)),
                    0.12 * build * sounds.noise.next() * std::exp(-t / decay)});
  }
  const std::size_t trip = sounds.at(ROUND_TRIP);
  Signal out(track.size(), 0.0);
  for (std::size_t n = 0; n < track.size(); ++n) {
    const double x = track[n];
    if (x == 0.0) continue;
    for (const Tap& tap : taps) {
      const std::size_t at = n + trip + tap.delay;
      if (at < out.size()) out[at] += x * tap.gain;
    }
  }
  return out;
}

double peak_of(const Signal& s) {
  double peak = 0.0;
  for (double v : s) peak = std::max(peak, std::abs(v));
  return peak;
}

struct Heard {
  std::vector<double> onsets;  // seconds
  double seconds_spent;
};

// A null reference is no own sound at all: the detector alone, behind a canceller at rest.
Heard hear(const Signal& mic, const float* reference) {
  auto r = std::make_unique<core::OwnSoundRemoval>();
  core::reset_own_sound_removal(*r, RATE);
  std::vector<float> mic_f(mic.begin(), mic.end());
  std::vector<core::Onset> out(core::max_onsets_for(BLOCK));
  Heard heard{{}, 0.0};
  const std::clock_t start = std::clock();
  for (std::size_t first = 0; first < mic_f.size(); first += BLOCK) {
    const std::size_t count = std::min(BLOCK, mic_f.size() - first);
    const float* played = reference == nullptr ? nullptr : reference + first;
    const std::size_t n =
        core::hear_player(*r, mic_f.data() + first, played, nullptr, count, out.data(), out.size());
    for (std::size_t i = 0; i < n; ++i) heard.onsets.push_back(out[i].position / RATE);
  }
  heard.seconds_spent = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  return heard;
}

// What a way of taking adds up to over every room and track.
struct Tally {
  std::size_t hits = 0;
  std::size_t found = 0;
  std::size_t on_beat = 0;
  std::size_t on_beat_found = 0;
  std::size_t extra = 0;  // onsets that are no hit
  std::size_t strikes = 0;
  std::vector<double> errors_ms;
};

void match(const std::vector<Hit>& hits, const Heard& heard, Tally& tally) {
  std::vector<bool> used(heard.onsets.size(), false);
  for (const Hit& hit : hits) {
    ++tally.hits;
    if (hit.offset == 0.0) ++tally.on_beat;
    std::size_t best = heard.onsets.size();
    for (std::size_t i = 0; i < heard.onsets.size(); ++i) {
      const double error = std::abs(heard.onsets[i] - hit.time);
      if (!used[i] && error <= MATCH_SECONDS &&
          (best == heard.onsets.size() || error < std::abs(heard.onsets[best] - hit.time))) {
        best = i;
      }
    }
    if (best == heard.onsets.size()) continue;
    used[best] = true;
    ++tally.found;
    if (hit.offset == 0.0) ++tally.on_beat_found;
    tally.errors_ms.push_back(std::abs(heard.onsets[best] - hit.time) * 1000.0);
  }
  for (bool u : used) tally.extra += u ? 0 : 1;
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

double percent(std::size_t part, std::size_t whole) {
  return whole == 0 ? static_cast<double>(NAN)
                    : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

void print_hits(const char* way, const Tally& t) {
  std::printf("  %-34s %6zu %8.2f %8.2f %8.2f %8.2f %9.2f\n", way, t.hits, percent(t.found, t.hits),
              percent(t.on_beat_found, t.on_beat), percent(t.extra, t.hits),
              quantile(t.errors_ms, 0.5), quantile(t.errors_ms, 0.95));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: listen_bench TRACK.wav...\n");
    return 2;
  }
  std::vector<Track> tracks;
  for (int i = 1; i < argc; ++i) {
    Track track;
    if (!read_track(argv[i], track)) {
      std::fprintf(stderr, "listen_bench: cannot read %s as a 48 kHz sound file\n", argv[i]);
      return 1;
    }
    tracks.push_back(std::move(track));
  }
  const std::vector<Room> rooms{{0.1, -60.0}, {0.3, -50.0}, {0.5, -40.0}, {0.8, -30.0}};
  Tally detector_alone;
  double spent_alone = 0.0;
  Tally headphones;
  Tally speaker;
  Tally clicks_alone;
  double audio_seconds = 0.0;
  double spent = 0.0;
  Sounds sounds{RATE, {}};
  for (const Track& track : tracks) {
    const std::vector<double> strikes = strikes_of(track.samples);
    const double length = static_cast<double>(track.samples.size()) / RATE;
    for (const Room& room : rooms) {
      Signal hits_only(track.samples.size(), 0.0);
      const std::vector<Hit> hits = play_along(strikes, length, sounds, hits_only, room);
      const double noise_rms = std::pow(10.0, room.noise_db / 20.0);
      Signal clicks = through_room(track.samples, room, sounds);
      // As loud as the hits: the same peak.
      const double scale = peak_of(hits_only) / std::max(peak_of(clicks), 1e-12);
      for (double& v : clicks) v *= scale;

      Signal mic = hits_only;
      sounds.add_noise(mic, noise_rms);
      Heard heard = hear(mic, nullptr);
      match(hits, heard, detector_alone);
      spent_alone += heard.seconds_spent;
      heard = hear(mic, track.samples.data());
      match(hits, heard, headphones);

      Signal alone = clicks;
      sounds.add_noise(alone, noise_rms);
      heard = hear(alone, track.samples.data());
      clicks_alone.extra += heard.onsets.size();
      clicks_alone.strikes += strikes.size();
      audio_seconds += length;
      spent += heard.seconds_spent;

      for (std::size_t n = 0; n < mic.size(); ++n) mic[n] += clicks[n];
      heard = hear(mic, track.samples.data());
      match(hits, heard, speaker);
      speaker.strikes += strikes.size();
    }
  }
  std::printf(
      "hearing the player: %zu click tracks from the exporter, rooms of 0.1, 0.3, 0.5 and "
      "0.8 s with noise at -60, -50, -40 and -30 dB, hits within 60 ms of the strikes\n",
      tracks.size());
  std::printf("  %-34s %6s %8s %8s %8s %8s %9s\n", "", "hits", "recall%", "onbeat%", "extra%",
              "med ms", "p95 ms");
  print_hits("no reference (detector alone)", detector_alone);
  print_hits("clicks in the ears only", headphones);
  print_hits("clicks through the room as loud", speaker);
  std::printf("  goals: recall >= 99 %%, extra <= 1 %%, median <= 2 ms, 95th percentile <= 5 ms\n");
  std::printf(
      "  clicks alone through the room: %zu strikes, %zu taken for hits (%.2f %%, goal <= "
      "1 %%)\n",
      clicks_alone.strikes, clicks_alone.extra, percent(clicks_alone.extra, clicks_alone.strikes));
  std::printf("  clicks through the room among hits: %.2f %% of strikes taken for hits\n",
              percent(speaker.extra, speaker.strikes));
  std::printf(
      "cost of removal and detection, 128-sample blocks: %.3f ms per s of 48 kHz audio, "
      "%.3f %% of one core (goal for all listening <= 3 %%)\n",
      1000.0 * spent / audio_seconds, 100.0 * spent / audio_seconds);
  std::printf("  the detector alone, same takes: %.3f ms per s, %.3f %% of one core\n",
              1000.0 * spent_alone / audio_seconds, 100.0 * spent_alone / audio_seconds);
  return 0;
}
