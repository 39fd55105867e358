// The application and product information, read from the install folder,
// its ini files and the product's key under HKEY_LOCAL_MACHINE.
#include "foundation/ZeQxAppInfo.h"

#include <algorithm>
#include <cwchar>

#include "foundation/ModuleStartup_p.h"
#include "foundation/QXBaseLibServ.h"
#include "foundation/RegistryKey_p.h"
#include "foundation/ZeQxAppInfo_p.h"
#include "platform/base/FileSystem.h"
#include "platform/base/TextCodec.h"
#include "platform/win32/Crt.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Module.h"
#include "platform/win32/Profile.h"
#include "platform/win32/Shell.h"
#include "platform/zevfc/FileServices.h"

// Gathers the product's identity and folders into fixed-width text fields and answers path
// questions from them. Reading starts at the library's own file, derives the install folder, takes
// the registry path from identity.ini there, and then copies the registry values into this record.
// CZeQxProductInfo builds its sub-folder paths on top of the location, so the base reading has to
// come first. Resetting restores the defaults below in place, and GetUserWorkTempPath reaches the
// data through the shared service object.
struct AppInfoRecord {
  wchar_t ProductName[512] = L"";
  int ProductId = -1;
  wchar_t Release[32] = L"";
  wchar_t AcadLocation[MAX_PATH] = L"";
  wchar_t Location[MAX_PATH] = L"";
  wchar_t UserName[64] = L"";
  wchar_t Organization[512] = L"";
  wchar_t ProfileName[512] = L"";
  wchar_t RegPath[512] = L"";
  HKEY RootKey = HKEY_LOCAL_MACHINE;
  wchar_t QxWorkPath[MAX_PATH] = L"";
  wchar_t SysSettingsDir[MAX_PATH] = L"";
  wchar_t UserSettingsDir[MAX_PATH] = L"";
};

namespace {

// A longer text is cut to the field's width less one.
template <size_t N>
void CopyField(wchar_t (&field)[N], const wchar_t* text) {
  // N comes from the array itself: UserName has 64 characters, so a text of 100 keeps its first
  // 63. The text must not be null.
  const size_t length = std::min(std::wcslen(text), N - 1);
  std::wmemcpy(field, text, length);
  field[length] = L'\0';
}

// Reads value name into field when the value exists.
template <size_t N>
void ReadField(CRegistryKey& key, const wchar_t* name, wchar_t (&field)[N]) {
  // A missing value leaves the field as it was, so a second reading without a reset can keep
  // values of the first.
  CString text;
  if (key.QueryString(text, name)) CopyField(field, text.GetString());
}

// Expects location without a trailing separator, as ReadAppInfo stores it.
CString StartIniPath(const wchar_t* location) {
  CString path;
  path.Format(L"%s" PATH_SEPARATOR_STR L"%s", location, L"ZeStart.ini");
  return path;
}

}  // namespace

// --- CZeQxAppInfo

CZeQxAppInfo::CZeQxAppInfo() : m_pRecord(new AppInfoRecord) {}

// The record belongs to this object alone, and pointers from the accessors end with it.
CZeQxAppInfo::~CZeQxAppInfo() { delete m_pRecord; }

// Assigns over the existing record instead of allocating another, so pointers handed out earlier
// stay valid and then show the default texts.
void CZeQxAppInfo::ResetRecord() { *m_pRecord = AppInfoRecord(); }

// The text accessors return pointers into the record, not copies: their content changes with the
// next reset or reading.
const wchar_t* CZeQxAppInfo::ProductName() const { return m_pRecord->ProductName; }
const wchar_t* CZeQxAppInfo::Release() const { return m_pRecord->Release; }
const wchar_t* CZeQxAppInfo::Location() const { return m_pRecord->Location; }
const wchar_t* CZeQxAppInfo::UserName() const { return m_pRecord->UserName; }
const wchar_t* CZeQxAppInfo::Organization() const { return m_pRecord->Organization; }
const wchar_t* CZeQxAppInfo::ProfileName() const { return m_pRecord->ProfileName; }
const wchar_t* CZeQxAppInfo::RegPath() const { return m_pRecord->RegPath; }
const wchar_t* CZeQxAppInfo::QxWorkPath() const { return m_pRecord->QxWorkPath; }
const wchar_t* CZeQxAppInfo::SysSettingsDir() const { return m_pRecord->SysSettingsDir; }
const wchar_t* CZeQxAppInfo::UserSettingsDir() const { return m_pRecord->UserSettingsDir; }
int CZeQxAppInfo::ProductId() const { return m_pRecord->ProductId; }
HKEY CZeQxAppInfo::RootKey() const { return m_pRecord->RootKey; }

