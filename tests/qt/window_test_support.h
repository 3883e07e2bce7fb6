// Window tests: the program replaying a script in its real window under the display that the
// test run provides. The test process itself has an offscreen Qt application for the tests that
// build the shell in-process.
#pragma once
#include <string>
#include <vector>

#include "tests/session_support.h"

namespace zandrel::testing {

// Settings, home and Qt's runtime files of this process and of the programs it starts are inside
// folder, so the real home directory is never touched; started programs use the xcb platform.
void IsolateEnvironment(const TempFolder& folder);

// Writes the script into folder as session.txt and runs `zandrel ARGS --replay session.txt
// --exit` there on the xcb platform. Fails the test when there is no display.
SessionRun RunReplay(const TempFolder& folder, const std::string& script, const std::vector<std::string>& args = {});

}  // namespace zandrel::testing
