// The Windows registry API over two hive files (HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER) kept in the registry export format, with
// HKEY_CLASSES_ROOT as HKLM\SOFTWARE\Classes overlaid by
// HKCU\SOFTWARE\Classes.
//
// Where the hives are: the folder named by $ZEQX_REGISTRY_DIR holds HKLM.reg
// and HKCU.reg; without it HKLM is /etc/zeqx/registry/HKLM.reg and HKCU is
// $XDG_CONFIG_HOME/zeqx/registry/HKCU.reg ($HOME/.config when unset). The
// variable is read whenever a root key is opened, so a test may point it
// elsewhere between calls.
//
// Every change is written before the call returns: under an advisory lock
// the hive is read again, changed, written to a temporary file and renamed
// into place. Reads parse a hive again only when its file changed.
//
// A hive file longer than kMaxHiveFileBytes (256 MB; Windows' own hives are
// far smaller) is refused: every call on it fails with ERROR_FILE_TOO_LARGE,
// said once on stderr for each state of the file. A call that runs out of
// memory fails with ERROR_NOT_ENOUGH_MEMORY and changes nothing.
#pragma once

#include <cstddef>
#include <string>

#include "platform/PlatformApi.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinTypes.h"

namespace zeqx {
constexpr size_t kMaxHiveFileBytes = size_t{256} << 20;
}  // namespace zeqx

typedef struct HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
typedef FILETIME* PFILETIME;
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))

// Value types.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

// Access rights and options.
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
#define REG_OPTION_NON_VOLATILE 0x0000
#define REG_OPTION_VOLATILE 0x0001
#define REG_CREATED_NEW_KEY 0x0001
#define REG_OPENED_EXISTING_KEY 0x0002

namespace zeqx {
// The hive file that holds root (HKEY_CURRENT_USER, else
// HKEY_LOCAL_MACHINE) as the environment names it now; for messages that
// tell a user which file could not be read or written.
ZEQX_PLATFORM_API std::string RegistryHiveFile(HKEY root);
}  // namespace zeqx

extern "C" {
ZEQX_PLATFORM_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
ZEQX_PLATFORM_API LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                                       REGSAM access, const LPSECURITY_ATTRIBUTES security, PHKEY result,
                                       LPDWORD disposition);
ZEQX_PLATFORM_API LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                        LPDWORD dataSize);
ZEQX_PLATFORM_API LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                      DWORD dataSize);
ZEQX_PLATFORM_API LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved,
                                     LPWSTR keyClass, LPDWORD classLength, PFILETIME lastWrite);
ZEQX_PLATFORM_API LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved,
                                        LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                                        LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                                        LPDWORD securityDescriptor, PFILETIME lastWrite);
ZEQX_PLATFORM_API LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
ZEQX_PLATFORM_API LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
ZEQX_PLATFORM_API LONG RegCloseKey(HKEY key);
}
