// Server libraries registered for one test: a registry folder of the
// test's own (ZEQX_REGISTRY_DIR), the registration tool run on it, and a
// fixture that also puts the test's thread in COM.
//
//   class AdoServer : public zeqx_test::ServerTest {
//     void SetUp() override {
//       ServerTest::SetUp();
//       ASSERT_TRUE(m_servers.Register(zeqx_test::ServerRegistry::Library("libZeQxAdoServer.so")));
//     }
//   };
//
// A test folder whose tests register a server names it, and so the tool,
// in zeqx_add_test_dir(SERVERS ...), so that both are built first.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"

namespace zeqx_test {

class ServerRegistry {
 public:
  ServerRegistry();
  ServerRegistry(const ServerRegistry&) = delete;
  ServerRegistry& operator=(const ServerRegistry&) = delete;

  // The build's file of a server library: ZEQX_LIB_DIR/fileName.
  static std::string Library(const char* fileName);

  // Registers (or removes) library per user, as zeqx-regsvr --user does.
  ::testing::AssertionResult Register(const std::string& library);
  ::testing::AssertionResult Unregister(const std::string& library);
  // Runs zeqx-regsvr with these (shell-quoted) arguments on this registry;
  // its exit status. Its output goes to *output when given.
  int Tool(const std::string& arguments, std::string* output = nullptr) const;
  // The text of one of the registry's hives, "HKLM.reg" or "HKCU.reg".
  std::string Hive(const char* name) const;
  const std::string& path() const { return m_dir.path(); }

 private:
  TempDir m_dir;
  ScopedEnv m_env;
};

// A test with its own ServerRegistry and its thread in a single-threaded
// apartment from SetUp to TearDown.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ServerRegistry m_servers;

 private:
  bool m_entered = false;
};

}  // namespace zeqx_test
