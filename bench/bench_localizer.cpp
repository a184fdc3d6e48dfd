// One full localiser cycle on a vision message: 8 landmarks, the ball and
// 10 players with their limbs, on the configured robot body.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <string>

#include "localisation/LocalizerWorld.h"

using namespace dovu;
using namespace loctest;

namespace {

struct Landmark
{
  const char *name;
  Eigen::Vector3d field;
};

std::string visionMessage(double now, Eigen::Vector3d const &at, double yaw)
{
  static const Landmark landmarks[] = {
    {"F1L", vec(-15, 10, 0)},   {"F2L", vec(-15, -10, 0)},   {"F1R", vec(15, 10, 0)},
    {"F2R", vec(15, -10, 0)},   {"G1L", vec(-15, 1.05, 0.8)}, {"G2L", vec(-15, -1.05, 0.8)},
    {"G1R", vec(15, 1.05, 0.8)}, {"G2R", vec(15, -1.05, 0.8)},
  };
  Message m(now);
  m.gyro(vec(1.5, -0.7, 3.0));
  for (Landmark const &l : landmarks)
    m.see(l.name, sightOf(l.field, at, yaw));
  m.see("B", sightOf(vec(1.0 + now * 0.1, 0.5, 0.04), at, yaw));
  for (int i = 0; i < 10; ++i)
  {
    Eigen::Vector3d head(-8.0 + 1.7 * i, (i % 2 ? 3.0 : -3.0), 0.55);
    std::string team = i < 5 ? ourTeam : std::string("others");
    int number = i < 5 ? i + 2 : i - 3;
    m.player(team, number, sightOf(head, at, yaw),
             {{"llowerarm", sightOf(head + vec(0.1, 0.15, -0.3), at, yaw)},
              {"rlowerarm", sightOf(head + vec(0.1, -0.15, -0.3), at, yaw)},
              {"lfoot", sightOf(head + vec(0, 0.05, -0.5), at, yaw)},
              {"rfoot", sightOf(head + vec(0, -0.05, -0.5), at, yaw)}});
  }
  return m.text();
}

void BM_KalmanLocalizerUpdate(benchmark::State &state)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  loc.init();

  // Every cycle takes in a new message at a later time (a repeated message
  // carries no new vision); making it is not timed.
  double now = 10.0;
  double best = 1e9;
  for (auto _ : state)
  {
    world.perceive(visionMessage(now, vec(-3, 1, 0), 0.2));
    now += 0.02;
    auto start = std::chrono::steady_clock::now();
    loc.update();
    auto end = std::chrono::steady_clock::now();
    double const seconds = std::chrono::duration<double>(end - start).count();
    best = std::min(best, seconds);
    state.SetIterationTime(seconds);
  }
  // The fastest single cycle: what the update costs when nothing else runs.
  state.counters["fastest_us"] = best * 1e6;
  if (!loc.hasNewVision() || !loc.getGlobalTransform().allFinite())
    state.SkipWithError("the cycle did not take in the vision");
}

} // namespace

BENCHMARK(BM_KalmanLocalizerUpdate)
  ->UseManualTime()
  ->Unit(benchmark::kMicrosecond)
  ->Repetitions(9)
  // The least time of the repetitions says most on a machine shared with
  // other work.
  ->ComputeStatistics("min", [](std::vector<double> const &v) { return *std::min_element(v.begin(), v.end()); })
  ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
