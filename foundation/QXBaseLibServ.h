// The process-wide service object, through which a host reaches the one
// product information of the process. The information is created and read
// on the first request, never at load time, and kept until ResetServ. The
// lazy creation takes no lock: use a service object from one thread at a
// time.
#pragma once

#include "foundation/QXBaseLibApi.h"
#include "foundation/ZeQxAppInfo.h"

class QXBASELIB_API CQXBaseLibServ {
 public:
  // A service object of its own, apart from m_instance.
  CQXBaseLibServ();
  // m_instance leaves its product information allocated: it may still be
  // in use while the process ends. A host's own service object frees its
  // own, since ResetServ keeps the object for the references handed out.
  ~CQXBaseLibServ();
  CQXBaseLibServ(const CQXBaseLibServ&) = delete;
  CQXBaseLibServ& operator=(const CQXBaseLibServ&) = delete;

  static CQXBaseLibServ& GetInstance();  // m_instance

  // Created and read on the first request, whether the reading succeeds or
  // not; later requests return the same object, for the object's life.
  CZeQxProductInfo& GetQXProductInfo();
  // Discards what the product information holds: until the next request
  // reads it anew, into the same object, it holds the values of a new one.
  // A reference that a host kept stays valid and sees the new reading.
  void ResetServ();

  static CQXBaseLibServ m_instance;

 private:
  CZeQxProductInfo* m_pProductInfo;
  bool m_bReadPending;  // ResetServ emptied m_pProductInfo; read it at the next request
};
