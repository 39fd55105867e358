// The one safe save: what it writes, the targets it refuses with the old
// file untouched, and what a writer killed half way leaves behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/base/SafeSave.h"
#include "support/TestSupport.h"

namespace {

using zeqx::SaveFileSafely;
using zeqx::WriteFileSafely;
using zeqx_test::FileExists;
using zeqx_test::ReadFile;
using zeqx_test::TempDir;
using zeqx_test::WriteFile;

// The umask is fixed at 022 so that the expected modes do not depend on the shell that starts the
// tests: 0666 becomes 0644. It belongs to the whole process, so TearDown puts the old one back.
class SafeSave : public ::testing::Test {
 protected:
  void SetUp() override { m_umask = ::umask(022); }
  void TearDown() override { ::umask(m_umask); }

  // Every name in the folder, to show that no temporary stays behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    DIR* dir = ::opendir(m_dir.path().c_str());
    // A folder that cannot be opened gives an empty list. The names are sorted below because
    // readdir promises no order and the tests compare whole lists.
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    if (dir) ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Permission bits only, without the file type; 0 when stat fails. A symbolic link is followed.
  static mode_t Mode(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  TempDir m_dir;
  mode_t m_umask = 0;
};

TEST_F(SafeSave, WritesNewFilesAndKeepsTheModeOfExistingOnes) {
  const std::string fresh = m_dir.file("fresh.ini");
  EXPECT_EQ(WriteFileSafely(fresh, "one"), 0);
  EXPECT_EQ(ReadFile(fresh), "one");
  EXPECT_EQ(Mode(fresh), 0644u);

  const std::string secret = m_dir.file("secret.ini");
  EXPECT_EQ(WriteFileSafely(secret, "", 0666), 0);
  EXPECT_EQ(Mode(secret), 0644u);  // the umask narrows a new file's mode
  // 0600 is not what the umask would give a new file, so a save that replaced the file without
  // carrying its mode over would show here.
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  EXPECT_EQ(WriteFileSafely(secret, "two"), 0);
  EXPECT_EQ(ReadFile(secret), "two");
  EXPECT_EQ(Mode(secret), 0600u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"fresh.ini", "secret.ini"}));
}

