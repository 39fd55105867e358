// CQXDataNode: construction, binding to a section object, readiness, and
// reading and writing the tree's file.
#include "datatree/QXDataNode.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/base/SafeSave.h"
#include "platform/base/TextCodec.h"
#include "platform/win32/LastError.h"

namespace {

CXTPPropExchangeXMLNode* NewRoot(BOOL bLoading) { return new CXTPPropExchangeXMLNode(bLoading, nullptr, L"Boot"); }

const char kPrefix[] = "ZeQx data tree: ";

namespace fs = std::filesystem;

// Whether the files hold the same bytes, compared a block at a time: a file
// that is no data tree may be too large to read whole.
bool SameBytes(const std::string& a, const std::string& b) {
  std::error_code error;
  const auto size = fs::file_size(a, error);
  if (error || fs::file_size(b, error) != size || error) return false;
  std::ifstream in[2] = {std::ifstream(a, std::ios::binary), std::ifstream(b, std::ios::binary)};
  std::vector<char> block[2] = {std::vector<char>(1 << 16), std::vector<char>(1 << 16)};
  for (;;) {
    for (int i = 0; i < 2; ++i) in[i].read(block[i].data(), static_cast<std::streamsize>(block[i].size()));
    if (in[0].bad() || in[1].bad() || in[0].gcount() != in[1].gcount()) return false;
    const auto n = static_cast<size_t>(in[0].gcount());
    if (std::memcmp(block[0].data(), block[1].data(), n) != 0) return false;
    if (n < block[0].size()) return in[0].eof() && in[1].eof();
  }
}

// A file that is there but is not a data tree opens as an empty tree, which
// a write then puts in its place: before that write its bytes are kept
// beside it, as "<name>.bak", with the file's own permissions. Whatever is
// already at a copy's name and does not hold the same bytes (another copy,
// a folder, something unreadable) is never replaced; the next free
// "<name>.bak.<n>" takes them instead. The name that holds, or is to hold,
// the bytes; empty when all are taken.
std::string CopyNameFor(const std::string& file) {
  std::error_code error;
  for (int n = 0; n < 100; ++n) {
    const std::string copy = file + ".bak" + (n ? "." + std::to_string(n) : std::string());
    if (fs::symlink_status(copy, error).type() == fs::file_type::not_found) return copy;
    if (SameBytes(file, copy)) return copy;
  }
  return std::string();
}

// 0 when the file can be opened for reading, else why not (errno).
int ReadableError(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

// The files read as no data tree whose bytes no write has replaced yet, so
// that the write which would replace one keeps them first; a read alone
// copies nothing. Trees on several threads may meet here.
class UnloadedFiles {
 public:
  void Add(const std::string& file) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files.insert(Key(file));
  }
  bool Has(const std::string& file) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_files.count(Key(file)) != 0;
  }
  void Remove(const std::string& file) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files.erase(Key(file));
  }

 private:
  // One name for one file, however a host spelt it (relative, "a/../b",
  // through a link).
  static std::string Key(const std::string& file) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(file, error);
    return error ? file : canonical.string();
  }

  std::mutex m_mutex;
  std::set<std::string> m_files;
};

UnloadedFiles& Unloaded() {
  static UnloadedFiles* files = new UnloadedFiles;  // never destroyed: a static node may write at exit
  return *files;
}

// Keeps the bytes of a file that was read as no data tree before a write
// replaces it; false (reported) when they could not be kept, and the write
// must not go ahead.
bool KeepBeforeReplacing(const CString& strFile) {
  const std::string file = zeqx::NativePath(strFile);
  if (!Unloaded().Has(file)) return true;
  // Not there under this spelling (or gone): this write replaces nothing,
  // and a later one that would still keeps the bytes first.
  if (!zeqx::IsRegularFile(file) || ReadableError(file) != 0) return true;
  const std::string copy = CopyNameFor(file);
  if (!copy.empty() && SameBytes(file, copy)) {
    Unloaded().Remove(file);
    return true;
  }
  std::error_code error;
  const fs::perms perms = fs::status(file, error).permissions();
  const fs::perms mode = error ? fs::perms::owner_read | fs::perms::owner_write : perms & fs::perms::all;
  // Copied, not read: the file may be larger than memory holds.
  const auto fill = [&](const std::string& temp) {
    std::error_code failed;
    fs::copy_file(file, temp, fs::copy_options::overwrite_existing, failed);
    errno = failed.value();
    return !failed;
  };
  const int failed = copy.empty() ? EEXIST : zeqx::SaveFileSafely(copy, fill, static_cast<unsigned>(mode));
  if (failed == 0) {
    Unloaded().Remove(file);
    return true;
  }
  zeqx::ReportFailure(static_cast<DWORD>(zeqx::Win32ErrorFromErrno(failed, ERROR_WRITE_FAULT)),
                      kPrefix + file + " was not written: it is no data tree, and its bytes could not be kept in a "
                      "copy first (" + (copy.empty() ? std::string("every .bak name is taken") : std::strerror(failed)) +
                          ")");
  return false;
}

