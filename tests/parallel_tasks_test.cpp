// The pieces of a parallel computation: every piece runs exactly once and the call returns only
// when all have finished, for counts below and above the number of kept workers, call after
// call, from several threads at once, and from inside a piece.
#include "kernels/parallel_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace zandrel {
namespace {

// Runs `count` pieces that each count their own runs, then checks every count is 1.
void ExpectEachPieceOnce(int count) {
  std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
  RunTasksInParallel(count, [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); });
  for (int i = 0; i < count; ++i) ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "piece " << i << " of " << count;
}

TEST(RunTasksInParallel, RunsEveryPieceOnceForAnyCount) {
  for (const int count : {1, 2, 3, 7, 15, 32, 33, 40, 100}) ExpectEachPieceOnce(count);
  // No pieces: nothing runs.
  bool ran = false;
  RunTasksInParallel(0, [&](int) { ran = true; });
  RunTasksInParallel(-3, [&](int) { ran = true; });
  EXPECT_FALSE(ran);
}

// Slow pieces: the call must not return before the last has finished.
TEST(RunTasksInParallel, ReturnsOnlyWhenAllPiecesHaveFinished) {
  for (int round = 0; round < 20; ++round) {
    std::vector<int> done(7, 0);
    RunTasksInParallel(7, [&](int i) {
      std::this_thread::sleep_for(std::chrono::microseconds(200 * (i % 3)));
      done[static_cast<std::size_t>(i)] = 1;
    });
    for (int i = 0; i < 7; ++i) ASSERT_EQ(done[static_cast<std::size_t>(i)], 1) << "round " << round << ", piece " << i;
  }
}

TEST(RunTasksInParallel, CallAfterCall) {
  std::atomic<long> total{0};
  for (int call = 0; call < 2000; ++call) RunTasksInParallel(1 + call % 9, [&](int i) { total += i + 1; });
  long expected = 0;
  for (int call = 0; call < 2000; ++call) {
    const int count = 1 + call % 9;
    expected += static_cast<long>(count) * (count + 1) / 2;
  }
  EXPECT_EQ(total.load(), expected);
}

TEST(RunTasksInParallel, FromSeveralThreadsAtOnceAndFromInsideAPiece) {
  std::vector<std::thread> callers;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t)
    callers.emplace_back([&] {
      for (int call = 0; call < 200; ++call) {
        std::vector<std::atomic<int>> runs(6);
        RunTasksInParallel(6, [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); });
        for (const auto& r : runs)
          if (r.load() != 1) failures.fetch_add(1);
      }
    });
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(failures.load(), 0);

  // Each piece runs pieces of its own.
  std::vector<std::atomic<int>> inner(5 * 4);
  RunTasksInParallel(5, [&](int i) {
    RunTasksInParallel(4, [&](int j) { inner[static_cast<std::size_t>(4 * i + j)].fetch_add(1); });
  });
  for (const auto& r : inner) EXPECT_EQ(r.load(), 1);
}

}  // namespace
}  // namespace zandrel
