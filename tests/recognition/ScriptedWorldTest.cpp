// The scripted world agrees with the library's frames: what it places at a
// field point, the player layers' frame conversions find at the same place.

#include "recognition/ScriptedWorld.h"

#include "agent/PlayerGeometry.h"
#include "recognition/Recognition.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One pose of the agent (field x, y and facing in radians) and the field point where the ball is
// placed for that pose.
struct PoseCase
{
  double x, y, facing;
  Eigen::Vector3d field;
};

// Lets gtest print a case by its pose in failure messages instead of as raw bytes.
void PrintTo(PoseCase const &c, std::ostream *os) { *os << "at " << c.x << " " << c.y << " facing " << c.facing; }

class ScriptedWorldFrames : public ::testing::TestWithParam<PoseCase>
{
protected:
  // Each parameter gets a fresh fixture, so a pose set by one case never carries into the next.
  scripted::ScriptedWorld world{3};
};

TEST_P(ScriptedWorldFrames, PlacedObjectsSitWhereTheFrameConversionsPutThem)
{
  PoseCase const c = GetParam();
  scripted::ScriptedLocalizer &loc = world.localizer();
  loc.setPose(c.x, c.y, c.facing);
  loc.place(dovu::Types::BALL, c.field, Eigen::Vector3d(1, 0, 0));

  Eigen::Vector3d const local = loc.localPosition(dovu::Types::BALL);
  // The localizer answers in library axes, and player axes are (y, -x, z) of those, the same swap
  // SensedBody uses, so both sides are compared in player axes.
  Eigen::Vector3d const player(local.y(), -local.x(), local.z());
  Eigen::Vector3d const expected = globalToRelative(c.field);
  EXPECT_LT((player - expected).norm(), 1e-12) << player.transpose() << " vs " << expected.transpose();
  // The way back must also return the field point, so the two conversions are each other's inverse
  // at this pose.
  EXPECT_LT((relativeToGlobal(player) - c.field).norm(), 1e-12);

  // The bearing follows the facing: a point straight ahead has bearing 0.
  Eigen::Vector3d const ahead(c.x + 2 * std::cos(c.facing), c.y + 2 * std::sin(c.facing), 0.35);
  // This placement overwrites the first. For example, at (0, 0) facing 0 the point ahead is (2, 0,
  // 0.35), which must land at library x 0 and y 2, y being forward.
  loc.place(dovu::Types::BALL, ahead);
  Eigen::Vector3d const l = loc.localPosition(dovu::Types::BALL);
  EXPECT_NEAR(0.0, l.x(), 1e-12);
  EXPECT_NEAR(2.0, l.y(), 1e-12);
}

// Covers the origin, positive and negative facings, and facing pi, where sin and cos flip their
// signs.
INSTANTIATE_TEST_SUITE_P(Poses, ScriptedWorldFrames,
                         ::testing::Values(PoseCase{0, 0, 0, Eigen::Vector3d(2, 1, 0.04)},
                                           PoseCase{-3, 1, 0.5, Eigen::Vector3d(0, 0, 0.04)},
                                           PoseCase{4, -2, -2.5, Eigen::Vector3d(-1, 3, 0.3)},
                                           PoseCase{1, 1, M_PI, Eigen::Vector3d(1, 5, 0)}),
                         testsupport::PrintedName());

TEST(ScriptedWorld, ShortTeamHasTheKalmanLocalisersListLayout)
{
  scripted::ScriptedWorld world(2, 4);
  dovu::Localizer::PlayerList const &players = world.localizer().getPlayers();
  // There are 15 entries: the 4 teammates of this short team with ids 1 to 4, then 11 opponents
  // with ids 12 to 22 (i = 4 gives 12, i = 14 gives 22), so the opponents start at 12 and not
  // right after the last teammate.
  ASSERT_EQ(15u, players.size());
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(i + 1, static_cast<int>(players[i]->id));
  for (int i = 4; i < 15; ++i)
    EXPECT_EQ(i + 12 - 4, static_cast<int>(players[i]->id));
  // The own record is the one whose id is the first constructor argument, here 2 at index 1.
  EXPECT_EQ(players[1], world.localizer().getMe());
  EXPECT_EQ(4, world.worldModel().getNumberOfPlayers());
}

}  // namespace
