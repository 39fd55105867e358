// CQXDataNode: construction, binding to a section object, readiness, and
// reading and writing the tree's file.
#include "datatree/QXDataNode.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "platform/base/FileSystem.h"
#include "platform/base/SafeSave.h"
#include "platform/base/TextCodec.h"
#include "platform/win32/LastError.h"

namespace {

CXTPPropExchangeXMLNode* NewRoot(BOOL bLoading) { return new CXTPPropExchangeXMLNode(bLoading, nullptr, L"Boot"); }

const char kPrefix[] = "ZeQx data tree: ";

// A file that is there but is not a data tree opens as an empty tree, which
// a write then puts in its place: before that write its bytes are kept
// beside it, as "<name>.bak", with the file's own permissions. Whatever is
// already at a copy's name and does not hold the same bytes (another copy,
// a folder, something unreadable) is never replaced; the next free
// "<name>.bak.<n>" takes them instead. The name that holds, or is to hold,
// the bytes; empty when all are taken.
std::string CopyNameFor(const std::string& file, const std::string& bytes) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (int n = 0; n < 100; ++n) {
    const std::string copy = file + ".bak" + (n ? "." + std::to_string(n) : std::string());
    if (fs::symlink_status(copy, error).type() == fs::file_type::not_found) return copy;
    std::string kept;
    if (zeqx::ReadWholeFile(copy, kept) && kept == bytes) return copy;
  }
  return std::string();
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
  std::string bytes;
  // Not there under this spelling (or gone): this write replaces nothing,
  // and a later one that would still keeps the bytes first.
  if (!zeqx::IsRegularFile(file) || !zeqx::ReadWholeFile(file, bytes)) return true;
  const std::string copy = CopyNameFor(file, bytes);
  std::string kept;
  if (!copy.empty() && zeqx::ReadWholeFile(copy, kept) && kept == bytes) {
    Unloaded().Remove(file);
    return true;
  }
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::perms perms = fs::status(file, error).permissions();
  const fs::perms mode = error ? fs::perms::owner_read | fs::perms::owner_write : perms & fs::perms::all;
  const int failed = copy.empty() ? EEXIST : zeqx::WriteFileSafely(copy, bytes, static_cast<unsigned>(mode));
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

// Says why a file did not load; a missing file (a new tree) is not a
// failure, only a note in the last error.
void ReportUnloadable(bool parsed, const wchar_t* lpszFile) {
  const std::string file = zeqx::NativePath(lpszFile);
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  if (file.empty() || status.type() == std::filesystem::file_type::not_found) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return;
  }
  const std::string opened = ": it opens as an empty data tree";
  std::string bytes;
  if (status.type() != std::filesystem::file_type::regular) {
    zeqx::ReportFailure(ERROR_INVALID_DATA, kPrefix + file + " is not a regular file" + opened);
    return;
  }
  errno = 0;
  if (!zeqx::ReadWholeFile(file, bytes)) {
    const int cause = errno;
    zeqx::ReportFailure(cause ? static_cast<DWORD>(zeqx::Win32ErrorFromErrno(cause, ERROR_CANTREAD)) : ERROR_CANTREAD,
                        kPrefix + file + " cannot be read (" + (cause ? std::strerror(cause) : "read failed") + ")" +
                            opened);
    return;
  }
  Unloaded().Add(file);
  const std::string copy = CopyNameFor(file, bytes);
  zeqx::ReportFailure(ERROR_FILE_CORRUPT,
                      kPrefix + file + " is no data tree (" +
                          (parsed ? "its root element is not \"Boot\"" : "it does not load as XML") + ")" + opened +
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

void CQXDataNode::ReadFromFile(const wchar_t* lpszFile) {
  CXTPPropExchangeXMLNode* pNode = NewRoot(TRUE);
  const bool parsed = pNode->LoadFromFile(lpszFile) != FALSE;
  if (parsed && pNode->OnBeforeExchange()) {
    SetLastError(ERROR_SUCCESS);
  } else {
    pNode->InternalRelease();
    ReportUnloadable(parsed, lpszFile);
    pNode = NewRoot(FALSE);
    pNode->SetReadyMode(FALSE);
    if (!pNode->OnBeforeExchange()) {
      pNode->InternalRelease();
      return;
    }
  }
  pNode->SetReadyMode(TRUE);
  if (!Attach(pNode, lpszFile)) pNode->InternalRelease();
}

void CQXDataNode::WriteToFile(CString strFile) {
  if (!m_pNode) {
    zeqx::ReportFailure(ERROR_INVALID_HANDLE, std::string(kPrefix) + "a detached node has no tree to write");
    return;
  }
  if (strFile.IsEmpty()) strFile = m_strFile;
  if (m_pNode->IsLoading()) m_pNode->SetLoading(FALSE);
  m_pNode->OnBeforeExchange();
  WriteDocument(strFile);
}

void CQXDataNode::Save() {
  if (!IsNodeReady()) return;
  if (m_pNode->IsLoading()) m_pNode->SetLoading(FALSE);
  WriteDocument(m_strFile);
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
