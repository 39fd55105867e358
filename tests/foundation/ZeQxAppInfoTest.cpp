// The application and product information read from an installation: the
// install folder, identity.ini, the product's key, the product folders,
// ZeStart.ini, the user data folder and the work folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ProductInstall.h"
#include "foundation/ZeQxAppInfo.h"
#include "foundation/ZeQxAppInfo_p.h"
#include "platform/zevfc/FileServices.h"

namespace {

using zeqx_test::ProductInstall;
using zeqx_test::Wide;

using AppInfoTest = ProductInstall;

// A product is installed in a temporary folder, its values are put into the product's registry
// key, and ReadAppInfo gathers them for the getters. That path runs from the library's file name
// to the install folder, from there to the key named in identity.ini, and then to the values. The
// later tests break one link of it at a time and check what is still filled in.
TEST_F(AppInfoTest, ReadsTheInstalledProduct) {
  InstallProduct();
  const struct {
    const wchar_t* name;
    const wchar_t* value;
  } values[] = {
      {L"AcadLocation", L"/opt/acad"}, {L"ProductId", L"12"},        {L"UserName", L"王工"},
      {L"Organization", L"ZelKor"},   {L"Release", L"R1.0"},        {L"ProfileName", L"<<ZeQX>>"},
      {L"ProjRootDir", L"/srv/proj/"}, {L"UserSettingsDir", L"/srv/settings"},
  };
  for (const auto& v : values) SetValue(v.name, v.value);

  CZeQxProductInfo info;
  ASSERT_TRUE(info.ReadAppInfo());
  EXPECT_STREQ(info.ProductName(), L"ZeQX 结构设计");
  EXPECT_EQ(info.ProductId(), 12);
  EXPECT_STREQ(info.UserName(), L"王工");
  EXPECT_STREQ(info.Organization(), L"ZelKor");
  EXPECT_STREQ(info.Release(), L"R1.0");
  EXPECT_STREQ(info.ProfileName(), L"<<ZeQX>>");
  EXPECT_STREQ(info.QxWorkPath(), L"/srv/proj/");
  EXPECT_STREQ(info.UserSettingsDir(), L"/srv/settings");
  // No value was set for this one, so it stays empty although the reading succeeds.
  EXPECT_STREQ(info.SysSettingsDir(), L"");
  EXPECT_STREQ(info.RegPath(), kKey);
  EXPECT_EQ(info.RootKey(), HKEY_LOCAL_MACHINE);
  EXPECT_EQ(info.Location(), WInstall());
  EXPECT_EQ(info.GetQxInsDir(), WInstall().c_str());

  // Location comes without a separator at its end, while the product folders come with one.
  const std::wstring dir = WInstall() + L"/";
  const struct {
    // A pointer to a member function lets one loop call the twelve folder getters.
    CString (CZeQxProductInfo::*getter)() const;
    const wchar_t* folder;
  } folders[] = {
      {&CZeQxProductInfo::GetR15Path, L"BinR15/"},     {&CZeQxProductInfo::GetR16Path, L"BinR16/"},
      {&CZeQxProductInfo::GetR17Path, L"BinR17/"},     {&CZeQxProductInfo::GetUserPath, L"User/"},
      {&CZeQxProductInfo::GetDwgPath, L"Dwg/"},        {&CZeQxProductInfo::GetLispPath, L"Lsp/"},
      {&CZeQxProductInfo::GetFontPath, L"Font/"},      {&CZeQxProductInfo::GetDbPath, L"Database/"},
      {&CZeQxProductInfo::GetSysPath, L"Sys/"},        {&CZeQxProductInfo::GetSldPath, L"Sld/"},
      {&CZeQxProductInfo::GetResPath, L"Resource/"},   {&CZeQxProductInfo::GetHelpPath, L"Help/"},
  };
  for (const auto& f : folders) EXPECT_EQ((info.*f.getter)(), (dir + f.folder).c_str()) << f.folder;
}

// Leading blanks are skipped and reading stops at the first character that is no digit, so " -7"
// gives -7 and "12abc" gives 12. An empty text gives 0, while a missing value leaves the -1 of a
// new object.
TEST_F(AppInfoTest, ProductIdIsReadLikeWtoi) {
  InstallProduct();
  const struct {
    const wchar_t* text;  // nullptr: no value
    int id;
  } cases[] = {{L"12abc", 12}, {L"abc", 0}, {L" -7", -7}, {L"", 0}, {nullptr, -1}};
  for (const auto& c : cases) {
    if (c.text)
      SetValue(L"ProductId", c.text);
    else
      DeleteValue(L"ProductId");
    // A new object for each row: a second reading keeps what it does not find, so the row without
    // a value would show the id of the row before it.
    CZeQxAppInfo info;
    EXPECT_TRUE(info.ReadAppInfo());
    EXPECT_EQ(info.ProductId(), c.id) << (c.text ? c.text : L"(absent)");
  }
}

TEST_F(AppInfoTest, MissingInstallFolderChangesNothing) {
  InstallProduct();
  // The install folder is two levels above the library's file, so here it is "gone", which was not
  // created.
  PretendLibraryIn(temp().file("gone/BinR17"));
  CZeQxProductInfo info;
  EXPECT_FALSE(info.ReadAppInfo());
  for (const wchar_t* text : {info.ProductName(), info.Release(), info.Location(), info.UserName(),
                              info.Organization(), info.ProfileName(), info.RegPath(), info.QxWorkPath(),
                              info.SysSettingsDir(), info.UserSettingsDir()})
    EXPECT_STREQ(text, L"");
  // These are the values of an object that has read nothing: id -1, root key HKEY_LOCAL_MACHINE
  // and empty texts.
  EXPECT_EQ(info.ProductId(), -1);
  EXPECT_EQ(info.RootKey(), HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(info.GetDwgPath().IsEmpty());
  EXPECT_TRUE(info.GetHelpPath().IsEmpty());
}

// No identity.ini means an empty key path, and opening that gives the root key. The reading counts
// as a success, so the product folders are filled in too, while the missing ProductId stays -1.
TEST_F(AppInfoTest, WithoutIdentityIniTheRootKeyItselfIsRead) {
  SetValue(L"ProductName", L"at the root", L"");
  CZeQxProductInfo info;
  EXPECT_TRUE(info.ReadAppInfo());
  EXPECT_STREQ(info.RegPath(), L"");
  EXPECT_STREQ(info.ProductName(), L"at the root");
  EXPECT_EQ(info.ProductId(), -1);
  EXPECT_EQ(info.GetDwgPath(), (WInstall() + L"/Dwg/").c_str());
}

// The order of the steps shows here. The install folder and the key path are stored before the key
// is opened and remain after the failure, but the product folders are set once the key is open.
TEST_F(AppInfoTest, KeyThatCannotBeOpenedLeavesTheFoldersEmpty) {
  WriteIdentity(L"SOFTWARE\\ZelKor\\Nobody");
  CZeQxProductInfo info;
  EXPECT_FALSE(info.ReadAppInfo());
  EXPECT_EQ(info.Location(), WInstall());
  EXPECT_STREQ(info.RegPath(), L"SOFTWARE\\ZelKor\\Nobody");
  EXPECT_STREQ(info.ProductName(), L"");
  EXPECT_TRUE(info.GetR17Path().IsEmpty());
}

// The same object is read three times, so what a reading does not replace stays visible from the
// one before.
TEST_F(AppInfoTest, ReadingAgainKeepsWhatItDoesNotFind) {
  InstallProduct(L"first");
  SetValue(L"UserName", L"王工");
  CZeQxProductInfo info;
  ASSERT_TRUE(info.ReadAppInfo());

  SetValue(L"ProductName", L"second");
  DeleteValue(L"UserName");
  ASSERT_TRUE(info.ReadAppInfo());
  EXPECT_STREQ(info.ProductName(), L"second");
  EXPECT_STREQ(info.UserName(), L"王工");  // absent now: left as the first reading left it

  // A key that cannot be opened any more leaves the folders of the last success.
  WriteIdentity(L"SOFTWARE\\ZelKor\\Nobody");
  // After this failed reading the object is mixed: the key path is the new one, while the name and
  // the folders are still those of the second reading.
  EXPECT_FALSE(info.ReadAppInfo());
  EXPECT_STREQ(info.RegPath(), L"SOFTWARE\\ZelKor\\Nobody");
  EXPECT_STREQ(info.ProductName(), L"second");
  EXPECT_EQ(info.GetDwgPath(), (WInstall() + L"/Dwg/").c_str());
}

// A text longer than its field is cut and the reading still succeeds. The fields hold 512, 64 and
// 32 characters with the terminator, which leaves 511, 63 and 31.
TEST_F(AppInfoTest, LongTextsAreCutToTheirField) {
  InstallProduct(std::wstring(600, L'名'));
  SetValue(L"UserName", std::wstring(100, L'u'));
  SetValue(L"Release", std::wstring(40, L'r'));
  SetValue(L"ProjRootDir", L"/" + std::wstring(300, L'p'));
  CZeQxAppInfo info;
  ASSERT_TRUE(info.ReadAppInfo());
  EXPECT_EQ(std::wstring(info.ProductName()), std::wstring(511, L'名'));
  EXPECT_EQ(std::wstring(info.UserName()), std::wstring(63, L'u'));
  EXPECT_EQ(std::wstring(info.Release()), std::wstring(31, L'r'));
  // The slash and 258 letters are 259 characters, which is MAX_PATH less the terminator.
  EXPECT_EQ(std::wstring(info.QxWorkPath()), L"/" + std::wstring(258, L'p'));
}

TEST_F(AppInfoTest, ProductFoldersOfALongInstallFolderAreCut) {
  // An install folder of 250 characters, and the library's file named
  // shortly enough below it: "/Resource/" does not fit after it.
  std::string folder = temp().file("long");
  while (folder.size() < 250) folder += "/abcdefgh";
  // The loop adds nine characters at a time and can go past 250, so the length is set exactly
  // before the folder is made.
  folder.resize(250);
  std::filesystem::create_directories(folder);
  // "/b/l" stands for the library's folder and file. It makes a name of 254 characters, which
  // still fits MAX_PATH, and going up two levels leads back to the long folder.
  zeqx_test::SetModuleFileNameForTesting(Wide(folder + "/b/l").c_str());
  CZeQxProductInfo info;
  ASSERT_TRUE(info.ReadAppInfo());
  EXPECT_EQ(info.GetDwgPath(), (Wide(folder) + L"/Dwg/").c_str());
  // 250 characters and "/Dwg/" are 255 and fit. With "/Resource/" they are 260, one more than the
  // 259 that fit, so the text loses its last separator.
  EXPECT_EQ(info.GetResPath(), (Wide(folder) + L"/Resource/").substr(0, MAX_PATH - 1).c_str());
}

// One step drops the file name and the next drops the folder it lies in. For
// "/opt/libZeQxBaseLib.so" that leaves nothing, so a library too close to the root gives an empty
// text and not "/".
TEST_F(AppInfoTest, InstallFolderIsTwoLevelsAboveTheLibraryFile) {
  const struct {
    const wchar_t* library;
    const wchar_t* install;
  } cases[] = {
      {L"/opt/prod/BinR17/libZeQxBaseLib.so", L"/opt/prod"},
      {L"/opt/prod/lib/libZeQxBaseLib.so.1", L"/opt/prod"},
      {L"/opt/libZeQxBaseLib.so", L""},
      {L"/libZeQxBaseLib.so", L""},
  };
  for (const auto& c : cases) {
    zeqx_test::SetModuleFileNameForTesting(c.library);
    EXPECT_EQ(QX::GetInstallPath(), c.install) << c.library;
  }
  // A name that does not fit the module-name buffer would give a wrong folder.
  zeqx_test::SetModuleFileNameForTesting((L"/opt/" + std::wstring(300, L'x') + L"/BinR17/lib.so").c_str());
  EXPECT_EQ(QX::GetInstallPath(), L"");
}

// An install into /usr puts the library into the multiarch folder, two
// levels below the prefix.
TEST(InstallFolder, GoesUpByTheInstallsLibraryFolder) {
  // When the folder ends in the whole of libDir, that many levels are taken off; otherwise just
  // one is. So "/usr/lib/x86_64-linux-gnu" gives "/usr", while "/opt/prod/mylib/x86_64-linux-gnu"
  // gives "/opt/prod/mylib", since "mylib" is not the name "lib". A separator at the end of libDir
  // makes no difference.
  const struct {
    const wchar_t* folder;
    const wchar_t* libDir;
    const wchar_t* install;
  } cases[] = {
      {L"/usr/lib/x86_64-linux-gnu", L"lib/x86_64-linux-gnu", L"/usr"},
      {L"/opt/zeqx/lib/x86_64-linux-gnu", L"lib/x86_64-linux-gnu/", L"/opt/zeqx"},
      {L"/opt/prod/BinR17", L"lib/x86_64-linux-gnu", L"/opt/prod"},  // a product's own layout
      {L"/opt/prod/lib", L"lib/x86_64-linux-gnu", L"/opt/prod"},
      {L"/opt/prod/mylib/x86_64-linux-gnu", L"lib/x86_64-linux-gnu", L"/opt/prod/mylib"},  // whole names only
      {L"/usr/lib64", L"lib64", L"/usr"},
      {L"/opt/prod/lib", L"lib", L"/opt/prod"},
      {L"/lib/x86_64-linux-gnu", L"lib/x86_64-linux-gnu", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(QX::detail::InstallFolderOf(c.folder, c.libDir), c.install) << c.folder;
}

// The library folder this build installs into (lib, or a multiarch one when
// configured so) gives the prefix above it.
TEST(InstallFolder, OfTheLibraryInItsOwnInstall) {
  // The path is built from the configured library folder, so the wanted result is the same however
  // many levels that folder has.
  zeqx_test::SetModuleFileNameForTesting(
      (L"/opt/zeqx/" + std::wstring(QX::detail::kInstallLibDir) + L"/libZeQxBaseLib.so.1").c_str());
  EXPECT_EQ(QX::GetInstallPath(), L"/opt/zeqx");
  zeqx_test::SetModuleFileNameForTesting(nullptr);
}

TEST_F(AppInfoTest, SoftRegItemComesFromIdentityIni) {
  // There is no identity.ini yet, and the result is an empty text.
  EXPECT_EQ(QX::GetSoftRegItem(), L"");
  WriteIdentity(L"SOFTWARE\\ZelKor\\ZeMR");
  EXPECT_EQ(QX::GetSoftRegItem(), L"SOFTWARE\\ZelKor\\ZeMR");
  // The file and its section are there but the entry is not, which gives the same empty text as a
  // missing file.
  zeqx_test::WriteFile(Install() + "/identity.ini", "[ProductIdentity]\nOther=1\n");
  EXPECT_EQ(QX::GetSoftRegItem(), L"");
  EXPECT_EQ(QX::IsWow64(), 1);
}

// Types 1 and 2 have folder names of their own; the others tried here, 0, 3 and 9, share "ZeTPQX".
// An unknown type such as 9 is still returned as it stands. A UserDataFolder entry wins over the
// type, and a name of 300 letters is cut to 254.
TEST_F(AppInfoTest, SoftwareTypeAndUserDataFolder) {
  InstallProduct();
  const std::wstring appData = Wide(temp().file("config")) + L"/ZelKor/";
  const struct {
    bool present;
    std::string startIni;
    int type;
    std::wstring folder;
  } cases[] = {
      {false, "", 0, L"ZeTPQX"},
      {true, "", 0, L"ZeTPQX"},
      {true, "SoftwareType=1\n", 1, L"ZeQX"},
      {true, "SoftwareType=2\n", 2, L"ZeMR"},
      {true, "SoftwareType=3\n", 3, L"ZeTPQX"},
      {true, "SoftwareType=9\n", 9, L"ZeTPQX"},
      {true, "SoftwareType=2\nUserDataFolder=MyData\n", 2, L"MyData"},
      {true, "UserDataFolder=数据\n", 0, L"数据"},
      {true, "UserDataFolder=" + std::string(300, 'd') + "\n", 0, std::wstring(254, L'd')},
  };
  for (const auto& c : cases) {
    // Removes the file of the row before, so that a row without a file really has none.
    std::remove((Install() + "/ZeStart.ini").c_str());
    if (c.present) WriteStartIni(c.startIni);
    CZeQxAppInfo info;
    ASSERT_TRUE(info.ReadAppInfo());
    EXPECT_EQ(info.GetSoftWareType(), c.type) << (c.present ? c.startIni : "(no file)");
    EXPECT_EQ(info.GetUserDataFloder().str(), appData + c.folder + L"/");
  }
}

TEST_F(AppInfoTest, UserDataFolderWithoutApplicationData) {
  InstallProduct();
  CZeQxAppInfo info;
  ASSERT_TRUE(info.ReadAppInfo());
  {
    // A configuration folder whose path does not fit MAX_PATH: there is no
    // application-data folder. (Without HOME the account's home folder is
    // used, so that no longer makes one missing.)
    const std::string tooLong = "/" + std::string(300, 'x');
    // Holds for this block, so the call after it sees the fixture's configuration folder again.
    zeqx_test::ScopedEnv xdg("XDG_CONFIG_HOME", tooLong.c_str());
    EXPECT_EQ(info.GetUserDataFloder(), L"");
  }
  // The folder is created when missing, as the application-data folder.
  EXPECT_EQ(info.GetUserDataFloder(), (Wide(temp().file("config")) + L"/ZelKor/ZeTPQX/").c_str());
  // The folder checked is the configuration folder itself, not the product's folder below it.
  EXPECT_TRUE(zeqx_test::FileExists(temp().file("config")));
}

// The work folder is "temp.pra" below ProjRootDir, and the call creates it. On failure it returns
// 0, leaves the caller's path alone and makes no folder. Roots ending in no separator, one or two
// lead to the same path.
TEST_F(AppInfoTest, WorkFolderUnderTheProjectRoot) {
  InstallProduct();
  const std::wstring root = Wide(temp().file("proj"));
  const struct {
    std::wstring projRootDir;  // empty: no value
    int result;
    std::wstring path;
  } cases[] = {
      {root + L"/", 1, root + L"/temp.pra/"},
      {root, 1, root + L"/temp.pra/"},  // one separator is put in
      {root + L"//", 1, root + L"/temp.pra/"},
      {L"", 0, L"unchanged"},
      {Wide(Install()) + L"/identity.ini", 0, L"unchanged"},  // under a file: cannot be created
      // Not absolute: a root written on Windows, or a relative one, would
      // put a folder of that name into whatever the current folder is.
      {L"C:\\Projects\\", 0, L"unchanged"},
      {L"relative-proj-root", 0, L"unchanged"},
  };
  for (const auto& c : cases) {
    if (c.projRootDir.empty())
      DeleteValue(L"ProjRootDir");
    else
      SetValue(L"ProjRootDir", c.projRootDir);
    // The instance is shared by the whole process, so it is reset after the value changes and
    // before the path is asked for, to keep one row from answering for the next.
    CQXBaseLibServ::GetInstance().ResetServ();
    CString path = L"unchanged";
    EXPECT_EQ(QX::GetUserWorkTempPath(path), c.result) << c.projRootDir;
    EXPECT_EQ(path.str(), c.path);
    // In the failing rows path still holds "unchanged", and no folder of that name may exist
    // either.
    EXPECT_EQ(IsFolderExist(path), c.result == 1) << c.projRootDir;
  }
  // On Linux a backslash is an ordinary character in a file name, so a Windows path taken as it
  // stands would become an oddly named entry in the current folder. These checks look for such
  // leftovers on the disk, which the results in the loop would not show.
  EXPECT_FALSE(zeqx_test::FileExists("C:\\Projects\\temp.pra"));
  EXPECT_FALSE(zeqx_test::FileExists("C:\\Projects"));
  EXPECT_FALSE(zeqx_test::FileExists("relative-proj-root"));
}

}  // namespace
