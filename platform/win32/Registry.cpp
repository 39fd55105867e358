// The registry functions over the two hive files. An open key is a path in
// one or more hives (HKEY_CLASSES_ROOT reads through two), resolved again on
// every call, so a key that another process changed or deleted is seen as
// it now is.
#include "platform/win32/Registry.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_set>

#include "platform/base/FileLock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Locale.h"
#include "platform/base/SafeSave.h"
#include "platform/win32/RegistryHive_p.h"

namespace {

using zeqx::FileStamp;
using zeqx::reg::Hive;
using zeqx::reg::Key;
using zeqx::reg::Value;

const size_t kMaxKeyNameLength = 255;
const size_t kMaxValueNameLength = 16383;

enum class HiveId { Machine, User };

struct Branch {
  HiveId hive;
  std::string file;
  std::vector<std::wstring> path;  // below the hive's root
};

// What a handle names. Reads look through the branches in order; writes go
// to the first.
struct OpenKey {
  std::vector<Branch> branches;
};

struct CachedHive {
  FileStamp stamp;
  std::shared_ptr<const Hive> hive;  // null while the file at stamp cannot be used
  LONG error = ERROR_SUCCESS;        // why not: ERROR_BADDB or ERROR_FILE_TOO_LARGE
};

struct State {
  std::mutex mutex;
  std::map<std::string, CachedHive> cache;  // by file path
  std::unordered_set<OpenKey*> handles;
};

// Never destroyed: a handle may be closed by another module's static
// destructor at exit.
State& Global() {
  static State* state = new State;
  return *state;
}

const wchar_t* RootName(HiveId id) { return id == HiveId::Machine ? L"HKEY_LOCAL_MACHINE" : L"HKEY_CURRENT_USER"; }

std::string HiveFile(HiveId id) {
  const char* dir = std::getenv("ZEQX_REGISTRY_DIR");
  if (dir && *dir) return std::string(dir) + (id == HiveId::Machine ? "/HKLM.reg" : "/HKCU.reg");
  if (id == HiveId::Machine) return "/etc/zeqx/registry/HKLM.reg";
  // Without a configuration folder the user has no hive: reads find it
  // empty and changes are refused (Change).
  const std::string config = zeqx::UserConfigFolder();
  return config.empty() ? std::string() : config + "/zeqx/registry/HKCU.reg";
}

bool IsPredefined(HKEY key) {
  return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE;
}

bool HasLineBreak(std::wstring_view name) { return name.find_first_of(L"\r\n") != std::wstring_view::npos; }

// Sub-key text to names. Empty names are skipped: the settings path
// SOFTWARE\Zel Kor followed by two backslashes names SOFTWARE\Zel Kor.
LONG SplitPath(LPCWSTR subKey, std::vector<std::wstring>& path) {
  std::wstring_view rest = subKey ? subKey : L"";
  while (!rest.empty()) {
    const size_t slash = rest.find(L'\\');
    const std::wstring_view name = rest.substr(0, slash);
    if (name.size() > kMaxKeyNameLength || HasLineBreak(name)) return ERROR_INVALID_PARAMETER;
    if (!name.empty()) path.emplace_back(name);
    if (slash == std::wstring_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return ERROR_SUCCESS;
}

bool Resolve(State& state, HKEY key, std::vector<Branch>& branches) {
  if (key == HKEY_LOCAL_MACHINE) {
    branches = {{HiveId::Machine, HiveFile(HiveId::Machine), {}}};
  } else if (key == HKEY_CURRENT_USER) {
    branches = {{HiveId::User, HiveFile(HiveId::User), {}}};
  } else if (key == HKEY_CLASSES_ROOT) {
    const std::vector<std::wstring> classes = {L"SOFTWARE", L"Classes"};
    branches = {{HiveId::User, HiveFile(HiveId::User), classes}, {HiveId::Machine, HiveFile(HiveId::Machine), classes}};
  } else {
    const auto it = state.handles.find(reinterpret_cast<OpenKey*>(key));
    if (it == state.handles.end()) return false;
    branches = (*it)->branches;
  }
  return true;
}

void Extend(std::vector<Branch>& branches, const std::vector<std::wstring>& path) {
  for (Branch& b : branches) b.path.insert(b.path.end(), path.begin(), path.end());
}

HKEY NewHandle(State& state, std::vector<Branch> branches) {
  OpenKey* open = new OpenKey{std::move(branches)};
  state.handles.insert(open);
  return reinterpret_cast<HKEY>(open);
}

// Remembers that the file at stamp cannot be used, and says why once for
// each state of the file.
LONG Refuse(State& state, const std::string& file, const FileStamp& stamp, LONG error, const std::string& why) {
  CachedHive& cached = state.cache[file];
  if (cached.hive || cached.stamp != stamp || cached.error != error)
    std::fprintf(stderr, "ZeQx registry: %s %s; it is left as it is and changes to it are refused\n", file.c_str(),
                 why.c_str());
  cached = CachedHive{stamp, nullptr, error};
  return error;
}

// Parses the file as it is at stamp into hive. For a change, a hive whose
// bytes are not text in its encoding is refused as well: written again, its
// other names and values would come back with '?' or U+FFFD in them.
LONG ReadHive(State& state, const std::string& file, const FileStamp& stamp, Hive& hive, bool forChange = false) {
  if (!stamp.exists) return ERROR_SUCCESS;
  std::string bytes;
  if (!zeqx::ReadWholeFile(file, bytes, zeqx::kMaxHiveFileBytes)) {
    if (errno == ENOENT) return ERROR_SUCCESS;
    if (errno == EFBIG)
      return Refuse(state, file, stamp, ERROR_FILE_TOO_LARGE,
                    "is larger than " + std::to_string(zeqx::kMaxHiveFileBytes >> 20) + " MB");
    return zeqx::Win32ErrorFromErrno(errno, ERROR_CANTREAD);
  }
  std::string error;
  const std::wstring text = zeqx::DecodeText(bytes, &hive.encoding);
  if (zeqx::reg::ParseHive(text, hive, error)) {
    if (!forChange || zeqx::EncodeText(text, hive.encoding) == bytes) return ERROR_SUCCESS;
    std::fprintf(stderr, "ZeQx registry: %s holds bytes that are not text in its encoding; a change to it is refused\n",
                 file.c_str());
    return ERROR_BADDB;
  }
  return Refuse(state, file, stamp, ERROR_BADDB, "does not parse (" + error + ")");
}

// The hive of a branch as its file now is, parsed again only when the file
// changed.
LONG Load(State& state, const Branch& branch, std::shared_ptr<const Hive>& hive, FileStamp& stamp) {
  if (!zeqx::GetFileStamp(branch.file, stamp)) return zeqx::Win32ErrorFromErrno(errno, ERROR_CANTREAD);
  const auto it = state.cache.find(branch.file);
  if (it != state.cache.end() && it->second.stamp == stamp) {
    hive = it->second.hive;
    return hive ? ERROR_SUCCESS : it->second.error;
  }
  auto fresh = std::make_shared<Hive>(RootName(branch.hive));
  const LONG result = ReadHive(state, branch.file, stamp, *fresh);
  if (result != ERROR_SUCCESS) return result;
  state.cache[branch.file] = CachedHive{stamp, fresh, ERROR_SUCCESS};
  hive = fresh;
  return ERROR_SUCCESS;
}

// The keys that the branches name, one entry per branch (null where that
// hive lacks the key), and the hives that hold them.
struct View {
  std::vector<std::shared_ptr<const Hive>> hives;
  std::vector<const Key*> keys;
  long long mtimeNs = 0;
  bool any() const {
    for (const Key* key : keys)
      if (key) return true;
    return false;
  }
};

// ERROR_KEY_DELETED when no hive holds the key (a root key always exists).
LONG Look(State& state, const std::vector<Branch>& branches, bool isRoot, View& view) {
  for (const Branch& branch : branches) {
    std::shared_ptr<const Hive> hive;
    FileStamp stamp;
    const LONG result = Load(state, branch, hive, stamp);
    if (result != ERROR_SUCCESS) return result;
    view.keys.push_back(zeqx::reg::FindKey(*hive, branch.path));
    view.hives.push_back(std::move(hive));
    view.mtimeNs = std::max(view.mtimeNs, stamp.mtimeNs);
  }
  return view.any() || isRoot ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// The sub-keys and values of a view, merged by folded name: the first
// branch's entry wins.
struct Merged {
  std::vector<const std::wstring*> subKeys;
  std::vector<const Value*> values;
};

Merged Merge(const View& view) {
  Merged merged;
  std::map<std::wstring_view, const std::wstring*> subKeys;
  std::map<std::wstring, const Value*> values;
  for (const Key* key : view.keys) {
    if (!key) continue;
    for (const auto& child : key->children()) subKeys.emplace(child.first, &child.second->name());
    for (const Value& value : key->values()) values.emplace(zeqx::FoldCase(value.name), &value);
  }
  for (const auto& entry : subKeys) merged.subKeys.push_back(entry.second);
  for (const auto& entry : values) merged.values.push_back(entry.second);
  return merged;
}

void ToFileTime(long long mtimeNs, PFILETIME time) {
  if (!time) return;
  const unsigned long long ticks = static_cast<unsigned long long>(mtimeNs / 100) + 116444736000000000ULL;
  time->dwLowDateTime = static_cast<DWORD>(ticks);
  time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

// Our keys carry no class.
LONG NoClass(LPWSTR keyClass, LPDWORD classLength) {
  if (keyClass && classLength) {
    if (*classLength == 0) return ERROR_MORE_DATA;
    keyClass[0] = L'\0';
  }
  if (classLength) *classLength = 0;
  return ERROR_SUCCESS;
}

// One change to a branch's hive: under the lock the hive is read again,
// changed by edit, written to a temporary file and renamed into place. edit
// says whether it changed anything; nothing is written when it did not.
LONG Change(State& state, const Branch& branch, const std::function<LONG(Hive&, bool&)>& edit) {
  if (branch.file.empty()) return ERROR_PATH_NOT_FOUND;
  const std::string folder = zeqx::FolderOf(branch.file);
  if (!zeqx::CreateDirectories(folder)) return zeqx::Win32ErrorFromErrno(errno, ERROR_CANTWRITE);
  const mode_t mode = branch.hive == HiveId::User ? 0600 : 0644;
  zeqx::ExclusiveLock lock(branch.file + ".lock", false, mode);
  if (!lock.held()) return zeqx::Win32ErrorFromErrno(errno, ERROR_CANTWRITE);

  FileStamp stamp;
  if (!zeqx::GetFileStamp(branch.file, stamp)) return zeqx::Win32ErrorFromErrno(errno, ERROR_CANTREAD);
  auto hive = std::make_shared<Hive>(RootName(branch.hive));
  LONG result = ReadHive(state, branch.file, stamp, *hive, true);
  if (result != ERROR_SUCCESS) return result;
  bool changed = false;
  result = edit(*hive, changed);
  if (result == ERROR_SUCCESS && changed) {
    // A hive carried over in code page 936 is written back in UTF-8, which
    // holds every name; a registry editor's UTF-16 export stays UTF-16.
    if (hive->encoding == zeqx::TextEncoding::Cp936) hive->encoding = zeqx::TextEncoding::Utf8;
    const std::string bytes = zeqx::EncodeText(zeqx::reg::WriteHive(*hive), hive->encoding);
    if (const int error = zeqx::WriteFileSafely(branch.file, bytes, mode)) return zeqx::Win32ErrorFromErrno(error, ERROR_CANTWRITE);
    if (!zeqx::GetFileStamp(branch.file, stamp)) stamp = FileStamp();
  }
  state.cache[branch.file] = CachedHive{stamp, hive, ERROR_SUCCESS};
  return result;
}

Key& CreatePath(Key& from, const std::vector<std::wstring>& path, size_t begin, bool& created) {
  Key* key = &from;
  for (size_t i = begin; i < path.size(); ++i) {
    bool added = false;
    key = &key->AddChild(path[i], &added);
    created = created || added;
  }
  return *key;
}

// True when a branch after the first holds what the first lacks: the
// change would have to be made in another hive than the one that writes.
bool HeldElsewhere(const View& view, const std::function<bool(const Key&)>& holds) {
  for (size_t i = 1; i < view.keys.size(); ++i)
    if (view.keys[i] && holds(*view.keys[i])) return true;
  return false;
}

// Runs body under the registry's lock with the state, the branches that key
// names, and the names of subKey. Running out of memory fails the call,
// which every call reports, and leaves the hives as they were.
template <typename Body>
LONG AtPath(HKEY key, LPCWSTR subKey, Body body) {
  return zeqx::FailOnOutOfMemory(LONG{ERROR_NOT_ENOUGH_MEMORY}, nullptr, [&]() -> LONG {
    State& state = Global();
    std::lock_guard<std::mutex> guard(state.mutex);
    std::vector<Branch> branches;
    if (!Resolve(state, key, branches)) return ERROR_INVALID_HANDLE;
    std::vector<std::wstring> path;
    const LONG status = SplitPath(subKey, path);
    if (status != ERROR_SUCCESS) return status;
    if (branches.front().path.size() + path.size() > zeqx::reg::kMaxDepth) return ERROR_INVALID_PARAMETER;
    return body(state, branches, path);
  });
}

// The same for a call on the key itself, with the view of it as it now is.
template <typename Body>
LONG AtKey(HKEY key, Body body) {
  return AtPath(key, nullptr,
                [&](State& state, std::vector<Branch>& branches, const std::vector<std::wstring>&) -> LONG {
                  View view;
                  const LONG status = Look(state, branches, IsPredefined(key), view);
                  return status == ERROR_SUCCESS ? body(state, branches, view) : status;
                });
}

}  // namespace

extern "C" {

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return AtPath(key, subKey,
                [&](State& state, std::vector<Branch>& branches, const std::vector<std::wstring>& path) -> LONG {
                  if (path.empty() && IsPredefined(key)) {
                    *result = key;
                    return ERROR_SUCCESS;
                  }
                  Extend(branches, path);
                  View view;
                  const LONG status = Look(state, branches, false, view);
                  if (status != ERROR_SUCCESS) return status == ERROR_KEY_DELETED ? ERROR_FILE_NOT_FOUND : status;
                  *result = NewHandle(state, std::move(branches));
                  return ERROR_SUCCESS;
                });
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, const LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition) {
  if (!result || !subKey) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return AtPath(key, subKey,
                [&](State& state, std::vector<Branch>& branches, const std::vector<std::wstring>& path) -> LONG {
                  bool created = false;
                  if (path.empty() && IsPredefined(key)) {
                    *result = key;
                  } else {
                    const size_t parentDepth = branches.front().path.size();
                    // A parent that another call deleted is not brought back, except
                    // through the merged classes view, where any hive may hold the parent.
                    const bool parentMustExist = !IsPredefined(key) && branches.size() == 1;
                    Extend(branches, path);
                    View view;
                    LONG status = Look(state, branches, false, view);
                    if (status == ERROR_KEY_DELETED) {
                      const Branch& target = branches.front();
                      status = Change(state, target, [&](Hive& hive, bool& changed) -> LONG {
                        const std::vector<std::wstring> parent(target.path.begin(), target.path.begin() + parentDepth);
                        Key* from = zeqx::reg::FindKey(hive, parent);
                        if (!from) {
                          if (parentMustExist) return ERROR_KEY_DELETED;
                          from = &CreatePath(hive.root, parent, 0, changed);
                        }
                        CreatePath(*from, target.path, parentDepth, changed);
                        created = changed;
                        return ERROR_SUCCESS;
                      });
                    }
                    if (status != ERROR_SUCCESS) return status;
                    *result = NewHandle(state, std::move(branches));
                  }
                  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
                  return ERROR_SUCCESS;
                });
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  return AtKey(key, [&](State&, const std::vector<Branch>&, const View& view) -> LONG {
    const Value* value = nullptr;
    for (const Key* k : view.keys)
      if (k && (value = k->FindValue(valueName ? valueName : L""))) break;
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (type) *type = value->type;
    const DWORD size = static_cast<DWORD>(value->data.size());
    if (!data) {
      if (dataSize) *dataSize = size;
      return ERROR_SUCCESS;
    }
    const DWORD room = *dataSize;
    *dataSize = size;
    if (room < size) return ERROR_MORE_DATA;
    std::memcpy(data, value->data.data(), size);
    return ERROR_SUCCESS;
  });
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  const std::wstring_view name = valueName ? valueName : L"";
  if ((!data && dataSize) || name.size() > kMaxValueNameLength || HasLineBreak(name)) return ERROR_INVALID_PARAMETER;
  const std::string_view bytes(reinterpret_cast<const char*>(data), dataSize);
  return AtKey(key, [&](State& state, const std::vector<Branch>& branches, const View&) -> LONG {
    const Branch& target = branches.front();
    return Change(state, target, [&](Hive& hive, bool& changed) -> LONG {
      Key* k = zeqx::reg::FindKey(hive, target.path);
      if (!k) {
        // Only the classes view writes to a hive that may lack the key: a
        // per-user value over a machine-wide key.
        if (branches.size() == 1) return ERROR_KEY_DELETED;
        k = &CreatePath(hive.root, target.path, 0, changed);
      }
      const Value* old = k->FindValue(name);
      if (!old || old->type != type || old->data != bytes) {
        k->SetValue(std::wstring(name), type, std::string(bytes));
        changed = true;
      }
      return ERROR_SUCCESS;
    });
  });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR keyClass,
                   LPDWORD classLength, PFILETIME lastWrite) {
  if (!name || !nameLength || reserved) return ERROR_INVALID_PARAMETER;
  return AtKey(key, [&](State&, const std::vector<Branch>&, const View& view) -> LONG {
    const Merged merged = Merge(view);
    if (index >= merged.subKeys.size()) return ERROR_NO_MORE_ITEMS;
    const std::wstring& found = *merged.subKeys[index];
    if (found.size() + 1 > *nameLength) return ERROR_MORE_DATA;
    std::wmemcpy(name, found.c_str(), found.size() + 1);
    *nameLength = static_cast<DWORD>(found.size());
    ToFileTime(view.mtimeNs, lastWrite);
    return NoClass(keyClass, classLength);
  });
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                      LPDWORD maxValueLength, LPDWORD securityDescriptor, PFILETIME lastWrite) {
  if (reserved) return ERROR_INVALID_PARAMETER;
  return AtKey(key, [&](State&, const std::vector<Branch>&, const View& view) -> LONG {
    const Merged merged = Merge(view);
    size_t longestKey = 0, longestName = 0, largest = 0;
    for (const std::wstring* sub : merged.subKeys) longestKey = std::max(longestKey, sub->size());
    for (const Value* value : merged.values) {
      longestName = std::max(longestName, value->name.size());
      largest = std::max(largest, value->data.size());
    }
    if (subKeys) *subKeys = static_cast<DWORD>(merged.subKeys.size());
    if (maxSubKeyLength) *maxSubKeyLength = static_cast<DWORD>(longestKey);
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = static_cast<DWORD>(merged.values.size());
    if (maxValueNameLength) *maxValueNameLength = static_cast<DWORD>(longestName);
    if (maxValueLength) *maxValueLength = static_cast<DWORD>(largest);
    if (securityDescriptor) *securityDescriptor = 0;
    ToFileTime(view.mtimeNs, lastWrite);
    return NoClass(keyClass, classLength);
  });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  const std::wstring_view name = valueName ? valueName : L"";
  return AtKey(key, [&](State& state, const std::vector<Branch>& branches, const View& view) -> LONG {
    const Branch& target = branches.front();
    return Change(state, target, [&](Hive& hive, bool& changed) -> LONG {
      Key* k = zeqx::reg::FindKey(hive, target.path);
      changed = k && k->RemoveValue(name);
      if (changed) return ERROR_SUCCESS;
      return HeldElsewhere(view, [&](const Key& other) { return other.FindValue(name) != nullptr; })
                 ? ERROR_ACCESS_DENIED
                 : ERROR_FILE_NOT_FOUND;
    });
  });
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return AtPath(
      key, subKey, [&](State& state, std::vector<Branch>& branches, const std::vector<std::wstring>& path) -> LONG {
        if (path.empty() && IsPredefined(key)) return ERROR_ACCESS_DENIED;  // a root key stays
        Extend(branches, path);
        View view;
        const LONG status = Look(state, branches, false, view);
        if (status != ERROR_SUCCESS) return status == ERROR_KEY_DELETED ? ERROR_FILE_NOT_FOUND : status;
        const Branch& target = branches.front();
        if (target.path.empty()) return ERROR_ACCESS_DENIED;
        return Change(state, target, [&](Hive& hive, bool& changed) -> LONG {
          const std::vector<std::wstring> parentPath(target.path.begin(), target.path.end() - 1);
          Key* parent = zeqx::reg::FindKey(hive, parentPath);
          const Key* doomed = parent ? parent->Child(target.path.back()) : nullptr;
          if (!doomed)
            return HeldElsewhere(view, [](const Key&) { return true; }) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
          if (!doomed->children().empty()) return ERROR_ACCESS_DENIED;  // only a key without sub-keys is deleted
          parent->RemoveChild(target.path.back());
          changed = true;
          return ERROR_SUCCESS;
        });
      });
}

LONG RegCloseKey(HKEY key) {
  if (IsPredefined(key)) return ERROR_SUCCESS;
  State& state = Global();
  std::lock_guard<std::mutex> guard(state.mutex);
  OpenKey* open = reinterpret_cast<OpenKey*>(key);
  if (state.handles.erase(open) == 0) return ERROR_INVALID_HANDLE;
  delete open;
  return ERROR_SUCCESS;
}

}  // extern "C"

namespace zeqx {

std::string RegistryHiveFile(HKEY root) {
  return HiveFile(root == HKEY_CURRENT_USER ? HiveId::User : HiveId::Machine);
}

}  // namespace zeqx
