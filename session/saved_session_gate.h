// A saved session played with `--script` or `--replay` is data, as when `zandrel FILE` opens it:
// a script whose leading comments (the blank and comment lines before its first event) hold the
// session mark loads its scene or its band files and does nothing else. Its lines are read by the
// saved-session reader (document/session_file.h), its files resolved in the session's folder by the
// rule of document/session_paths.h, and only once the whole session has been read are its lines
// carried out, as the events they always were: the scene as a drop, the band files as File Open's
// answers and its Ctrl+O. A line that a session does not hold ends the script (status 2) before
// anything runs. The user may play such a file as an ordinary script instead, by saying so on the
// command line (`--allow-session-commands`).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/session_file.h"
#include "session/session_script.h"

namespace zandrel {

// How a script that is a saved session is played.
enum class SavedSessionPlay {
  DataOnly,  // its scene or band files only, from its folder
  AsScript,  // every line, as any script's
};

// Stands between the lines of a script as they are read and the runner that carries them out.
class SavedSessionGate {
 public:
  // folder: where the script lies (ScriptSource::Folder()), which a session's files are taken in.
  SavedSessionGate(SavedSessionPlay play, std::string folder) : play_(play), folder_(std::move(folder)) {}

  // The line's event when it is to run now; nothing for a comment or while a session is read.
  // Throws SessionError for a malformed line or a line that a session does not hold.
  std::optional<ScriptLine> Take(std::string_view text, ParsedLine parsed, int number);
  // At the end of the script (lastLine its number): a session's events, its files resolved, in
  // their order; nothing for a script. Throws SessionError when the session stops short.
  std::vector<ScriptLine> Finish(int lastLine);

 private:
  [[noreturn]] void Refuse(int number, const std::string& error) const;

  SavedSessionPlay play_;
  std::string folder_;
  bool eventSeen_ = false;
  std::optional<SavedSessionReader> session_;
  std::vector<ScriptLine> held_;
};

}  // namespace zandrel
