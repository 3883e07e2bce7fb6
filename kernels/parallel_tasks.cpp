#include "kernels/parallel_tasks.h"

#include <system_error>
#include <thread>
#include <vector>

namespace zandrel {

void RunTasksInParallel(int count, const std::function<void(int)>& task) {
  if (count <= 0) return;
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

}  // namespace zandrel