// Says why a file did not load (loadError: what the load left in the last
// error); a missing file (a new tree) is not a failure, only a note in the
// last error.
void ReportUnloadable(bool parsed, DWORD loadError, const wchar_t* lpszFile) {
  const std::string file = zeqx::NativePath(lpszFile);
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  if (file.empty() || status.type() == std::filesystem::file_type::not_found) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return;
  }
  const std::string opened = ": it opens as an empty data tree";
  if (status.type() != std::filesystem::file_type::regular) {
    zeqx::ReportFailure(ERROR_INVALID_DATA, kPrefix + file + " is not a regular file" + opened);
    return;
  }
  if (const int cause = ReadableError(file)) {
    zeqx::ReportFailure(static_cast<DWORD>(zeqx::Win32ErrorFromErrno(cause, ERROR_CANTREAD)),
                        kPrefix + file + " cannot be read (" + std::strerror(cause) + ")" + opened);
    return;
  }
  Unloaded().Add(file);
  const std::string copy = CopyNameFor(file);
  const bool tooLarge = loadError == ERROR_FILE_TOO_LARGE;
  const std::string why = parsed     ? "its root element is not \"Boot\""
                          : tooLarge ? "it is larger than the " + std::to_string(zeqx::xml::kMaxXmlFileBytes >> 20) +
                                           " MB that are loaded"
                                     : "it does not load as XML";
  zeqx::ReportFailure(tooLarge ? ERROR_FILE_TOO_LARGE : ERROR_FILE_CORRUPT,
                      kPrefix + file + " is no data tree (" + why + ")" + opened +
                          (copy.empty() ? std::string("; every .bak name beside it is taken, so no write will replace it")
                                        : "; the first write keeps its bytes in " + copy));
}

}  // namespace

CQXDataNode::CQXDataNode() : m_pNode(NewRoot(FALSE)) {
  m_pNode->SetReadyMode(FALSE);
  if (m_pNode->OnBeforeExchange()) m_pNode->SetReadyMode(TRUE);
}

CQXDataNode::CQXDataNode(CXTPPropExchangeXMLNode* pNode, const wchar_t* lpszFile) { Attach(pNode, lpszFile); }

CQXDataNode::CQXDataNode(const wchar_t* lpszFile) { ReadFromFile(lpszFile); }

CQXDataNode::~CQXDataNode() { Detech(); }

// Running out of memory in a read or a write ends the call with the last
// error ERROR_NOT_ENOUGH_MEMORY and a line on stderr; the node keeps the
// tree it held and the file is as it was.
void CQXDataNode::ReadFromFile(const wchar_t* lpszFile) {
  zeqx::FailOnOutOfMemory(false, "CQXDataNode::ReadFromFile", [&] {
    CXTPPropExchangeXMLNode* pNode = NewRoot(TRUE);
    SetLastError(ERROR_SUCCESS);
    const bool parsed = pNode->LoadFromFile(lpszFile) != FALSE;
    const DWORD loadError = GetLastError();
    if (parsed && pNode->OnBeforeExchange()) {
      SetLastError(ERROR_SUCCESS);
    } else {
      pNode->InternalRelease();
      // A file that memory could not hold is no file that is no data tree:
      // it gets no empty tree that a write would put in its place.
      if (loadError == ERROR_NOT_ENOUGH_MEMORY) throw std::bad_alloc();
      ReportUnloadable(parsed, loadError, lpszFile);
      pNode = NewRoot(FALSE);
      pNode->SetReadyMode(FALSE);
      if (!pNode->OnBeforeExchange()) {
        pNode->InternalRelease();
        return false;
      }
    }
    pNode->SetReadyMode(TRUE);
    if (!Attach(pNode, lpszFile)) pNode->InternalRelease();
    return true;
  });
}

void CQXDataNode::WriteToFile(CString strFile) {
  if (!m_pNode) {
    zeqx::ReportFailure(ERROR_INVALID_HANDLE, std::string(kPrefix) + "a detached node has no tree to write");
    return;
  }
  zeqx::FailOnOutOfMemory(false, "CQXDataNode::WriteToFile", [&] {
    if (strFile.IsEmpty()) strFile = m_strFile;
    if (m_pNode->IsLoading()) m_pNode->SetLoading(FALSE);
    m_pNode->OnBeforeExchange();
    WriteDocument(strFile);
    return true;
  });
}

void CQXDataNode::Save() {
  zeqx::FailOnOutOfMemory(false, "CQXDataNode::Save", [&] {
    if (!IsNodeReady()) return false;
    if (m_pNode->IsLoading()) m_pNode->SetLoading(FALSE);
    WriteDocument(m_strFile);
    return true;
  });
}

void CQXDataNode::WriteDocument(const CString& strFile) {
  if (!KeepBeforeReplacing(strFile)) return;
  if (m_pNode->SaveToFile(strFile, TRUE)) {
    SetLastError(ERROR_SUCCESS);
    return;
  }
  // SaveToFile left the reason in the last error.
  const DWORD error = GetLastError();
  const std::string name = strFile.IsEmpty() ? "the tree (it has no file)" : zeqx::NativePath(strFile);
  zeqx::ReportFailure(error, kPrefix + name + " was not written (error " + std::to_string(error) + ": " +
                                 zeqx::Win32ErrorText(error) + ")");
}

bool CQXDataNode::Attach(CXTPPropExchangeXMLNode* pNode, const wchar_t* lpszFile) {
  Detech();
  if (!pNode || !pNode->OnBeforeExchange()) return false;
  m_pNode = pNode;
  m_strFile = lpszFile;
  m_bSavedLoading = pNode->IsLoading() != FALSE;
  return true;
}

bool CQXDataNode::Detech() {
  if (!m_pNode) return true;
  if ((m_pNode->IsLoading() != FALSE) != m_bSavedLoading) m_pNode->SetLoading(m_bSavedLoading);
  m_pNode->InternalRelease();
  m_pNode = nullptr;
  m_strFile.Empty();
  return true;
}

bool CQXDataNode::IsNodeReady() {
  if (!m_pNode || !m_pNode->OnBeforeExchange()) return false;
  m_pNode->SetReadyMode(TRUE);
  return true;
}

CString CQXDataNode::GetNodeName() { return IsNodeReady() ? m_pNode->GetSectionName() : CString(); }
