// Scratch folders, environment overrides, file contents, child programs.
#include "support/TestSupport.h"

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zeqx_test {

// Supplies the scratch state and child processes that tests use. TempDir and ScopedEnv make their
// change on construction and undo it on destruction. RunPython and ReadXmlTree build a quoted
// command for Run, which collects its output through a pipe. RunWithLittleMemory forks instead,
// since its check is a function of this program, and gets the text back over its own pipe.
TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zeqx-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so tmpl must be a writable copy and afterwards
  // holds the folder's path.
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = tmpl;
}

TempDir::~TempDir() {
  // With an error code, remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string& name) const { return m_path + "/" + name; }

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name) {
  const char* old = getenv(name);
  // Tells a variable that was unset from one that was empty, which m_old alone could not.
  m_had = old != nullptr;
  if (m_had) m_old = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (m_had)
    setenv(m_name.c_str(), m_old.c_str(), 1);
  else
    unsetenv(m_name.c_str());
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

int Run(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  const int status = pclose(pipe);
  if (output) *output = text;
  // A shell ended by a signal also gives -1; a command the shell cannot find gives the shell's own
  // status, 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  // A single quote cannot stand inside single quotes, so each one closes the string, adds an
  // escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

int RunPython(const std::string& script, const std::string& args, std::string* output) {
  return Run(std::string(ZEQX_PYTHON3) + " -c " + ShellQuote(script) + " " + args, output);
}

std::string ReadXmlTree(const std::string& path) {
  const char* script =
      "import sys, xml.etree.ElementTree as ET\n"
      "def show(e):\n"
      "    a = ','.join(k + '=' + v for k, v in e.attrib.items())\n"
      "    kids = ''.join(show(c) for c in e)\n"
      "    return e.tag + '{' + a + '}' + ('[' + kids + ']' if kids else '')\n"
      "sys.stdout.write(show(ET.parse(sys.argv[1]).getroot()))\n";
  std::string out;
  if (RunPython(script, ShellQuote(path), &out) != 0) return "unreadable: " + path;
  return out;
}

bool CanLimitAddressSpace() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  return true;
#endif
}

std::string RunWithLittleMemory(size_t headroom, const std::function<std::string()>& check) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  // Otherwise the child would inherit unwritten stdio output and could print it a second time.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(pipeFds[0]);
    if (CanLimitAddressSpace()) {
      // The first field of statm: the pages this process maps now.
      unsigned long pages = 0;
      if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
      }
      // For example, 1000 pages of 4096 bytes and a headroom of 1048576 give a limit of 5144576
      // bytes.
      const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + headroom;
      const rlimit rl{limit, limit};
      if (pages == 0 || ::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(125);
    }
    // An exception must not unwind into the test framework's copy in the
    // child, which would go on running tests there.
    std::string failure;
    try {
      failure = check();
    } catch (const std::exception& e) {
      failure = std::string("an exception escaped: ") + e.what();
    } catch (...) {
      failure = "an exception escaped";
    }
    const char* at = failure.data();
    // write may take only part of the text, so the loop goes on from where it stopped.
    for (size_t left = failure.size(); left > 0;) {
      const ssize_t n = ::write(pipeFds[1], at, left);
      if (n <= 0) break;
      at += n;
      left -= static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string failure;
  char buffer[512];
  // Reading to the end comes before waitpid, since a child with more text than the pipe holds
  // would block in write and never exit.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The signal is tested first because WEXITSTATUS means something only after a normal exit.
  if (WIFSIGNALED(status)) return "died of signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) == 125) return "the address-space limit could not be set";
  if (WEXITSTATUS(status) != 0) return "exited with " + std::to_string(WEXITSTATUS(status));
  return failure;
}

}  // namespace zeqx_test