// False can come after a partial fill: without the install folder nothing is touched, but when
// only the key fails to open, Location and RegPath are already set.
bool CZeQxAppInfo::ReadAppInfo() {
  CString folder = QX::GetInstallPath();
  // The separator is removed because every path built from Location adds its own.
  folder.TrimRight(PATH_SEPARATOR);
  if (!IsFolderExist(folder)) return false;
  CopyField(m_pRecord->Location, folder);
  CopyField(m_pRecord->RegPath, QX::GetSoftRegItem());

  CRegistryKey key;
  if (!key.Open(m_pRecord->RootKey, m_pRecord->RegPath, KEY_READ)) return false;
  ReadField(key, L"AcadLocation", m_pRecord->AcadLocation);
  ReadField(key, L"ProductName", m_pRecord->ProductName);
  CString id;
  // The id is stored as text. A missing value keeps the current id, -1 in a fresh record, while
  // text that is not a number gives 0.
  if (key.QueryString(id, L"ProductId")) m_pRecord->ProductId = _wtoi(id);
  ReadField(key, L"UserName", m_pRecord->UserName);
  ReadField(key, L"Organization", m_pRecord->Organization);
  ReadField(key, L"Release", m_pRecord->Release);
  ReadField(key, L"ProfileName", m_pRecord->ProfileName);
  ReadField(key, L"ProjRootDir", m_pRecord->QxWorkPath);
  ReadField(key, L"UserSettingsDir", m_pRecord->UserSettingsDir);
  key.Close();
  return true;
}

// Reads the ini file at each call, and gives 0 when the file or the entry is missing. Location
// must have been read before.
CZeQxAppInfo::SoftwareType CZeQxAppInfo::GetSoftWareType() const {
  return static_cast<SoftwareType>(
      GetPrivateProfileIntW(L"Software", L"SoftwareType", 0, StartIniPath(m_pRecord->Location)));
}

CString CZeQxAppInfo::GetUserDataFloder() const {
  wchar_t buffer[MAX_PATH];
  // TRUE asks the shell to create the application data folder when it is missing.
  if (!SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_APPDATA, TRUE)) return CString();
  CString appData;
  appData.Format(L"%s", buffer);
  appData.TrimRight(PATH_SEPARATOR);

  // The product name is only the default for the ini lookup below: a UserDataFolder entry replaces
  // it, whatever the software type.
  const wchar_t* product;
  switch (GetSoftWareType()) {
    case SoftwareZeQX:
      product = L"ZeQX";
      break;
    case SoftwareZeMR:
      product = L"ZeMR";
      break;
    default:
      product = L"ZeTPQX";
      break;
  }
  wchar_t name[256];
  GetPrivateProfileStringW(L"Software", L"UserDataFolder", product, name, 255, StartIniPath(m_pRecord->Location));

  // Only the text is built, ending in a separator; the folder itself is not created here.
  CString folder;
  folder.Format(L"%s" PATH_SEPARATOR_STR L"ZelKor" PATH_SEPARATOR_STR L"%s" PATH_SEPARATOR_STR, appData.GetString(),
                name);
  return folder;
}

// --- CZeQxProductInfo

CZeQxProductInfo::CZeQxProductInfo()
    : m_szBinR15(),
      m_szBinR16(),
      m_szBinR17(),
      m_szUser(),
      m_szDwg(),
      m_szLsp(),
      m_szFont(),
      m_szDatabase(),
      m_szSys(),
      m_szSld(),
      m_szResource(),
      m_szHelp() {}

CZeQxProductInfo::~CZeQxProductInfo() = default;

// Clearing the first character is enough, since the fields are read as NUL-terminated text. The
// arrays stay in place, ready for the next ReadAppInfo.
void CZeQxProductInfo::Reset() {
  ResetRecord();
  for (wchar_t* folder : {m_szBinR15, m_szBinR16, m_szBinR17, m_szUser, m_szDwg, m_szLsp, m_szFont, m_szDatabase,
                          m_szSys, m_szSld, m_szResource, m_szHelp})
    folder[0] = L'\0';
}

// When the base reading fails, the folder fields keep what they held. Otherwise each becomes the
// location plus a fixed name: "/opt/qx" gives "/opt/qx/Dwg/" for the drawings. The folders are not
// checked for existence.
bool CZeQxProductInfo::ReadAppInfo() {
  if (!CZeQxAppInfo::ReadAppInfo()) return false;
  const CString dir = GetQxInsDir();
  const struct {
    wchar_t* field;
    const wchar_t* name;
  } folders[] = {
      {m_szBinR15, L"BinR15"},     {m_szBinR16, L"BinR16"}, {m_szBinR17, L"BinR17"}, {m_szUser, L"User"},
      {m_szDwg, L"Dwg"},           {m_szLsp, L"Lsp"},       {m_szFont, L"Font"},     {m_szDatabase, L"Database"},
      {m_szSys, L"Sys"},           {m_szSld, L"Sld"},       {m_szResource, L"Resource"}, {m_szHelp, L"Help"},
  };
  // _snwprintf cuts a longer folder to MAX_PATH - 1 characters.
  for (const auto& folder : folders)
    _snwprintf(folder.field, MAX_PATH, L"%s" PATH_SEPARATOR_STR L"%s" PATH_SEPARATOR_STR, dir.GetString(),
               folder.name);
  return true;
}

