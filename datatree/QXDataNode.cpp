// CQXDataNode: construction, binding to a section object, readiness, and
// reading and writing the tree's file.
#include "datatree/QXDataNode.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/base/SafeSave.h"
#include "platform/base/TextCodec.h"
#include "platform/win32/LastError.h"

namespace {

CXTPPropExchangeXMLNode* NewRoot(BOOL bLoading) { return new CXTPPropExchangeXMLNode(bLoading, nullptr, L"Boot"); }

namespace fs = std::filesystem;

// Whether the files hold the same bytes, compared a block at a time: a file
// that does not load may be too large to read whole.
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

// A file that is there but does not load gets an empty tree, which the next
// write puts in its place: its bytes are kept beside it first, as
// "<name>.bak", with the file's own permissions. Whatever is already at a
// copy's name and does not hold the same bytes (another copy, a folder,
// something unreadable) is never replaced; the next free "<name>.bak.<n>"
// takes them instead.
void KeepUnloadableFile(const wchar_t* lpszFile) {
  if (!lpszFile) return;
  const std::string file = zeqx::WideToUtf8(lpszFile);
  if (!zeqx::IsRegularFile(file) || ::access(file.c_str(), R_OK) != 0) return;
  std::error_code error;
  const fs::perms perms = fs::status(file, error).permissions();
  const fs::perms mode = error ? fs::perms::owner_read | fs::perms::owner_write : perms & fs::perms::all;
  for (int n = 0; n < 100; ++n) {
    const std::string copy = file + ".bak" + (n ? "." + std::to_string(n) : std::string());
    if (fs::symlink_status(copy, error).type() == fs::file_type::not_found) {
      const auto fill = [&](const std::string& temp) {
        std::error_code failed;
        fs::copy_file(file, temp, fs::copy_options::overwrite_existing, failed);
        errno = failed.value();
        return !failed;
      };
      if (const int failed = zeqx::SaveFileSafely(copy, fill, static_cast<unsigned>(mode))) {
        SetLastError(zeqx::Win32ErrorFromErrno(failed, ERROR_WRITE_FAULT));
        std::fprintf(stderr, "ZeQx data tree: %s does not load and no copy of it could be kept (%s)\n", file.c_str(),
                     std::strerror(failed));
      }
      return;
    }
    if (SameBytes(file, copy)) return;
  }
}

// Writes the tree's document. The callers report nothing of their own, so
// a file that cannot be written says so here (the last error tells why).
void WriteDocument(CXTPPropExchangeXMLNode* node, const CString& file) {
  if (node->SaveToFile(file, TRUE)) return;
  const std::string name = file.IsEmpty() ? "the tree (it has no file)" : zeqx::WideToUtf8(file.GetString());
  std::fprintf(stderr, "ZeQx data tree: %s was not written (error %u)\n", name.c_str(),
               static_cast<unsigned>(GetLastError()));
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
    if (!(pNode->LoadFromFile(lpszFile) && pNode->OnBeforeExchange())) {
      pNode->InternalRelease();
      // A file that memory could not hold is no file that does not load: it
      // gets no empty tree that the next write would put in its place.
      if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY) throw std::bad_alloc();
      KeepUnloadableFile(lpszFile);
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
  if (!m_pNode) return;
  zeqx::FailOnOutOfMemory(false, "CQXDataNode::WriteToFile", [&] {
    if (strFile.IsEmpty()) strFile = m_strFile;
    if (m_pNode->IsLoading()) m_pNode->SetLoading(FALSE);
    m_pNode->OnBeforeExchange();
    WriteDocument(m_pNode, strFile);
    return true;
  });
}

void CQXDataNode::Save() {
  zeqx::FailOnOutOfMemory(false, "CQXDataNode::Save", [&] {
    if (!IsNodeReady()) return false;
    if (m_pNode->IsLoading()) m_pNode->SetLoading(FALSE);
    WriteDocument(m_pNode, m_strFile);
    return true;
  });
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
