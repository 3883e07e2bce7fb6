// Runs independent pieces of one computation at the same time.
#pragma once
#include <functional>

namespace zandrel {

// Calls task(0) .. task(count - 1) at the same time, on worker threads kept from call to call
// and on the calling thread, at most as many threads as UsableProcessors() (processor_count.h),
// and returns when all have finished. Every thread takes the next piece until none is left, so
// all pieces run even where no other thread can, and the results never depend on how many
// threads there were. The tasks must not throw and must not write what
// another one reads or writes.
void RunTasksInParallel(int count, const std::function<void(int)>& task);

}  // namespace zandrel
