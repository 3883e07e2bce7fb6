// Runs independent pieces of one computation at the same time, one thread for each piece.
#pragma once
#include <functional>

namespace zandrel {

// Calls task(0) .. task(count - 1), each on a thread of its own, the last on the calling thread,
// and returns when all have finished. A piece whose thread cannot be started runs on the calling
// thread instead, so the results never depend on how many threads there were. The tasks must not
// throw and must not write what another one reads or writes.
void RunTasksInParallel(int count, const std::function<void(int)>& task);

}  // namespace zandrel
