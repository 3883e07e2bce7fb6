// Where the files that a saved session names may lie. A session is data that travels (it is
// shared, mailed, kept beside a scene), so it opens only what lies beside it: its scene files and
// band files are named relative to the session's own folder and must lie in that folder or below
// it, also once their symbolic links are followed, as regular files on a disk (no folder, device,
// pipe or socket, nothing of /proc, /sys or another kernel file system). A scene's own files are
// held to the scene rule of the import on top of this. Save Session writes the names so, and a
// session whose files lie elsewhere is not saved, so that every saved session opens again.
#pragma once
#include <optional>
#include <string>

#include "document/loaded_source.h"

namespace zandrel {

// The folder that the files of the session at path are taken in and must lie in: the canonical
// folder of the file, once its links are followed (of where it would be made, for a new one).
std::string SessionFolder(const std::string& sessionPath);

// A file that a session in folder names (relative to folder, or absolute), checked by the rule:
// its absolute path (folder joined, the dots taken out; links are left as named, so that
// messages and the window's title show the names the session gives), or nothing with the reason.
std::optional<std::string> ResolveSessionFile(const std::string& named, const std::string& folder, std::string& reason);

// The source as a session saved at sessionPath names it: every file relative to the session's
// folder. Nothing, with what to tell the user, when a file lies outside that folder or cannot be
// opened by the rule, so that the session would not open again.
std::optional<LoadedSource> SourceForSession(const LoadedSource& source, const std::string& sessionPath,
                                             std::string& why);

}  // namespace zandrel
