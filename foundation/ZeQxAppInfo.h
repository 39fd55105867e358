// The product's application information and its folder layout.
//
// Every product of the family is installed in one folder tree: the library
// file lies in a sub-folder of the install folder (<install>/BinR17 or
// <install>/lib), "identity.ini" in the install folder names the product's
// registry key under HKEY_LOCAL_MACHINE, and "ZeStart.ini" there says which
// product of the family runs and where its users keep their data.
#pragma once

#include "foundation/QXBaseLibApi.h"
#include "platform/mfc/CString.h"
#include "platform/win32/Registry.h"

struct AppInfoRecord;

// The install folder, the product's registry key and the text values found
// under that key. Texts longer than their field are cut to fit it.
class QXBASELIB_API CZeQxAppInfo {
 public:
  // The numbers of "SoftwareType" in "ZeStart.ini"; any other number may
  // appear too.
  enum SoftwareType : int {
    SoftwareNone = 0,  // no ZeStart.ini or no SoftwareType in it
    SoftwareZeQX = 1,
    SoftwareZeMR = 2,
    SoftwareZeTPQX = 3,
  };

  CZeQxAppInfo();
  // Virtual, so that a derived information object deleted through its base
  // is destroyed whole.
  virtual ~CZeQxAppInfo();
  CZeQxAppInfo(const CZeQxAppInfo&) = delete;
  CZeQxAppInfo& operator=(const CZeQxAppInfo&) = delete;

  // Each points into this object and changes when ReadAppInfo runs again.
  const wchar_t* ProductName() const;
  const wchar_t* Release() const;
  const wchar_t* Location() const;  // the install folder, no trailing separator
  const wchar_t* UserName() const;
  const wchar_t* Organization() const;
  const wchar_t* ProfileName() const;
  const wchar_t* RegPath() const;     // the product's key path under RootKey()
  const wchar_t* QxWorkPath() const;  // the project root folder ("ProjRootDir")
  const wchar_t* SysSettingsDir() const;  // always empty
  const wchar_t* UserSettingsDir() const;
  int ProductId() const;  // -1 until a "ProductId" value is read
  HKEY RootKey() const;   // always HKEY_LOCAL_MACHINE

  // Reads the install folder, the key path from identity.ini and the key's
  // values. False when the install folder does not exist (nothing changes)
  // or the key cannot be opened (Location and RegPath are then set). A
  // value that is absent leaves its field as it was.
  virtual bool ReadAppInfo();

  // "SoftwareType" of the "Software" section of ZeStart.ini; 0 when absent.
  SoftwareType GetSoftWareType() const;
  // <application data>/ZelKor/<name>/, where name is "UserDataFolder" of
  // ZeStart.ini or else the product key of the software type (1 "ZeQX",
  // 2 "ZeMR", anything else "ZeTPQX"). Neither tested nor created; the
  // empty text when there is no application-data folder.
  CString GetUserDataFloder() const;

 protected:
  // Every field back to its initial value, in the same record, so that the
  // getters' pointers stay valid.
  void ResetRecord();

 private:
  AppInfoRecord* m_pRecord;
};

// The application information and the twelve product folders of the
// install folder, each ending with a separator.
class QXBASELIB_API CZeQxProductInfo : public CZeQxAppInfo {
 public:
  CZeQxProductInfo();
  ~CZeQxProductInfo() override;

  // The base's reading, then the folders; false (folders unchanged) when
  // the base's reading fails. The folders are neither tested nor created.
  bool ReadAppInfo() override;

  CString GetQxInsDir() const;  // Location()
  CString GetR15Path() const;
  CString GetR16Path() const;
  CString GetR17Path() const;
  CString GetUserPath() const;
  CString GetDwgPath() const;
  CString GetLispPath() const;
  CString GetFontPath() const;
  CString GetDbPath() const;
  CString GetSysPath() const;
  CString GetSldPath() const;
  CString GetResPath() const;
  CString GetHelpPath() const;

 private:
  friend class CQXBaseLibServ;
  // As a new object: every field and folder empty again, in place.
  void Reset();

  wchar_t m_szBinR15[MAX_PATH];
  wchar_t m_szBinR16[MAX_PATH];
  wchar_t m_szBinR17[MAX_PATH];
  wchar_t m_szUser[MAX_PATH];
  wchar_t m_szDwg[MAX_PATH];
  wchar_t m_szLsp[MAX_PATH];
  wchar_t m_szFont[MAX_PATH];
  wchar_t m_szDatabase[MAX_PATH];
  wchar_t m_szSys[MAX_PATH];
  wchar_t m_szSld[MAX_PATH];
  wchar_t m_szResource[MAX_PATH];
  wchar_t m_szHelp[MAX_PATH];
};

namespace QX {

// The folder above the one that holds this library's file, without a
// trailing separator: /opt/prod/BinR17/libZeQxBaseLib.so gives /opt/prod.
// A library in the library folder its install was built for, also one of
// two levels, gives the folder above that: with lib/x86_64-linux-gnu,
// /usr/lib/x86_64-linux-gnu/libZeQxBaseLib.so gives /usr.
QXBASELIB_API CString GetInstallPath();

// "ProductRegistryRootKeyx64" of the "ProductIdentity" section of
// identity.ini in the install folder; empty when the file or key is absent.
QXBASELIB_API CString GetSoftRegItem();

// Always 1: the library is a 64-bit program.
QXBASELIB_API int IsWow64();

// The work folder "temp.pra" under the project root folder, ending with a
// separator, created when missing. 1 with the folder in path; 0 (path
// unchanged) when there is no project root folder, when it is not an
// absolute path (a root written on Windows, "C:\Projects\": nothing is
// created, and the reason goes to stderr), or when the work folder cannot
// be created. Reads the service object's product information.
QXBASELIB_API int GetUserWorkTempPath(CString& path);

}  // namespace QX
