/*
 * Drives the RC3DClock from server messages stored in the Cochlea singleton. The fixture creates
 * the Cochlea in SetUp and destroys it in TearDown. receive parses a text into the Cochlea and
 * then updates the clock. The tests check the clock's time, its step dt and what it prints on
 * standard error. A step of one 0.02 s cycle is silent, a longer step prints a skip warning, and
 * updating with no Cochlea throws.
 */
#include "runtime/RC3DClock.h"

#include "perception/Cochlea.h"
#include "runtime/Singleton.h"
#include "support/ErrorText.h"
#include "support/MessageText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dovu::Cochlea;
using dovu::RC3DClock;
using dovu::Singleton;

class RC3DClockTest : public ::testing::Test
{
protected:
  void SetUp() override { Singleton<Cochlea>::initialize(); }
  void TearDown() override { Singleton<Cochlea>::destroy(); }

  // Stores one server message in the Cochlea, then updates the clock;
  // returns what the clock wrote on standard error.
  std::string receive(std::string const &message)
  {
    std::string error;
    dovu::rf<dovu::Predicate> root = testsupport::parseMessage(message, &error);
    if (root)
      Singleton<Cochlea>::getInstance().update(root);
    else
      ADD_FAILURE() << "message did not parse: " << error;
    // Capture starts after the Cochlea update, so the returned text is the clock's output alone.
    testing::internal::CaptureStderr();
    clock.update();
    return testing::internal::GetCapturedStderr();
  }

  RC3DClock clock;
};

TEST_F(RC3DClockTest, StartsAtZero)
{
  EXPECT_EQ(0, clock.getTime());
  EXPECT_EQ(0, clock.getDt());
}

TEST_F(RC3DClockTest, FollowsTheServerTimeAndReportsSkippedCycles)
{
  struct Step
  {
    std::string message;
    double time;
    double dt;
    std::string error;
  };
  // Each step builds on the previous one: dt is the difference to the last time seen, and a
  // message without a new time leaves both values as they were.
  Step const steps[] = {
      {"(time (now 0.00))", 0, 0, ""},                // no time: nothing changes
      {"(time (now 0.02))", 0.02, 0.02, ""},
      {"(time (now 0.04))", 0.04, 0.02, ""},
      {"(time (now 0.08))", 0.08, 0.04, "Skipping messages! dt: 0.04\n"},
      {"(GS (t 1.00) (pm PlayOn))", 0.08, 0.04, ""},  // a message without a time
      {"(time (now 0.06))", 0.06, -0.02, ""},         // backwards: negative, silent
      {"(time (now 1.5))", 1.5, 1.44, "Skipping messages! dt: 1.44\n"},
  };
  for (auto const &s : steps)
  {
    EXPECT_EQ(s.error, receive(s.message)) << s.message;
    EXPECT_DOUBLE_EQ(s.time, clock.getTime()) << s.message;
    EXPECT_NEAR(s.dt, clock.getDt(), 1e-12) << s.message;
  }
}

TEST_F(RC3DClockTest, FirstTimeOfTwoCyclesOrMoreAlsoReportsASkip)
{
  // From the starting time 0, a first time of 0.36 is already many cycles in, so it is reported.
  EXPECT_EQ("Skipping messages! dt: 0.36\n", receive("(time (now 0.36))"));
  EXPECT_EQ(0.36, clock.getTime());
}

TEST(RC3DClock, WithoutACochleaThrowsTheSingletonError)
{
  // Destroyed first so that no Cochlea from elsewhere survives when update runs.
  Singleton<Cochlea>::destroy();
  RC3DClock clock;
  EXPECT_EQ("A Singleton<PN4dovu7CochleaE> must be initialized before use. Call initialize first.",
            testsupport::errorText([&] { clock.update(); }));
}

TEST(RC3DClock, InstalledAsTheClockSingleton)
{
  Singleton<dovu::Clock>::initialize<RC3DClock>();
  EXPECT_NE(nullptr, dynamic_cast<RC3DClock *>(&Singleton<dovu::Clock>::getInstance()));
  EXPECT_EQ(0, Singleton<dovu::Clock>::getInstance().getTime());
  Singleton<dovu::Clock>::destroy();
  // After destroy the singleton has no instance, and getInstance throws.
  EXPECT_THROW(Singleton<dovu::Clock>::getInstance(), std::runtime_error);
}

} // namespace
