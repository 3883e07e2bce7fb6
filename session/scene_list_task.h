// The task contract of a batch run: `--scene-list LIST --task N` loads the scene named on line N
// of LIST, so that the same command line serves every task of an array job, whichever engine
// hands out the numbers (Slurm's SLURM_ARRAY_TASK_ID as it is; a 0-based index such as a
// Kubernetes Indexed Job's JOB_COMPLETION_INDEX plus one). The list is input from outside: each
// line is one scene's file, taken whole (blanks included, a final CR of a list written on
// Windows left out), and relative to the list's own folder, so that a list of paths found below
// that folder serves from any working folder. Only the lines up to N are looked at closely;
// the rest are counted, so that a task past the end can say how many there are.
#pragma once
#include <string>
#include <string_view>

namespace zandrel {

// A line longer than this names no file (the system's paths are at most 4096 bytes).
inline constexpr std::size_t kMostSceneListLineBytes = 4096;

// N: decimal digits alone, 1 or more. False with the reason.
bool ParseTaskNumber(std::string_view text, long long& task, std::string& error);

// The scene file of line `task` (1-based) of the list: the line as it stands when it is an
// absolute path, else joined to the list's folder. False with the reason: the list cannot be
// read, is empty, ends before that line, or the line is empty, too long or holds a NUL byte.
bool SceneOfTask(const std::string& list, long long task, std::string& scene, std::string& error);

}  // namespace zandrel
