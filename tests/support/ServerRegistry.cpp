// The per-test registry of server libraries and the COM fixture over it.
#include "support/ServerRegistry.h"

#include "platform/com/ComRuntime.h"

namespace zeqx_test {

// Gives a test a registry folder of its own and puts its thread in COM. The folder is made before
// ZEQX_REGISTRY_DIR is pointed at it, and the variable is put back before the folder goes, because
// m_dir is declared ahead of m_env. Register and Unregister pass through Ran to Tool, which runs
// zeqx-regsvr as a child process.
ServerRegistry::ServerRegistry() : m_env("ZEQX_REGISTRY_DIR", m_dir.path().c_str()) {}

std::string ServerRegistry::Library(const char* fileName) { return std::string(ZEQX_LIB_DIR "/") + fileName; }

int ServerRegistry::Tool(const std::string& arguments, std::string* output) const {
  // Naming the folder in the command itself keeps the tool on this registry even if the
  // environment has changed since construction.
  return Run("ZEQX_REGISTRY_DIR=" + ShellQuote(path()) + " " + ShellQuote(ZEQX_BIN_DIR "/zeqx-regsvr") + " " +
                 arguments + " 2>&1",
             output);
}

namespace {

::testing::AssertionResult Ran(const ServerRegistry& registry, const std::string& arguments) {
  std::string output;
  const int status = registry.Tool(arguments, &output);
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "zeqx-regsvr " << arguments << " exited with " << status << ": " << output;
}

}  // namespace

::testing::AssertionResult ServerRegistry::Register(const std::string& library) {
  return Ran(*this, "--user " + ShellQuote(library));
}

::testing::AssertionResult ServerRegistry::Unregister(const std::string& library) {
  return Ran(*this, "--user --unregister " + ShellQuote(library));
}

std::string ServerRegistry::Hive(const char* name) const { return ReadFile(m_dir.file(name)); }

void ServerTest::SetUp() {
  const HRESULT hr = CoInitialize(nullptr);
  m_entered = SUCCEEDED(hr);  // counted, so left in TearDown even when the test stops here
  ASSERT_EQ(hr, S_OK) << "the test's thread was in COM already";
}

void ServerTest::TearDown() {
  // A failed CoInitialize must not be balanced here.
  if (m_entered) CoUninitialize();
  m_entered = false;
}

}  // namespace zeqx_test
