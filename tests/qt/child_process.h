// Window tests that need a Qt application of their own (another platform, another scale) run
// in a child process of the test binary: the parent runs the child's test and checks that it
// passed. In the child, the test application is made on the platform the parent asked for.
#pragma once
#include <functional>
#include <map>
#include <string>

namespace zandrel::testing {

// True in a child run of the test binary.
bool InChildRun();
// The Qt platform of a child run ("offscreen" outside one).
std::string ChildPlatform();

struct ChildRun {
  int exitStatus = -1;
  std::string output;  // standard output and error together
};

// Runs the registered child test `name` (see RegisterChildTest) in a child process on platform,
// with environment added to this process's.
ChildRun RunChildTest(const std::string& name, const std::string& platform,
                      const std::map<std::string, std::string>& environment = {});

// Registers a test that exists only in child runs, as ChildTests.NAME; gives true so that it
// can initialise a static.
bool RegisterChildTest(const std::string& name, std::function<void()> body);

}  // namespace zandrel::testing
