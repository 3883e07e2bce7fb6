// Carries a session script out, event by event, on a backend's driver.
#pragma once
#include <string>

#include "session/session_script.h"
#include "platform/session.h"

namespace zandrel {

class CZandrelDoc;
class CZandrelView;

// The state line: the document's codes and flags and the view's picks.
std::string SessionStateLine(const CZandrelDoc& document, const CZandrelView& view);

// Runs the parsed script; errors go to standard error as "NAME:LINE: what is wrong". Gives the
// exit status: 0, 1 when a dump or screenshot cannot be written, 2 for a script error.
int RunSessionScript(const ParsedScript& script, const std::string& scriptName, SessionDriver& driver,
                     const CZandrelDoc& document, const CZandrelView& view);

// Reads FILE ("-" for standard input) and parses it; false with the message when unreadable.
bool ReadSessionScript(const std::string& path, std::string& text, std::string& error);

}  // namespace zandrel
