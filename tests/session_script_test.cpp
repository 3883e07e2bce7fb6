// Session scripts: the state line, the printed lines, the error classes and their exit status.
#include <gtest/gtest.h>

#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

TEST(SessionScript, FreshSessionStateAndCancelledLoad) {
  TempFolder folder;
  const SessionRun run = RunSession(folder, "state\nfile cancel\nkey Ctrl+O\nstate\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> expected = {
      "state lastOp=0 selBand=0 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=0000000 "
      "allLoaded=0 fileName=\"\"",
      "message \"You Have not Loaded All 7 Files\\n               try again\" caption=\"Error\" icon=none",
      "state lastOp=0 selBand=0 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=0000000 "
      "allLoaded=0 fileName=\"\"",
  };
  EXPECT_EQ(run.OutLines(), expected);
}

}  // namespace
}  // namespace zandrel::testing
