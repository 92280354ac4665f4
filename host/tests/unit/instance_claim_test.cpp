// The claim's order of steps, with the lock and the running instance played by scripts.
#include <gtest/gtest.h>

#include <deque>

#include "pendalo/host/instance_claim.hpp"

using namespace pendalo::host;

namespace {

struct Script {
  std::deque<Locked> locks;  // the last one repeats
  std::deque<Reached> reaches;
  std::string log;  // L: lock tried, H: hand-over tried, P: paused

  ClaimSteps steps() {
    return {[this] {
              log += 'L';
              Locked outcome = locks.front();
              if (locks.size() > 1) locks.pop_front();
              return LockAttempt{outcome, outcome == Locked::failed ? "lock refused" : ""};
            },
            [this] {
              log += 'H';
              Reached outcome = reaches.front();
              if (reaches.size() > 1) reaches.pop_front();
              return HandOverAttempt{outcome, outcome == Reached::failed   ? "foreign"
                                              : outcome == Reached::silent ? "no answer"
                                                                           : ""};
            },
            [this](std::chrono::milliseconds) { log += 'P'; }};
  }
};

constexpr ClaimPatience three_attempts{std::chrono::milliseconds(1), std::chrono::milliseconds(1),
                                       3};

}  // namespace

TEST(InstanceClaim, TriesTheLockAndTheRunningInstanceInTurn) {
  struct Case {
    const char* name;
    std::deque<Locked> locks;
    std::deque<Reached> reaches;
    InstanceRole role;
    std::string reason;
    std::string log;
  };
  const Case cases[] = {
      {"no instance runs", {Locked::mine}, {Reached::answered}, InstanceRole::primary, "", "L"},
      {"the running instance answers",
       {Locked::taken},
       {Reached::answered},
       InstanceRole::handed_over,
       "",
       "LH"},
      {"the lock cannot be had",
       {Locked::failed},
       {Reached::answered},
       InstanceRole::unguarded,
       "lock refused",
       "L"},
      {"the instance belongs to someone else",
       {Locked::taken},
       {Reached::failed},
       InstanceRole::unguarded,
       "foreign",
       "LH"},
      // It took the frame and was ending: its lock is free by the time the wait is over.
      {"a silent instance that ended",
       {Locked::taken, Locked::mine},
       {Reached::silent},
       InstanceRole::primary,
       "",
       "LHL"},
      {"a silent instance that still runs",
       {Locked::taken},
       {Reached::silent},
       InstanceRole::unguarded,
       "no answer",
       "LHL"},
      // Starting (locked, not yet listening), then listening: the retry reaches it.
      {"an instance starting",
       {Locked::taken},
       {Reached::not_listening, Reached::answered},
       InstanceRole::handed_over,
       "",
       "LHPLH"},
      // Ending (no longer listening, lock not yet released): the retry takes the lock.
      {"an instance ending",
       {Locked::taken, Locked::mine},
       {Reached::not_listening},
       InstanceRole::primary,
       "",
       "LHPL"},
      {"an instance that never listens",
       {Locked::taken},
       {Reached::not_listening},
       InstanceRole::unguarded,
       "the running instance holds its lock but does not listen",
       "LHPLHPLH"},
  };
  for (const auto& c : cases) {
    Script script{c.locks, c.reaches, {}};
    auto decision = decide_claim(script.steps(), three_attempts);
    EXPECT_EQ(decision.role, c.role) << c.name;
    EXPECT_EQ(decision.reason, c.reason) << c.name;
    EXPECT_EQ(script.log, c.log) << c.name;
  }
}

TEST(InstanceClaim, AnArgumentListTooLongOrEmptyStillHandsOverTheProgramAndToken) {
  HandOver mine{{"pendalo", std::string(max_hand_over_bytes, 'x')}, "/home", "token-1"};
  auto frame = claim_frame(mine);
  ASSERT_TRUE(frame.ok());
  auto sent = decode_hand_over(frame.value());
  ASSERT_TRUE(sent.ok());
  EXPECT_EQ(sent.value().args, std::vector<std::string>{"pendalo"});
  EXPECT_EQ(sent.value().activation_token, "token-1");

  // Started with no arguments at all (an empty argv), it still hands over rather than waiting
  // for an answer that never comes and opening a second window.
  auto bare = decode_hand_over(claim_frame({{}, "/home", "token-2"}).value());
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare.value().args, std::vector<std::string>{""});
  EXPECT_EQ(bare.value().activation_token, "token-2");

  // Files past what one frame holds: those that fit still go, whole and in order, so the
  // running window opens them; the launch names the rest.
  std::vector<std::string> files{"pendalo"};
  for (int i = 0; i < 40; ++i)
    files.push_back("/music/" + std::string(4000, static_cast<char>('a' + i % 26)) + ".pendalo");
  HandOver many{files, "/home", "token-3"};
  auto partly = decode_hand_over(claim_frame(many).value());
  ASSERT_TRUE(partly.ok());
  EXPECT_EQ(partly.value().cwd, "/home");
  // The program path and sixteen files of 4 kB make one frame of 64 KiB.
  ASSERT_EQ(partly.value().args.size(), 17u);
  EXPECT_EQ(partly.value().args, std::vector<std::string>(files.begin(), files.begin() + 17));
  EXPECT_EQ(fitting_hand_over(many).args.size(), 17u);

  HandOver fits{{"pendalo", "pendalo://app/ñ"}, "/home", ""};
  auto whole = decode_hand_over(claim_frame(fits).value());
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole.value().args, fits.args);
}
