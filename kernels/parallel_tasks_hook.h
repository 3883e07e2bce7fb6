// A seam for the tests of the workers' completion guarantee: code that runs on a worker in the
// short stretch between its last piece of a call and its leaving that call. A call must not
// return before every worker that joined it has left, since the call's bookkeeping lives in the
// caller's stack frame.
#pragma once

namespace zandrel {

// When set, every worker calls hook() on its own thread after it has taken the last piece it
// takes of a call, before it counts itself out of that call. Unset (nullptr) by default.
void SetWorkerLeavingHook(void (*hook)());

}  // namespace zandrel
