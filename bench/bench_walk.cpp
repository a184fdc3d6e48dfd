// The walking engine's per-cycle work: one update in the middle of a step,
// and one leg inverse kinematics. Heap allocations are counted per iteration
// (the cycle must not allocate).

#include <atomic>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "agent/PlayerGeometry.h"
#include "agent/WalkEngine.h"
#include "model/Geometry.h"

namespace {
std::atomic<long> allocations{0};
}

// The replacement pair below counts every allocation of the process. GCC takes
// the free of a pointer from the (replaced) operator new for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(std::size_t size)
{
  ++allocations;
  if (void *p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

// An engine walking forward and turning, stopped in the middle of state 0.
WalkEngine midStepEngine(double *angles)
{
  WalkEngine w;
  w.initConstants();
  double speeds[12];
  while (!(w.stepCount == 5 && w.state == 0 && w.phaseEndTime - w.walkTime < 0.07))
  {
    w.update(angles, speeds, 0.08, 0.02, 0.1, true);
    for (int k = 0; k < 6; ++k)
    {
      angles[k] = w.leftLeg[k + 1];
      angles[k + 6] = w.rightLeg[k + 1];
    }
  }
  return w;
}

void BM_WalkEngineUpdateMidStep(benchmark::State &state)
{
  double angles[12] = {};
  const WalkEngine start = midStepEngine(angles);
  WalkEngine w = start;
  double speeds[12];
  long before = allocations.load();
  for (auto _ : state)
  {
    w = start; // the same mid-step cycle every time (copying costs ~1% of the update)
    benchmark::DoNotOptimize(w.update(angles, speeds, 0.08, 0.02, 0.1, true));
    benchmark::DoNotOptimize(speeds);
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WalkEngineUpdateMidStep);

void BM_WalkEngineCopy(benchmark::State &state)
{
  double angles[12] = {};
  const WalkEngine start = midStepEngine(angles);
  WalkEngine w = start;
  for (auto _ : state)
  {
    w = start;
    benchmark::DoNotOptimize(w);
  }
}
BENCHMARK(BM_WalkEngineCopy);

void BM_WalkEngineContinuousWalk(benchmark::State &state)
{
  double angles[12] = {};
  WalkEngine w = midStepEngine(angles);
  double speeds[12];
  long before = allocations.load();
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(w.update(angles, speeds, 0.08, 0.02, 0.1, true));
    benchmark::DoNotOptimize(speeds);
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WalkEngineContinuousWalk);

void BM_LegInverseKinematics(benchmark::State &state)
{
  const Eigen::Vector3d target(0.01, 0.06, -0.29);
  const Eigen::Matrix4d foot = dovu::eulerToTransform(Eigen::Vector3d(0, 0, 0.2));
  LegAngles out{};
  long before = allocations.load();
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(legInverseKinematics(out, -1, target, foot));
    benchmark::DoNotOptimize(out);
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LegInverseKinematics);

// The second gait: one cycle in the middle of a turning sideways walk.
void BM_WalkEngineOmniUpdate(benchmark::State &state)
{
  double angles[12] = {};
  double speeds[12];
  WalkEngine start;
  start.initConstants();
  start.resetForOmniWalk();
  while (!(start.stepCount == 5 && start.state == 0))
  {
    start.updateOmni(angles, speeds, true, 0.05, 0.4, 0.2, 1);
    for (int k = 0; k < 6; ++k)
    {
      angles[k] = start.leftLeg[k + 1];
      angles[k + 6] = start.rightLeg[k + 1];
    }
  }
  start.updateOmni(angles, speeds, true, 0.05, 0.4, 0.2, 1);
  WalkEngine w = start;
  long before = allocations.load();
  for (auto _ : state)
  {
    w = start;
    benchmark::DoNotOptimize(w.updateOmni(angles, speeds, true, 0.05, 0.4, 0.2, 1));
    benchmark::DoNotOptimize(speeds);
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WalkEngineOmniUpdate);

void BM_LegInverseKinematicsAnalytic(benchmark::State &state)
{
  WalkEngine w;
  w.initConstants();
  const Eigen::Vector3d target(-0.06, 0.01, -0.28), hip(-0.055, -0.01, -0.115);
  LegAngles out{{-1, 0, 0, 0, 0, 0, 0}};
  long before = allocations.load();
  for (auto _ : state)
  {
    w.solveLegIKAnalytic(out, target, hip, 0.2);
    benchmark::DoNotOptimize(out);
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LegInverseKinematicsAnalytic);

} // namespace

BENCHMARK_MAIN();
