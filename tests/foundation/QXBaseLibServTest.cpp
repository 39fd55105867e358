// The service object: one reading per object until ResetServ, and service
// objects of a host's own that stay apart from m_instance.
#include <gtest/gtest.h>

#include "ProductInstall.h"
#include "foundation/QXBaseLibServ.h"

namespace {

using ServiceTest = zeqx_test::ProductInstall;

TEST_F(ServiceTest, ReadsOnceUntilReset) {
  InstallProduct(L"first");
  CQXBaseLibServ& serv = CQXBaseLibServ::GetInstance();
  EXPECT_EQ(&serv, &CQXBaseLibServ::m_instance);
  serv.ResetServ();
  serv.ResetServ();  // on an empty service: nothing happens

  CZeQxProductInfo& info = serv.GetQXProductInfo();
  EXPECT_STREQ(info.ProductName(), L"first");
  SetValue(L"ProductName", L"second");
  WriteStartIni("SoftwareType=2\n");
  EXPECT_EQ(&serv.GetQXProductInfo(), &info);
  EXPECT_STREQ(serv.GetQXProductInfo().ProductName(), L"first");  // not read again

  serv.ResetServ();
  EXPECT_STREQ(serv.GetQXProductInfo().ProductName(), L"second");
}

// A host that kept the reference (and the getters' text pointers) across a
// ResetServ reads live memory, and the new reading, never freed memory.
TEST_F(ServiceTest, AReferenceKeptAcrossResetStaysValid) {
  InstallProduct(L"first");
  SetValue(L"ProductId", L"7");
  CQXBaseLibServ serv;
  CZeQxProductInfo& info = serv.GetQXProductInfo();
  const wchar_t* name = info.ProductName();
  EXPECT_STREQ(name, L"first");
  EXPECT_EQ(info.ProductId(), 7);
  SetValue(L"ProductName", L"second");
  DeleteValue(L"ProductId");
  serv.ResetServ();
  EXPECT_STREQ(name, L"");  // emptied as a new object, until the next request
  EXPECT_EQ(&serv.GetQXProductInfo(), &info);
  EXPECT_STREQ(name, L"second");
  EXPECT_STREQ(info.ProductName(), L"second");
  EXPECT_EQ(info.ProductId(), -1);  // a value gone since is not kept from the first reading
  EXPECT_EQ(info.GetDwgPath(), (WInstall() + L"/Dwg/").c_str());
}

TEST_F(ServiceTest, ResetSeesAMovedInstallation) {
  InstallProduct();
  CQXBaseLibServ& serv = CQXBaseLibServ::GetInstance();
  EXPECT_EQ(serv.GetQXProductInfo().GetQxInsDir(), WInstall().c_str());
  PretendLibraryIn(temp().file("gone/BinR17"));
  EXPECT_EQ(serv.GetQXProductInfo().GetQxInsDir(), WInstall().c_str());
  serv.ResetServ();
  EXPECT_TRUE(serv.GetQXProductInfo().GetQxInsDir().IsEmpty());
}

TEST_F(ServiceTest, NoInstallFolderStillGivesAnObject) {
  InstallProduct();
  SetValue(L"ProjRootDir", zeqx_test::Wide(temp().file("proj")));
  PretendLibraryIn(temp().file("gone/BinR17"));
  CZeQxProductInfo& info = CQXBaseLibServ::GetInstance().GetQXProductInfo();
  EXPECT_STREQ(info.ProductName(), L"");
  EXPECT_STREQ(info.Location(), L"");
  EXPECT_EQ(info.ProductId(), -1);
  EXPECT_EQ(info.RootKey(), HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(info.GetSysPath().IsEmpty());
  CString path = L"unchanged";
  EXPECT_EQ(QX::GetUserWorkTempPath(path), 0);
  EXPECT_EQ(path, L"unchanged");
}

TEST_F(ServiceTest, AHostsOwnServiceStaysApart) {
  InstallProduct(L"shared");
  CZeQxProductInfo* shared = &CQXBaseLibServ::GetInstance().GetQXProductInfo();
  {
    CQXBaseLibServ own;
    SetValue(L"ProductName", L"own");
    CZeQxProductInfo& info = own.GetQXProductInfo();
    EXPECT_NE(&info, shared);
    EXPECT_STREQ(info.ProductName(), L"own");
    own.ResetServ();
  }
  EXPECT_EQ(&CQXBaseLibServ::GetInstance().GetQXProductInfo(), shared);
  EXPECT_STREQ(shared->ProductName(), L"shared");
}

}  // namespace
