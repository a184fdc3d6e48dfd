// The localiser on the recorded messages of a real server.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "LocalizerWorld.h"

using namespace dovu;
using namespace loctest;

namespace {

std::vector<std::string> serverMessages()
{
  std::ifstream in(testpaths::data("server-messages.txt"));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty())
      lines.push_back(line);
  return lines;
}

} // namespace

TEST(KalmanLocalizerServer, RecordedGameStaysFinite)
{
  std::vector<std::string> const messages = serverMessages();
  ASSERT_GE(messages.size(), 100u);

  // Each message once, and each message twice in a row (a failed receive
  // makes the loop take in the previous message again).
  for (int repeats : {1, 2})
  {
    SCOPED_TRACE(repeats);
    World world(1);
    ProbeLocalizer &loc = world.makeLocalizer();
    int visionCycles = 0;
    int landmarksSeen = 0;
    testing::internal::CaptureStderr(); // the clock's notes on skipped cycles
    for (std::string const &m : messages)
      for (int r = 0; r < repeats; ++r)
      {
        world.perceive(m);
        loc.update();
        if (loc.hasNewVision())
        {
          ++visionCycles;
          for (rf<ObjectInfo> const &l : loc.getLandmarks())
            landmarksSeen += l->visible;
        }
        ASSERT_EQ("", nonFiniteEstimate(loc));
        for (rf<ObjectInfo> const &o : loc.getObjects())
          ASSERT_TRUE(finite(o->rawMeasurement)) << o->name;
      }
    testing::internal::GetCapturedStderr();
    EXPECT_GT(visionCycles, 10);
    EXPECT_GT(landmarksSeen, 10);
    // The agent's own record is never measured.
    EXPECT_FALSE(loc.getMe()->visible);
  }
}
