// zeqx-regsvr as a user meets it: its help, and what it says when the
// machine's hive cannot be written.
#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"

namespace {

using zeqx_test::TempDir;

const std::string kTool = ZEQX_BIN_DIR "/zeqx-regsvr";
const std::string kServer = ZEQX_LIB_DIR "/libZeQxAdoServer.so";

TEST(Regsvr, HelpPrintsTheUsageAndSucceeds) {
  std::string out;
  EXPECT_EQ(zeqx_test::Run(kTool + " --help 2>/dev/null", &out), 0);
  EXPECT_EQ(out.rfind("usage: zeqx-regsvr", 0), 0u) << out;
  EXPECT_NE(out.find("--user"), std::string::npos);
  EXPECT_NE(zeqx_test::Run(kTool + " --bogus >/dev/null 2>&1"), 0);
  EXPECT_NE(zeqx_test::Run(kTool + " >/dev/null 2>&1"), 0);
}

// A registry folder that cannot be made (it would lie under a file) stands
// for a machine hive the user may not write, also when the tests run as root.
TEST(Regsvr, AnUnwritableHiveIsNamedWithTheWayOut) {
  TempDir dir;
  zeqx_test::WriteFile(dir.file("file"), "");
  const std::string registry = dir.file("file/registry");
  const std::string env = "ZEQX_REGISTRY_DIR=" + zeqx_test::ShellQuote(registry) + " ";
  std::string out;
  EXPECT_EQ(zeqx_test::Run(env + kTool + " " + kServer + " 2>&1", &out), 1) << out;
  EXPECT_NE(out.find(registry + "/HKLM.reg (HKEY_LOCAL_MACHINE) could not be written"), std::string::npos) << out;
  EXPECT_NE(out.find("--user"), std::string::npos) << out;
  EXPECT_EQ(out.find("0x80040201"), std::string::npos) << out;

  out.clear();
  EXPECT_EQ(zeqx_test::Run(env + kTool + " --user " + kServer + " 2>&1", &out), 1) << out;
  EXPECT_NE(out.find(registry + "/HKCU.reg (HKEY_CURRENT_USER) could not be written"), std::string::npos) << out;
}

}  // namespace
