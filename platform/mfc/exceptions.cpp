// Framework exceptions: thrown as pointers, released with Delete().
#include <afxdisp.h>

#include <atomic>
#include <new>

#include "mfc/testing.h"

namespace {
std::atomic<long> liveExceptions{0};
}  // namespace

CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {
    if (m_bAutoDelete) ++liveExceptions;
}

CException::~CException() {
    if (m_bAutoDelete) --liveExceptions;
}

void CException::Delete() {
    if (m_bAutoDelete) delete this;
}

void AFXAPI AfxThrowMemoryException() {
    // One object for the whole module, never freed by Delete(): throwing it
    // needs no memory, and a catcher that does not Delete() it loses nothing.
    static CMemoryException memoryException(FALSE);
    throw &memoryException;
}

void AFXAPI AfxThrowOleException(SCODE sc) {
    auto* exception = new (std::nothrow) COleException;
    if (!exception) AfxThrowMemoryException();
    exception->m_sc = sc;
    throw exception;
}

COleDispatchException::COleDispatchException(LPCTSTR lpszDescription, UINT nHelpID, WORD wCode)
    : m_wCode(wCode),
      m_strDescription(lpszDescription),
      m_dwHelpContext(nHelpID),
      m_scError(S_OK) {}

namespace mfc_testing {
long liveExceptionCount() { return liveExceptions.load(); }
}  // namespace mfc_testing
