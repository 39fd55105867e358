// Ini files through the profile functions: whatever the file holds, a write
// of one key changes only that key: every other key reads as before, and a
// refused write leaves the file's bytes as they were.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/Profile.h"
#include "platform/win32/Crt.h"
#include "platform/base/TextCodec.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// A null section asks for the file's section names, any other for that section's key names. Both
// calls fill the buffer with names that each end in a NUL, with one more NUL after the last.
std::vector<std::wstring> List(const wchar_t* section, const wchar_t* file) {
  std::vector<wchar_t> buffer(1 << 16);
  const DWORD n = section ? GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), buffer.size(), file)
                          : GetPrivateProfileSectionNamesW(buffer.data(), buffer.size(), file);
  std::vector<std::wstring> names;
  // The step runs after the body, so names.back() is the name just added: after "ab" p moves 3
  // characters, past its NUL. An empty name or the end of the n characters stops the loop.
  for (const wchar_t* p = buffer.data(); p < buffer.data() + n && *p; p += names.back().size() + 1) names.emplace_back(p);
  return names;
}

std::wstring Read(const std::wstring& section, const std::wstring& key, const wchar_t* file) {
  std::vector<wchar_t> buffer(1 << 16);
  // The default differs from an empty string, so a key that is gone does not read like a key with
  // an empty value.
  GetPrivateProfileStringW(section.c_str(), key.c_str(), L"\x1\x2", buffer.data(), buffer.size(), file);
  return buffer.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = zeqx_fuzz::ScratchFile("profile.ini");
  zeqx_fuzz::WriteBytes(path, data, size);
  const std::wstring file = zeqx::Utf8ToWide(path);
  // The snapshot must be taken before the write; a name listed twice keeps its first entry.
  std::map<std::pair<std::wstring, std::wstring>, std::wstring> before;
  for (const std::wstring& section : List(nullptr, file.c_str()))
    for (const std::wstring& key : List(section.c_str(), file.c_str()))
      before.emplace(std::make_pair(section, key), Read(section, key, file.c_str()));

  const std::wstring section = L"Fuzz", key = L"Written", value = L"value \x4e2d";
  if (!WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str())) {
    FUZZ_CHECK(zeqx_fuzz::ReadBytes(path) == std::string(reinterpret_cast<const char*>(data), size),
               "a refused write leaves the file as it was");
    return 0;
  }
  FUZZ_CHECK(Read(section, key, file.c_str()) == value, "the written key reads back");
  for (const auto& [name, old] : before) {
    // Names are compared without case: if the input holds [FUZZ] with written=1, that entry is the
    // written key itself, and its old value is expected to go.
    if (_wcsicmp(name.first.c_str(), section.c_str()) == 0 && _wcsicmp(name.second.c_str(), key.c_str()) == 0) continue;
    FUZZ_CHECK(Read(name.first, name.second, file.c_str()) == old, "a write changes no other key");
  }
  return 0;
}