TEST_F(SafeSave, WritesThroughASymbolicLink) {
  WriteFile(m_dir.file("real.ini"), "old");
  ASSERT_EQ(::symlink("real.ini", m_dir.file("link.ini").c_str()), 0);
  EXPECT_EQ(WriteFileSafely(m_dir.file("link.ini"), "new"), 0);
  EXPECT_EQ(ReadFile(m_dir.file("real.ini")), "new");
  struct stat st;
  // lstat looks at the link itself. Had the save put a plain file in the link's place, the text
  // would still read back through that name, but this check would fail.
  ASSERT_EQ(::lstat(m_dir.file("link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Each refused target leaves what was there as it was and no temporary.
TEST_F(SafeSave, RefusedTargetsStayAsTheyWere) {
  WriteFile(m_dir.file("readonly.xml"), "old");
  ASSERT_EQ(::chmod(m_dir.file("readonly.xml").c_str(), 0444), 0);
  ASSERT_EQ(::mkdir(m_dir.file("folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(m_dir.file("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("nowhere", m_dir.file("dangling").c_str()), 0);
  const std::vector<std::string> before = Names();

  const struct {
    std::string path;
    int error;
  } cases[] = {
      {m_dir.file("readonly.xml"), EACCES},
      {m_dir.file("folder"), EISDIR},
      {m_dir.file("fifo"), EINVAL},
      {m_dir.file("dangling"), EINVAL},
      {m_dir.file("missing/new.xml"), ENOENT},
      {"", ENOENT},
  };
  for (const auto& c : cases) {
    bool called = false;
    // The writer notes that it ran and reports success, so a target wrongly accepted shows twice:
    // in the result and in the flag. A refusal has to come before the writer is called.
    EXPECT_EQ(SaveFileSafely(c.path, [&](const std::string&) { return called = true; }), c.error) << c.path;
    EXPECT_FALSE(called) << c.path;
  }
  EXPECT_EQ(ReadFile(m_dir.file("readonly.xml")), "old");
  EXPECT_EQ(Mode(m_dir.file("readonly.xml")), 0444u);
  EXPECT_EQ(Names(), before);
}

TEST_F(SafeSave, AFailedWriteReportsItsErrorAndLeavesTheOldFile) {
  const std::string path = m_dir.file("data.xml");
  WriteFile(path, "old");
  std::string seen;
  EXPECT_EQ(SaveFileSafely(path,
                           [&](const std::string& temp) {
                             seen = temp;
                             WriteFile(temp, "half");
                             // Set last, because WriteFile may itself change errno, and the save
                             // is to return the value the writer leaves.
                             errno = ENOSPC;
                             return false;
                           }),
            ENOSPC);
  // rfind with position 0 matches only at the start, so this is a prefix test. For process 1234
  // the temporary starts with ".data.xml.1234-" in the target's own folder, where a rename stays
  // within one file system.
  EXPECT_EQ(seen.rfind(m_dir.path() + "/.data.xml." + std::to_string(::getpid()) + "-", 0), 0u) << seen;
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"data.xml"});
  // A writer that fails without saying why still fails.
  EXPECT_EQ(SaveFileSafely(path, [](const std::string&) { return false; }), EIO);
}

// A file size limit stands in for a full disk: the write fails part way.
TEST_F(SafeSave, AFullDiskLeavesTheOldFile) {
  const std::string path = m_dir.file("hive.reg");
  WriteFile(path, "old");
  // The limit is set in a child because it holds for a whole process, and a lowered hard limit
  // cannot in general be raised again. The tests that follow would be bound by it.
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // so that the write returns EFBIG
    const struct rlimit limit = {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // 100000 bytes do not fit under the limit of 4096, so the write cannot finish. The error
    // travels as the exit status, which keeps only 8 bits, enough for EFBIG. _exit skips the exit
    // handlers and stream buffers copied from the parent.
    _exit(WriteFileSafely(path, std::string(100000, 'x')));
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), EFBIG);
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"hive.reg"});
}

// A writer killed between writing and renaming leaves the old file whole;
// its temporary goes with the next save, while a live writer's stays.
TEST_F(SafeSave, AKilledWriterLeavesTheOldFileAndItsTemporaryIsRemovedLater) {
  const std::string path = m_dir.file("settings.ini");
  WriteFile(path, "old");
  // The child sends one byte through this pipe once its temporary is written. The parent waits for
  // it, so the kill always lands after the writing and before the writer returns.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    SaveFileSafely(path, [&](const std::string& temp) {
      WriteFile(temp, "new but never renamed");
      const char byte = 1;
      (void)!::write(ready[1], &byte, 1);
      // pause returns after a handled signal, hence the loop. The writer never returns, so the
      // save cannot go on to the rename.
      for (;;) ::pause();
      return true;
    });
    _exit(0);
  }
  ASSERT_GT(child, 0);
  ::close(ready[1]);
  char byte = 0;
  // The parent has closed its own write end, so a child that dies early makes this read return 0
  // instead of blocking for good.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);

  // The child has been waited for, so it is not even a zombie that still holds its process id.
  EXPECT_EQ(ReadFile(path), "old");
  const std::vector<std::string> left = Names();
  ASSERT_EQ(left.size(), 2u);
  // Names are sorted and '.' comes before 's', so the temporary is first and settings.ini second.
  const std::string stale = left[0];
  EXPECT_EQ(stale.rfind(".settings.ini." + std::to_string(child) + "-", 0), 0u) << stale;

  // The test's own process id stands for a writer that is certainly still running.
  const std::string live = ".settings.ini." + std::to_string(::getpid()) + "-999999.zeqx-tmp";
  WriteFile(m_dir.file(live), "a save still running");
  // This one carries the dead child's id but another target's name: a save clears up only after
  // the file it is saving.
  WriteFile(m_dir.file(".other.ini." + std::to_string(child) + "-0.zeqx-tmp"), "another target's");
  EXPECT_EQ(WriteFileSafely(path, "newer"), 0);
  EXPECT_EQ(ReadFile(path), "newer");
  EXPECT_FALSE(FileExists(m_dir.file(stale)));
  EXPECT_TRUE(FileExists(m_dir.file(live)));
  EXPECT_TRUE(FileExists(m_dir.file(".other.ini." + std::to_string(child) + "-0.zeqx-tmp")));
}

}  // namespace
