// A test with its own registry and COM entered (the shared ServerTest),
// with the test server library at hand.
#pragma once

#include <string>

#include "support/ServerRegistry.h"

class ServerFixture : public zeqx_test::ServerTest {
 protected:
  static std::string TestServer() { return zeqx_test::ServerRegistry::Library("libZeQxComTestServer.so"); }
  void RegisterTestServer() { ASSERT_TRUE(m_servers.Register(TestServer())); }
};