// These getters return copies, which a later Reset does not change, unlike the pointers of the
// base class.
CString CZeQxProductInfo::GetQxInsDir() const { return CString(Location()); }
CString CZeQxProductInfo::GetR15Path() const { return CString(m_szBinR15); }
CString CZeQxProductInfo::GetR16Path() const { return CString(m_szBinR16); }
CString CZeQxProductInfo::GetR17Path() const { return CString(m_szBinR17); }
CString CZeQxProductInfo::GetUserPath() const { return CString(m_szUser); }
CString CZeQxProductInfo::GetDwgPath() const { return CString(m_szDwg); }
CString CZeQxProductInfo::GetLispPath() const { return CString(m_szLsp); }
CString CZeQxProductInfo::GetFontPath() const { return CString(m_szFont); }
CString CZeQxProductInfo::GetDbPath() const { return CString(m_szDatabase); }
CString CZeQxProductInfo::GetSysPath() const { return CString(m_szSys); }
CString CZeQxProductInfo::GetSldPath() const { return CString(m_szSld); }
CString CZeQxProductInfo::GetResPath() const { return CString(m_szResource); }
CString CZeQxProductInfo::GetHelpPath() const { return CString(m_szHelp); }

// --- Free functions

namespace QX {

// Asks for this library's own module, so the result follows where the library lies and not the
// host program. The handle is set when the library is attached.
CString GetInstallPath() {
  wchar_t buffer[MAX_PATH];
  // A file name cut to the buffer would name some other folder.
  const DWORD length = GetModuleFileNameW(ZeQxBaseLibDLL.hModule, buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return CString();
  CString path(buffer);
  path.TrimRight(PATH_SEPARATOR);
  return detail::InstallFolderOf(path.Left(path.ReverseFind(PATH_SEPARATOR)), detail::kInstallLibDir);
}

namespace detail {

const wchar_t* const kInstallLibDir = ZEQX_INSTALL_LIBDIR;

// With libDir "lib/x86", "/opt/qx/lib/x86" has 15 characters and the tail "/lib/x86" has 8, so the
// first 7 remain: "/opt/qx". A folder that does not end in the tail loses just its last level.
CString InstallFolderOf(const CString& libraryFolder, const wchar_t* libDir) {
  // The leading separator makes the match cover whole folder names: "/opt/mylib" does not end in
  // "/lib".
  CString tail = CString(PATH_SEPARATOR_STR) + libDir;
  tail.TrimRight(PATH_SEPARATOR);
  const int keep = libraryFolder.GetLength() - tail.GetLength();
  // A one-level library folder gives the same folder either way.
  if (tail.GetLength() > 1 && keep >= 0 && libraryFolder.Mid(keep) == tail) return libraryFolder.Left(keep);
  return libraryFolder.Left(libraryFolder.ReverseFind(PATH_SEPARATOR));
}

}  // namespace detail

// The result is empty without identity.ini. ReadAppInfo keeps at most 511 characters of it in
// RegPath.
CString GetSoftRegItem() {
  const CString file = GetInstallPath() + PATH_SEPARATOR_STR L"identity.ini";
  if (!IsFileExist(file)) return CString();
  wchar_t buffer[4096];
  GetPrivateProfileStringW(L"ProductIdentity", L"ProductRegistryRootKeyx64", L"", buffer, 4096, file);
  return CString(buffer);
}

int IsWow64() { return 1; }

// The first use may trigger the reading of the product information. The caller's path changes only
// on success.
int GetUserWorkTempPath(CString& path) {
  CString root = CQXBaseLibServ::GetInstance().GetQXProductInfo().QxWorkPath();
  // Also guards the look at the first character below.
  if (root.IsEmpty()) return 0;
  // A root written on Windows ("C:\Projects\") would become a folder of
  // that name in the current folder.
  if (root[0] != PATH_SEPARATOR) {
    zeqx::ReportFailure(ERROR_BAD_PATHNAME, "ZeQx product: the project root folder \"" + zeqx::WideToUtf8(root.GetString()) +
                                                "\" (\"ProjRootDir\") is not an absolute path; no work folder");
    return 0;
  }
  // A root of "/" becomes empty here, and the added separator then gives "/temp.pra/".
  root.TrimRight(PATH_SEPARATOR);
  const CString work = root + PATH_SEPARATOR_STR L"temp.pra" PATH_SEPARATOR_STR;
  // An existing folder is accepted as it is, so repeated calls give the same path.
  if (!IsFolderExist(work) && !CreateFolder(work)) return 0;
  path = work;
  return 1;
}

}  // namespace QX
