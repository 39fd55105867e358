// A test with a registry folder of its own, the calling thread in COM, and
// the registration tool at hand for the test server library.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/com/ComRuntime.h"
#include "support/TestSupport.h"

class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  void TearDown() override { CoUninitialize(); }

  // Runs zeqx-regsvr on this test's registry; its exit status.
  int Tool(const std::string& options) {
    return zeqx_test::Run("ZEQX_REGISTRY_DIR=" + zeqx_test::ShellQuote(m_dir.path()) + " " +
                          zeqx_test::ShellQuote(ZEQX_BIN_DIR "/zeqx-regsvr") + " " + options + " 2>&1");
  }
  void RegisterTestServer() { ASSERT_EQ(Tool("--user " + zeqx_test::ShellQuote(ZEQX_COM_TEST_SERVER)), 0); }
  std::string Hive(const char* name) { return zeqx_test::ReadFile(m_dir.file(name)); }

  zeqx_test::TempDir m_dir;
  zeqx_test::ScopedEnv m_env{"ZEQX_REGISTRY_DIR", m_dir.path().c_str()};
};
