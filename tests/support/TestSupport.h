// Small helpers shared by the test programs: scratch folders, environment
// overrides, file contents, running an independent program, and running a
// check in a child process with little memory.
#pragma once

#include <cstddef>
#include <functional>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/LastError.h"

namespace zeqx_test {

// What a call that cannot return its failure leaves for the host: the
// thread's last error and what it wrote on stderr.
struct Reported {
  DWORD error;
  std::string line;
};

template <class Call>
Reported CaptureReport(Call call) {
  SetLastError(0xDEADBEEF);  // so that a call that sets nothing shows
  testing::internal::CaptureStderr();
  call();
  std::string line = testing::internal::GetCapturedStderr();
  return {GetLastError(), std::move(line)};
}

// A fresh folder under $TMPDIR (or /tmp), removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

 private:
  std::string m_path;
};

// Sets (or with unset, removes) an environment variable for a scope and
// puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::string m_old;
  bool m_had;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Runs a shell command; its standard output goes to *output when given.
// Returns the exit status (-1 when it could not run).
int Run(const std::string& command, std::string* output = nullptr);
// Quotes text for /bin/sh.
std::string ShellQuote(const std::string& text);
// Runs python3 (the system's, which has the Debian readers) on a script
// given as text, with the arguments appended; returns its exit status.
int RunPython(const std::string& script, const std::string& args, std::string* output = nullptr);
// An XML file as python's xml.etree reads it: "tag{name=value,...}" for
// every element, attributes in file order, its children in brackets.
std::string ReadXmlTree(const std::string& path);

// Whether RunWithLittleMemory can limit the child: not under
// AddressSanitizer, which maps terabytes of shadow memory at start and
// cannot run under a small RLIMIT_AS.
bool CanLimitAddressSpace();

// Runs check in a forked child whose address space may grow by no more
// than headroom bytes beyond what it maps at the fork (RLIMIT_AS), or
// without a limit where CanLimitAddressSpace() is false. Gives what check
// returned (empty when it found nothing wrong), what escaped it ("an
// exception escaped: std::bad_alloc"), or how the child died ("died of
// signal 6").
std::string RunWithLittleMemory(size_t headroom, const std::function<std::string()>& check);

}  // namespace zeqx_test
