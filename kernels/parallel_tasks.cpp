// Runs the pieces of one computation at the same time on worker threads that are kept from one
// call to the next. Starting a thread costs some 40 us of the calling thread's time on the
// machines measured (seven of them, as the OIF takes twice, cost more than its first pass);
// waking one that waits costs far less. The calling thread takes pieces too, and so does every
// worker until none are left, so all pieces run even when no worker gets a processor. Each
// piece writes only its own results, so they are the same whichever thread ran it.
//
// One computation at a time uses the workers; a call made meanwhile (from another thread, or
// from inside a piece) starts threads of its own for its pieces, as every call did before.
// Either way a call keeps at most as many threads busy as the process may use processors
// (processor_count.h): more would only take turns on them.
#include "kernels/parallel_tasks.h"
#include "kernels/parallel_tasks_hook.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "kernels/processor_count.h"

namespace zandrel {
namespace {

// More workers than this are never kept; a longer list of pieces is shared among them.
constexpr std::size_t kMostWorkers = 32;

std::atomic<void (*)()> workerLeavingHook{nullptr};

// threads - 1 new threads and the calling thread take the pieces in turn; with fewer threads
// started (none could be), the calling thread takes more.
void RunOnNewThreads(int count, int threads, const std::function<void(int)>& task) {
  std::atomic<int> next{0};
  const auto takePieces = [&] {
    for (int i = next.fetch_add(1, std::memory_order_relaxed); i < count; i = next.fetch_add(1, std::memory_order_relaxed))
      task(i);
  };
  std::vector<std::thread> started;
  started.reserve(static_cast<std::size_t>(threads - 1));
  for (int t = 1; t < threads; ++t) {
    try {
      started.emplace_back(takePieces);
    } catch (const std::system_error&) {
      break;
    }
  }
  takePieces();
  for (std::thread& thread : started) thread.join();
}

// One call's pieces: the next one to take, those not yet finished, the workers still inside
// (guarded by the workers' mutex, so that the last one leaves before the call returns) and how
// many may join it beside the calling thread.
struct Job {
  const std::function<void(int)>* task = nullptr;
  int count = 0;
  std::atomic<int> next{0};
  std::atomic<int> unfinished{0};
  int workers = 0;
  int seats = 0;
};

// Takes pieces until none are left.
void TakePieces(Job& job) {
  for (int i = job.next.fetch_add(1, std::memory_order_relaxed); i < job.count;
       i = job.next.fetch_add(1, std::memory_order_relaxed)) {
    (*job.task)(i);
    if (job.unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) job.unfinished.notify_all();
  }
}

class Workers {
 public:
  // False when another call is using the workers.
  bool TryRun(int count, int threads, const std::function<void(int)>& task) {
    std::unique_lock<std::mutex> running(running_, std::try_to_lock);
    if (!running.owns_lock()) return false;
    AddWorkers(static_cast<std::size_t>(threads - 1));
    Job job;
    job.task = &task;
    job.count = count;
    job.seats = threads - 1;
    job.unfinished.store(count, std::memory_order_relaxed);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      ++generation_;
    }
    wake_.notify_all();
    TakePieces(job);
    for (int left = job.unfinished.load(std::memory_order_acquire); left != 0;
         left = job.unfinished.load(std::memory_order_acquire))
      job.unfinished.wait(left, std::memory_order_acquire);
    // No worker joins the job from here on; wait for those inside it to leave before it ends.
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = nullptr;
    left_.wait(lock, [&] { return job.workers == 0; });
    return true;
  }

 private:
  void AddWorkers(std::size_t wanted) {
    while (threads_.size() < wanted && threads_.size() < kMostWorkers) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        return;  // fewer workers: the calling thread takes more pieces
      }
    }
  }

  void Work() {
    std::uint64_t seen = 0;
    for (;;) {
      Job* job = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return generation_ != seen; });
        seen = generation_;
        job = job_;
        // Woke after that call had finished, or every seat of it is taken (workers kept from a
        // call that could use more processors).
        if (job == nullptr || job->workers >= job->seats) continue;
        ++job->workers;
      }
      TakePieces(*job);
      if (void (*const hook)() = workerLeavingHook.load(std::memory_order_acquire)) hook();
      const std::lock_guard<std::mutex> lock(mutex_);
      if (--job->workers == 0) left_.notify_all();
    }
  }

  std::mutex running_;  // held by the call using the workers
  std::mutex mutex_;    // guards job_, generation_ and the job's count of workers
  std::condition_variable wake_;  // a new job
  std::condition_variable left_;  // the last worker left a job
  Job* job_ = nullptr;
  std::uint64_t generation_ = 0;
  std::vector<std::thread> threads_;  // only the call holding running_ adds to it
};

// Never destroyed: the workers wait for work until the program ends.
Workers& TheWorkers() {
  static Workers* const workers = new Workers;
  return *workers;
}

}  // namespace

void SetWorkerLeavingHook(void (*hook)()) { workerLeavingHook.store(hook, std::memory_order_release); }

void RunTasksInParallel(int count, const std::function<void(int)>& task) {
  if (count <= 0) return;
  const int threads = std::min(count, UsableProcessors());
  if (threads == 1) {
    for (int i = 0; i < count; ++i) task(i);
    return;
  }
  if (!TheWorkers().TryRun(count, threads, task)) RunOnNewThreads(count, threads, task);
}

}  // namespace zandrel
