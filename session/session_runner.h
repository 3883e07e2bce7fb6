// Carries a session script out, event by event, on a backend's driver.
#pragma once
#include <string>

#include "session/saved_session_gate.h"
#include "session/session_script.h"
#include "session/session_script_reader.h"
#include "platform/session.h"

namespace zandrel {

class CZandrelDoc;
class CZandrelView;

// The state line: the document's codes and flags and the view's picks.
std::string SessionStateLine(const CZandrelDoc& document, const CZandrelView& view);

// Runs the parsed script; errors go to standard error as "NAME:LINE: what is wrong". Gives the
// exit status (platform/exit_status.h): done, retry when a dump, a screenshot, a printed page or
// standard output cannot be written, bad input for a script error.
int RunSessionScript(const ParsedScript& script, const std::string& scriptName, SessionDriver& driver,
                     const CZandrelDoc& document, const CZandrelView& view);

// Runs the script as it is read, each line parsed and carried out before the next is read;
// errors and exit status as RunSessionScript's. A malformed line ends the session when it is
// reached: a script that can be read twice is checked first with CheckSessionScript. A script
// that is a saved session loads its scene or band files only, unless play says otherwise
// (saved_session_gate.h).
int RunSessionStream(ScriptLineReader& reader, const std::string& scriptName, SessionDriver& driver,
                     const CZandrelDoc& document, const CZandrelView& view,
                     SavedSessionPlay play = SavedSessionPlay::DataOnly);

// Reads the script through and parses every line (a saved session's by the saved-session reader,
// as play says); false after printing its first malformed line as "NAME:LINE: what is wrong", or
// why it could not be read.
bool CheckSessionScript(ScriptLineReader& reader, const std::string& scriptName,
                        SavedSessionPlay play = SavedSessionPlay::DataOnly);

}  // namespace zandrel
