// MFC's exception classes and their messages.
#include "platform/mfc/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>

#include "platform/com/ComSupport.h"
#include "platform/com/DispatchObject.h"

namespace {

// MFC throws by pointer; a server handler that lets one escape fails its
// call with the exception's message, and the catcher ends the exception.
bool TranslateCException(HRESULT& code, std::wstring& description) {
  try {
    // Rethrows the exception being handled to learn its type, so this must be called from within a
    // catch block; with no active exception the program would terminate.
    throw;
  } catch (CException* e) {
    const auto* ole = dynamic_cast<const COleException*>(e);
    // Only a COleException supplies its own SCODE; other CException types, COleDispatchException
    // among them, are reported as E_FAIL.
    code = ole != nullptr ? ole->m_sc : E_FAIL;
    wchar_t text[512];
    // The message is copied out, cut to 511 characters, before Delete may free the exception.
    description = e->GetErrorMessage(text, 512) ? text : L"";
    e->Delete();
    return true;
  } catch (...) {
    // Not an MFC exception: code and description stay untouched.
    return false;
  }
}

// Installed as this library loads, before any server can be called.
[[maybe_unused]] const bool g_translatorInstalled = (zeqx::SetForeignExceptionTranslator(&TranslateCException), true);

}  // namespace

CException::~CException() = default;

void CException::Delete() {
  // The virtual destructor lets this destroy the derived object through a CException pointer. The
  // caller must not use the pointer afterwards.
  if (m_bAutoDelete) delete this;
}

BOOL CException::GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext) const {
  // Set before the buffer is checked, so the caller gets 0 even when the result is FALSE.
  if (helpContext != nullptr) *helpContext = 0;
  if (buffer == nullptr || maxChars == 0) return FALSE;
  const CString text = Message();
  // One place is kept for the terminator: maxChars 8 copies at most 7 characters. The zero check
  // above keeps maxChars - 1 from wrapping.
  const UINT length = std::min<UINT>(static_cast<UINT>(text.GetLength()), maxChars - 1);
  std::wmemcpy(buffer, text.GetString(), length);
  buffer[length] = L'\0';
  return TRUE;
}

CString CException::Message() const { return L"An unknown error has occurred."; }

SCODE COleException::Process(const CException* exception) {
  if (const auto* ole = dynamic_cast<const COleException*>(exception)) return ole->m_sc;
  if (const auto* dispatch = dynamic_cast<const COleDispatchException*>(exception)) {
    // A dispatch exception whose m_scError was left at S_OK must still report a failure, hence the
    // general code.
    return dispatch->m_scError != S_OK ? dispatch->m_scError : DISP_E_EXCEPTION;
  }
  // A null exception ends here too, since dynamic_cast of a null pointer yields null.
  return E_OUTOFMEMORY;
}

CString COleException::Message() const { return _com_error(m_sc).ErrorMessage(); }

// Maps several errno values to one cause, so the original number has to travel separately in
// m_lOsError. Values not listed become genericException.
int CFileException::ErrnoToException(int error) {
  switch (error) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return sharingViolation;
    case ENOSPC:
    case EDQUOT: return diskFull;
    case ESPIPE:
    case EINVAL: return badSeek;
    case EIO: return hardIO;
    default: return genericException;
  }
}

CString CFileException::Message() const {
  // Indexed by cause, so the order must match the enum in CFileException: fileNotFound is 2 and
  // picks the third text. A new cause needs its text at the same position.
  static const wchar_t* const kTexts[] = {
      L"No error occurred.",
      L"An unknown error occurred while accessing %s.",
      L"%s was not found.",
      L"%s contains an invalid path.",
      L"%s could not be opened because there are too many open files.",
      L"Access to %s was denied.",
      L"An invalid file handle was associated with %s.",
      L"%s could not be removed because it is the current directory.",
      L"%s could not be created because the directory is full.",
      L"Seek failed on %s.",
      L"A hardware I/O error was reported while accessing %s.",
      L"A sharing violation occurred while accessing %s.",
      L"A locking violation occurred while locking %s.",
      L"Disk full while accessing %s.",
      L"An attempt was made to access %s past its end.",
  };
  // m_cause is a public int that can hold any number; one outside the enum would index past the
  // table.
  const int cause = m_cause >= none && m_cause <= endOfFile ? m_cause : genericException;
  CString text;
  // The text for none has no %s, so the file name is simply not used there.
  text.Format(kTexts[cause], m_strFileName.IsEmpty() ? L"an unnamed file" : m_strFileName.GetString());
  return text;
}

// The default autoDelete of TRUE applies, so the catcher's Delete() frees the object.
void AfxThrowOleException(SCODE sc) { throw new COleException(sc); }

void AfxThrowOleDispatchException(WORD code, LPCTSTR description, UINT helpContext) {
  throw new COleDispatchException(description, helpContext, code);
}

void AfxThrowFileException(int cause, LONG osError, LPCTSTR fileName) {
  throw new CFileException(cause, osError, fileName);
}
