// The roaming application-data folder: where it is found, when it is
// created, and when there is none.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/base/FileSystem.h"
#include "platform/base/TextCodec.h"
#include "platform/win32/Shell.h"
#include "support/TestSupport.h"

namespace {

using zeqx_test::ScopedEnv;
using zeqx_test::TempDir;

// Checks which folder SHGetSpecialFolderPathW and zeqx::UserConfigFolder give for the application
// data, and what ends up on disk. The inputs are the XDG_CONFIG_HOME and HOME variables, which a
// test sets through ScopedEnv before it makes the call, mostly to paths inside a fresh TempDir.
// The wide result is then compared with the expected UTF-8 path, converted here, and the file
// system is examined for the folder and its mode.
std::wstring Wide(const std::string& text) { return zeqx::Utf8ToWide(text); }

// The rows show the order of choice: an absolute XDG_CONFIG_HOME wins and loses its trailing
// slashes, while an unset, empty or relative one gives way to .config under HOME.
TEST(Shell, AppDataFollowsXdgThenHome) {
  TempDir temp;
  struct {
    const char* xdg;  // relative to temp; nullptr unsets
    const char* home;
    const char* expected;  // nullptr: no folder
  } cases[] = {
      {"xdg", "home", "xdg"},         {"xdg///", "home", "xdg"}, {nullptr, "home", "home/.config"},
      {"", "home", "home/.config"},   {"./relative", "home", "home/.config"},
  };
  for (const auto& c : cases) {
    // An empty name stays empty: a variable that is set but empty.
    const std::string xdg = c.xdg && *c.xdg ? (*c.xdg == '.' ? c.xdg : temp.file(c.xdg)) : std::string();
    const std::string home = c.home && *c.home ? temp.file(c.home) : std::string();
    // A null pointer unsets the variable and an empty string sets it to nothing; both cases are
    // wanted.
    ScopedEnv xdgEnv("XDG_CONFIG_HOME", c.xdg ? xdg.c_str() : nullptr);
    ScopedEnv homeEnv("HOME", c.home ? home.c_str() : nullptr);
    wchar_t path[MAX_PATH] = L"junk";
    // TRUE asks for creation. In the third row neither home nor home/.config exists yet, so
    // parents must be made too.
    const BOOL found = SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, TRUE);
    if (c.expected == nullptr) {
      EXPECT_FALSE(found) << (c.home ? c.home : "(no HOME)");
      EXPECT_STREQ(path, L"");
    } else {
      EXPECT_TRUE(found) << c.expected;
      EXPECT_EQ(path, Wide(temp.file(c.expected)));
      EXPECT_TRUE(zeqx_test::FileExists(temp.file(c.expected)));
    }
  }
}

// A process without HOME (a service, a cron job) finds the folder of its
// account, as the registry does for the user's hive.
TEST(Shell, WithoutHomeTheAccountsFolder) {
  const passwd* account = ::getpwuid(::getuid());
  ASSERT_NE(account, nullptr);
  // getpwuid returns storage that a later call may overwrite, so the path is copied at once.
  const std::string expected = std::string(account->pw_dir) + "/.config";
  for (const char* home : {static_cast<const char*>(nullptr), ""}) {
    ScopedEnv xdgEnv("XDG_CONFIG_HOME", nullptr);
    ScopedEnv homeEnv("HOME", home);
    EXPECT_EQ(zeqx::UserConfigFolder(), expected);
    wchar_t path[MAX_PATH] = L"junk";
    struct stat st;
    // The real account may lack this folder and the test must not create it, so the expected
    // result is taken from the disk.
    const bool exists = ::stat(expected.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    EXPECT_EQ(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE) != FALSE, exists);
    EXPECT_EQ(path, exists ? Wide(expected) : std::wstring());
  }
}

TEST(Shell, CreatedOnlyWhenAsked) {
  TempDir temp;
  const std::string folder = temp.file("a/b/config");
  ScopedEnv xdg("XDG_CONFIG_HOME", folder.c_str());
  wchar_t path[MAX_PATH];
  EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE));
  EXPECT_FALSE(zeqx_test::FileExists(folder));
  // The flag inside the folder number asks for creation even though the last argument is FALSE.
  // All three levels, a, b and config, are missing before this call.
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA | CSIDL_FLAG_CREATE, FALSE));
  EXPECT_EQ(path, Wide(folder));
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE));  // exists now
}

TEST(Shell, ACreatedFolderIsPrivateAndAnExistingOneKeepsItsMode) {
  TempDir temp;
  const std::string created = temp.file("new/config");
  const std::string existing = temp.file("old");
  ASSERT_EQ(::mkdir(existing.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(existing.c_str(), 0755), 0);  // whatever the umask
  const struct {
    std::string folder;
    mode_t mode;
  } cases[] = {{created, 0700}, {existing, 0755}};
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_CONFIG_HOME", c.folder.c_str());
    wchar_t path[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, TRUE)) << c.folder;
    struct stat st;
    ASSERT_EQ(::stat(c.folder.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, c.mode) << c.folder;
  }
}

TEST(Shell, RefusesUnknownFoldersAndNamesTooLong) {
  TempDir temp;
  wchar_t path[MAX_PATH];
  // A usable folder is set here, so the refusal below can only come from the folder number.
  ScopedEnv xdg("XDG_CONFIG_HOME", temp.path().c_str());
  EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, 0x0005 /* My Documents */, TRUE));
  // Steps of ten characters bring the whole path to MAX_PATH or more while each added name stays
  // short, so it is the total length that is refused.
  std::string longName = temp.path();
  while (longName.size() < MAX_PATH) longName += "/abcdefghi";
  ScopedEnv tooLong("XDG_CONFIG_HOME", longName.c_str());
  EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, TRUE));
  EXPECT_STREQ(path, L"");
  // Creation was requested, yet the refusal must not leave the folder behind.
  EXPECT_FALSE(zeqx_test::FileExists(longName));
}

}  // namespace
