// A call of RunTasksInParallel returns only after every worker that ran one of its pieces has
// left it. A worker still touches the call's bookkeeping after its last piece, and that lives in
// the caller's stack frame, so a call that returned earlier lets the worker write into a frame
// that is gone: a crash only now and then. Here each worker is held in the stretch between its
// last piece and its leaving (the seam of kernels/parallel_tasks_hook.h) until the call has
// returned, or for half a second when the call waits for it as it must, and notes when it goes.
// A call that returned while a worker was held finds that worker not gone, every time, whatever
// the scheduling.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "kernels/parallel_tasks.h"
#include "kernels/parallel_tasks_hook.h"
#include "kernels/processor_count.h"

namespace zandrel {
namespace {

// How long a held worker waits for the call to return; a call that waits for its workers never
// returns before then. Long enough that no scheduling delay of the caller outlasts it.
constexpr auto kHold = std::chrono::milliseconds(500);
// How long the pieces wait for each other before the test gives up on running them together.
constexpr auto kMeeting = std::chrono::seconds(20);

// What the pieces and the held workers note; shared with the hook, which takes no arguments.
struct Watch {
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = 0;                      // pieces that have started
  bool returned = false;                // the call has returned
  std::set<std::thread::id> ranPieces;  // workers (not the caller) that ran a piece
  std::set<std::thread::id> gone;       // workers that have left the call
};

Watch& TheWatch() {
  static Watch watch;
  return watch;
}

void HoldLeavingWorker() {
  Watch& watch = TheWatch();
  std::unique_lock<std::mutex> lock(watch.mutex);
  watch.changed.wait_for(lock, kHold, [&] { return watch.returned; });
  watch.gone.insert(std::this_thread::get_id());
  watch.changed.notify_all();
}

bool AllGone(const Watch& watch) {
  return std::includes(watch.gone.begin(), watch.gone.end(), watch.ranPieces.begin(), watch.ranPieces.end());
}

class WorkersLeaveBeforeTheCallReturns : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { SetWorkerLeavingHook(HoldLeavingWorker); }
  void TearDown() override { SetWorkerLeavingHook(nullptr); }
};

TEST_P(WorkersLeaveBeforeTheCallReturns, EveryWorkerThatRanAPieceHasLeft) {
  const int count = GetParam();
  // A call keeps no more threads busy than the process may use processors: that many pieces
  // run at the same time.
  const int together = std::min(count, UsableProcessors());
  if (together < 2) GTEST_SKIP() << "one processor: the call runs its pieces on the calling thread";
  Watch& watch = TheWatch();
  {
    const std::lock_guard<std::mutex> lock(watch.mutex);
    watch.arrived = 0;
    watch.returned = false;
    watch.ranPieces.clear();
    watch.gone.clear();
  }
  const std::thread::id caller = std::this_thread::get_id();
  // The first pieces wait for each other, so they run at the same time: together - 1 of them at
  // least on workers.
  RunTasksInParallel(count, [&](int) {
    std::unique_lock<std::mutex> lock(watch.mutex);
    if (std::this_thread::get_id() != caller) watch.ranPieces.insert(std::this_thread::get_id());
    ++watch.arrived;
    watch.changed.notify_all();
    watch.changed.wait_for(lock, kMeeting, [&] { return watch.arrived >= together; });
  });
  std::unique_lock<std::mutex> lock(watch.mutex);
  const std::set<std::thread::id> ranPieces = watch.ranPieces, gone = watch.gone;
  watch.returned = true;
  watch.changed.notify_all();
  EXPECT_EQ(watch.arrived, count);
  // Workers kept from earlier calls may take the caller's share too.
  EXPECT_GE(ranPieces.size(), static_cast<std::size_t>(together - 1)) << "the pieces did not run at the same time";
  const auto stillInside =
      std::count_if(ranPieces.begin(), ranPieces.end(), [&](std::thread::id worker) { return !gone.contains(worker); });
  EXPECT_EQ(stillInside, 0) << "the call returned while " << stillInside << " of the " << ranPieces.size()
                            << " workers that ran its pieces had not left it";
  // The held workers go now; the next call waits for none of them.
  watch.changed.wait_for(lock, 2 * kHold, [&] { return AllGone(watch); });
}

INSTANTIATE_TEST_SUITE_P(Pieces, WorkersLeaveBeforeTheCallReturns, ::testing::Values(2, 5));

}  // namespace
}  // namespace zandrel
