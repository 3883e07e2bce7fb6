// How many processors this process may keep busy at once: the least of the processors its
// affinity mask allows (taskset, a batch system's binding), the processor quota of its cgroup (a
// container's or a pod's limit) and the most that the user allows (`--threads`). The scene's
// readers and every pool of threads take this many at most.
#pragma once
#include <optional>
#include <string>

namespace zandrel {

// At least 1. The affinity mask is read on every call (a caller may change it); the cgroup's
// quota once, on the first call.
int UsableProcessors();

// The most processors to use, whatever the machine allows; 0 lifts the limit.
void LimitProcessors(int most);

// Where the cgroups of a process are found: the mount table (mountinfo) and the process's cgroup
// list (the lines "ID:CONTROLLERS:PATH").
struct CgroupFiles {
  std::string mountInfo = "/proc/self/mountinfo";
  std::string cgroupList = "/proc/self/cgroup";
};

// The processors that the process's cgroups allow it, rounded up: cgroup v2's cpu.max
// ("QUOTA PERIOD", or "max"), v1's cpu.cfs_quota_us over cpu.cfs_period_us (-1 for none), the
// tightest along the cgroup and its ancestors up to the mount, over both layouts where both are
// mounted. Nothing when no quota holds (or none can be read).
std::optional<int> CgroupProcessorQuota(const CgroupFiles& files);

// Takes the quota that UsableProcessors keeps from these files instead of the process's own (a
// test's fake cgroup folders).
void ReadCgroupQuotaFrom(const CgroupFiles& files);

}  // namespace zandrel
