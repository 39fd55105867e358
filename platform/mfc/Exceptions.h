// MFC's exceptions. They are thrown as heap pointers (throw new
// COleException) by the AfxThrow functions and caught by pointer; the
// catcher ends one with Delete(), never with delete.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/com/ComBase.h"
#include "platform/mfc/CString.h"

class ZEQX_PLATFORM_API CException {
 public:
  // autoDelete FALSE is for an exception that lives on the stack: Delete()
  // then leaves it alone.
  explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}
  CException(const CException&) = delete;
  CException& operator=(const CException&) = delete;
  virtual ~CException();

  void Delete();
  // Copies the message (cut to maxChars with its terminator); FALSE when
  // there is no buffer.
  virtual BOOL GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext = nullptr) const;

 protected:
  // The text GetErrorMessage gives.
  virtual CString Message() const;

 private:
  BOOL m_bAutoDelete;
};

// A failed OLE call: its SCODE.
class ZEQX_PLATFORM_API COleException : public CException {
 public:
  explicit COleException(SCODE sc = S_OK) : m_sc(sc) {}
  // The SCODE of an exception: m_sc, the m_scError of a dispatch exception,
  // E_OUTOFMEMORY otherwise.
  static SCODE Process(const CException* exception);

  SCODE m_sc;

 protected:
  CString Message() const override;
};

// A failure that an automation object described (DISP_E_EXCEPTION).
class ZEQX_PLATFORM_API COleDispatchException : public CException {
 public:
  COleDispatchException(LPCTSTR description, UINT helpContext, WORD code)
      : m_wCode(code), m_strDescription(description), m_dwHelpContext(helpContext) {}

  WORD m_wCode;
  CString m_strDescription;
  DWORD m_dwHelpContext;
  CString m_strHelpFile;
  CString m_strSource;
  SCODE m_scError = S_OK;

 protected:
  CString Message() const override { return m_strDescription; }
};

// A failed file operation: what went wrong, the system's error number and
// the file.
class ZEQX_PLATFORM_API CFileException : public CException {
 public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };
  explicit CFileException(int cause = none, LONG osError = -1, LPCTSTR fileName = nullptr)
      : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}
  // The cause for an errno value.
  static int ErrnoToException(int error);

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;

 protected:
  CString Message() const override;
};

[[noreturn]] ZEQX_PLATFORM_API void AfxThrowOleException(SCODE sc);
[[noreturn]] ZEQX_PLATFORM_API void AfxThrowOleDispatchException(WORD code, LPCTSTR description, UINT helpContext = 0);
[[noreturn]] ZEQX_PLATFORM_API void AfxThrowFileException(int cause, LONG osError = -1, LPCTSTR fileName = nullptr);
