// The program's exit statuses, which a batch system acts on: done; a failure that the same
// command may get past when tried again (a write that failed: a full disk, a file-size limit, a
// folder that went away; memory or threads that could not be had); or bad input, which no retry
// mends (a bad command line or script, a scene that cannot be read). A session killed by a
// signal has no status of its own; the shell gives 128 + the signal's number.
#pragma once

namespace zandrel {

inline constexpr int kExitDone = 0;
inline constexpr int kExitRetry = 1;
inline constexpr int kExitBadInput = 2;

}  // namespace zandrel
