// Carries a session script out, event by event, on a backend's driver.
#pragma once
#include <string>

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
// reached: a script that can be read twice is checked first with CheckSessionScript.
int RunSessionStream(ScriptLineReader& reader, const std::string& scriptName, SessionDriver& driver,
                     const CZandrelDoc& document, const CZandrelView& view);

// Reads the script through and parses every line; false after printing its first malformed
// line as "NAME:LINE: what is wrong", or why it could not be read.
bool CheckSessionScript(ScriptLineReader& reader, const std::string& scriptName);

}  // namespace zandrel
