// Runs the pieces of one computation at the same time on worker threads that are kept from one
// call to the next. Starting a thread costs some 40 us of the calling thread's time on the
// machines measured (seven of them, as the OIF takes twice, cost more than its first pass);
// waking one that waits costs far less. The calling thread takes pieces too, and so does every
// worker until none are left, so all pieces run even when no worker gets a processor. Each
// piece writes only its own results, so they are the same whichever thread ran it.
//
// One computation at a time uses the workers; a call made meanwhile (from another thread, or
// from inside a piece) starts threads of its own for its pieces, as every call did before.
#include "kernels/parallel_tasks.h"
#include "kernels/parallel_tasks_hook.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zandrel {
namespace {

// More workers than this are never kept; a longer list of pieces is shared among them.
constexpr std::size_t kMostWorkers = 32;

std::atomic<void (*)()> workerLeavingHook{nullptr};

// A thread for every piece but the last, which runs on the calling thread; a piece whose thread
// cannot be started runs on the calling thread after it.
void RunOnNewThreads(int count, const std::function<void(int)>& task) {
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(count - 1));
  std::vector<int> notStarted;
  for (int i = 0; i + 1 < count; ++i) {
    try {
      threads.emplace_back(task, i);
    } catch (const std::system_error&) {
      notStarted.push_back(i);
    }
  }
  task(count - 1);
  for (int i : notStarted) task(i);
  for (std::thread& thread : threads) thread.join();
}

// One call's pieces: the next one to take, those not yet finished, the workers still inside
// (guarded by the workers' mutex, so that the last one leaves before the call returns).
struct Job {
  const std::function<void(int)>* task = nullptr;
  int count = 0;
  std::atomic<int> next{0};
  std::atomic<int> unfinished{0};
  int workers = 0;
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
  bool TryRun(int count, const std::function<void(int)>& task) {
    std::unique_lock<std::mutex> running(running_, std::try_to_lock);
    if (!running.owns_lock()) return false;
    AddWorkers(static_cast<std::size_t>(count - 1));
    Job job;
    job.task = &task;
    job.count = count;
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
        if (job == nullptr) continue;  // woke after that call had finished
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
  if (count == 1) return task(0);
  if (!TheWorkers().TryRun(count, task)) RunOnNewThreads(count, task);
}

}  // namespace zandrel
