// Runs writers in child processes at the same time, for the tests of
// writers that must not lose each other's changes.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace zeqx_test {

// Forks one child per writer; child p runs write(p) and exits 0 when it
// returns true. True when every child could be started and exited 0.
inline bool RunWriters(int writers, const std::function<bool(int)>& write) {
  std::vector<pid_t> children;
  bool ok = true;
  for (int p = 0; p < writers; ++p) {
    const pid_t pid = fork();
    if (pid == 0) _exit(write(p) ? 0 : 1);
    if (pid < 0)
      ok = false;
    else
      children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
  }
  return ok;
}

}  // namespace zeqx_test
