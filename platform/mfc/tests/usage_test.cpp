// The framework used the way the plug-ins use it: a holder kind derived from
// the dispatch driver, parameter strings, pointer exceptions.
#include <gtest/gtest.h>

#include <afxdisp.h>

#include "mfc/testing.h"

namespace {

class Workbooks : public COleDispatchDriver {
public:
    Workbooks() {}
    Workbooks(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch) {}
    Workbooks(const Workbooks& dispatchSrc) : COleDispatchDriver(dispatchSrc) {}

    LPDISPATCH Open(LPCTSTR filename, const VARIANT& rest) {
        LPDISPATCH result;
        static BYTE parms[] = VTS_BSTR VTS_VARIANT;
        InvokeHelper(0x2aa, DISPATCH_METHOD, VT_DISPATCH, (void*)&result, parms, filename, &rest);
        return result;
    }
};

}  // namespace

TEST(Usage, CallOnEmptyHolderRaisesOleExceptionReleasedOnce) {
    Workbooks books;
    COleVariant omitted(DISP_E_PARAMNOTFOUND, VT_ERROR);
    const long before = mfc_testing::liveExceptionCount();
    SCODE caught = 0;
    try {
        books.Open("book.xlsx", omitted);
    } catch (COleException* e) {
        caught = e->m_sc;
        e->Delete();
    }
    EXPECT_EQ(caught, E_UNEXPECTED);
    EXPECT_EQ(mfc_testing::liveExceptionCount(), before);
}
