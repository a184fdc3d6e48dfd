#pragma once
// A Motion agent (player 5) on the player body fixture, made without the
// lines it prints at start-up.

#include "agent/AgentControlFixture.h"

#include "motion/Motion.h"

#include <gtest/gtest.h>

#include <memory>

class MotionAgentTest : public PlayerBodyTest
{
protected:
  void SetUp() override
  {
    PlayerBodyTest::SetUp();
    testing::internal::CaptureStdout();
    agent = std::make_unique<Motion>("KRASP", "", "localhost", 3100, 5);
    testing::internal::GetCapturedStdout();
  }

  std::unique_ptr<Motion> agent;
};
