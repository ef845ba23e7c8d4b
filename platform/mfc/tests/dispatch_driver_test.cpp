/*
 * Tests COleDispatchDriver against FakeDispatch, which records each Invoke and answers with a
 * preset status, result or exception. The tests cover reference counts through attach, assign,
 * detach and release. They cover how InvokeHelper packs arguments: in reverse order, with narrow
 * text in temporary BSTRs, booleans as -1 or 0, and a named DISPID_PROPERTYPUT argument for puts.
 * They cover how results are converted, how failures become COleException or
 * COleDispatchException, and how CreateDispatch uses a registered fake server. The fixture checks
 * that each test ends with as many live exception objects and BSTRs as it started with.
 */
#include <gtest/gtest.h>

#include <afxdisp.h>

#include "fake_dispatch.h"
#include "mfc/testing.h"
#include "ole/server_registry.h"
#include "ole/testing.h"

namespace {

// A holder kind as the automation layer writes them.
class Range : public COleDispatchDriver {
public:
    Range() {}
    Range(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch) {}
    Range(const Range& dispatchSrc) : COleDispatchDriver(dispatchSrc) {}
    Range& operator=(const Range&) = default;

    // The VT_DISPATCH result arrives with a reference of its own, which the caller must give to a
    // holder or release.
    LPDISPATCH GetEntireColumn() {
        LPDISPATCH result;
        InvokeHelper(0xf6, DISPATCH_PROPERTYGET, VT_DISPATCH, (void*)&result, NULL);
        return result;
    }
};

// Every test ends with all exception objects and BSTRs released.
class DispatchDriver : public testing::Test {
protected:
    // The counts are taken before each test, so TearDown compares against them and not against
    // zero.
    void SetUp() override {
        exceptions_ = mfc_testing::liveExceptionCount();
        bstrs_ = ole_testing::liveBstrCount();
    }
    void TearDown() override {
        EXPECT_EQ(mfc_testing::liveExceptionCount(), exceptions_);
        EXPECT_EQ(ole_testing::liveBstrCount(), bstrs_);
    }

    // This count is protected so that tests can compare the count seen inside a call with the
    // count at the start.
    long bstrs_ = 0;

private:
    long exceptions_ = 0;
};

// Builds a VT_DISPATCH variant without AddRef; the tests treat the reference the object starts
// with as the one this variant holds.
VARIANT dispatchVariant(IDispatch* object) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    return v;
}

}  // namespace

TEST_F(DispatchDriver, ReferenceCountsThroughAttachAssignReattachAndRelease) {
    FakeDispatch first, second;  // each starts with the one reference a getter handed over
    {
        COleDispatchDriver holder;
        EXPECT_EQ(holder.m_lpDispatch, nullptr);
        EXPECT_TRUE(holder.m_bAutoRelease);
        // AttachDispatch takes over the reference it is given without AddRef, so the count stays
        // at 1.
        holder.AttachDispatch(&first);
        EXPECT_EQ(first.refs, 1);

        {
            COleDispatchDriver temporary(&second);
            // Assignment releases the old pointer, so first falls to 0, and AddRefs the new one,
            // so second is now held by both holders.
            holder = temporary;
            EXPECT_EQ(first.refs, 0);
            EXPECT_EQ(second.refs, 2);
        }
        // The temporary holder's destructor gave back its reference.
        EXPECT_EQ(second.refs, 1);

        // Self-assignment leaves the count unchanged.
        holder = holder;
        EXPECT_EQ(second.refs, 1);
        {
            COleDispatchDriver same(holder);
            EXPECT_EQ(second.refs, 2);
            // Assigning a holder that has the same pointer also leaves the count at 2.
            holder = same;
            EXPECT_EQ(second.refs, 2);
        }
        EXPECT_EQ(second.refs, 1);

        first.AddRef();  // a getter hands over a new reference
        // Attaching over a held pointer releases the old one, so second falls to 0 while first
        // keeps the single reference just handed over.
        holder.AttachDispatch(&first);
        EXPECT_EQ(second.refs, 0);
        EXPECT_EQ(first.refs, 1);

        // Detaching gives the reference to the caller without releasing it, so the count stays at
        // 1.
        LPDISPATCH detached = holder.DetachDispatch();
        EXPECT_EQ(detached, &first);
        EXPECT_EQ(holder.m_lpDispatch, nullptr);
        EXPECT_EQ(first.refs, 1);

        holder.AttachDispatch(detached);
        holder.ReleaseDispatch();
        EXPECT_EQ(first.refs, 0);
        EXPECT_EQ(holder.m_lpDispatch, nullptr);
        // A second release on an empty holder does nothing.
        holder.ReleaseDispatch();
        EXPECT_EQ(first.refs, 0);

        // Without auto-release the holder never releases the pointer.
        holder.AttachDispatch(&second, FALSE);
        holder.ReleaseDispatch();
        // With auto-release off, ReleaseDispatch only drops the pointer, and the count stays where
        // it was.
        EXPECT_EQ(second.refs, 0);

        first.AddRef();
        // The holder's destructor releases this last reference, which brings first to 0 at the
        // end.
        holder.AttachDispatch(&first);
    }
    EXPECT_EQ(first.refs, 0);  // released by the destructor
}

TEST_F(DispatchDriver, GetterResultsHandedToOneHolderLeaveOneReference) {
    FakeDispatch columns;
    FakeDispatch range;
    // columns starts at 1, and that reference belongs to resultToGive.
    range.resultToGive = dispatchVariant(&columns);  // the fake's own reference
    {
        Range source(&range);
        Range held;
        for (int i = 0; i < 3; ++i) {
            // The getter adds a reference, which the temporary Range takes over. The assignment
            // releases held's old reference and AddRefs into held, and the temporary's destructor
            // then gives its reference back. So the count stays at 2: one for resultToGive and one
            // for held.
            held = source.GetEntireColumn();  // through a temporary holder
            EXPECT_EQ(columns.refs, 2) << i;
        }
        for (int i = 0; i < 3; ++i) {
            // AttachDispatch takes the getter's reference directly and releases the previous one,
            // so the count also stays at 2.
            held.AttachDispatch(source.GetEntireColumn());
            EXPECT_EQ(columns.refs, 2) << i;
        }
        // All six getter calls are recorded, and the first is a property get that asks for a
        // result and passes no arguments.
        ASSERT_EQ(range.calls.size(), 6u);
        EXPECT_EQ(range.calls[0].member, 0xf6);
        EXPECT_EQ(range.calls[0].flags, DISPATCH_PROPERTYGET);
        EXPECT_TRUE(range.calls[0].resultAsked);
        EXPECT_TRUE(range.calls[0].arguments.empty());
    }
    // held's destructor drops columns back to resultToGive's one reference, and range's only
    // reference went away with source.
    EXPECT_EQ(columns.refs, 1);
    EXPECT_EQ(range.refs, 0);
}

TEST_F(DispatchDriver, ArgumentsGoInReverseOrderAndNarrowTextBecomesAFreedBstr) {
    FakeDispatch books;
    // FALSE turns auto-release off, so the driver never releases books.
    COleDispatchDriver driver(&books, FALSE);
    // VT_ERROR carrying DISP_E_PARAMNOTFOUND is the usual OLE marker for an omitted optional
    // argument.
    COleVariant omitted(DISP_E_PARAMNOTFOUND, VT_ERROR);
    // The VTS_ codes give the variadic arguments in order, and the casts in the call make each
    // value the type its code reads: a narrow string, a VARIANT pointer, an int for the bool, then
    // SHORT, LONG and double.
    static BYTE parms[] = VTS_BSTR VTS_VARIANT VTS_BOOL VTS_I2 VTS_I4 VTS_R8;
    driver.InvokeHelper(0x2aa, DISPATCH_METHOD, VT_EMPTY, NULL, parms, "C:\\Daten\\M\xC3\xA4rz.xlsx",
                        (const VARIANT*)&omitted, 5, (SHORT)3, (LONG)70000, 2.5);

    ASSERT_EQ(books.calls.size(), 1u);
    const RecordedCall& call = books.calls[0];
    EXPECT_EQ(call.member, 0x2aa);
    EXPECT_EQ(call.flags, DISPATCH_METHOD);
    EXPECT_FALSE(call.resultAsked);
    EXPECT_TRUE(call.named.empty());
    // DISPPARAMS holds the arguments last first, so index 0 is the final double 2.5 and index 5 is
    // the leading string.
    ASSERT_EQ(call.arguments.size(), 6u);
    EXPECT_EQ(call.arguments[0].vt, VT_R8);
    EXPECT_EQ(call.arguments[0].number, 2.5);
    EXPECT_EQ(call.arguments[1].vt, VT_I4);
    EXPECT_EQ(call.arguments[1].number, 70000);
    EXPECT_EQ(call.arguments[2].vt, VT_I2);
    EXPECT_EQ(call.arguments[2].number, 3);
    EXPECT_EQ(call.arguments[3].vt, VT_BOOL);
    // The bool argument 5 is sent as -1, which is VARIANT_TRUE.
    EXPECT_EQ(call.arguments[3].number, -1);
    EXPECT_EQ(call.arguments[4].vt, VT_ERROR);
    EXPECT_EQ(static_cast<SCODE>(call.arguments[4].number), DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(call.arguments[5].vt, VT_BSTR);
    // The UTF-8 path arrives unchanged after its round trip through a BSTR.
    EXPECT_EQ(call.arguments[5].text, "C:\\Daten\\M\xC3\xA4rz.xlsx");
    // The BSTR existed during the call only.
    EXPECT_EQ(call.liveBstrsDuringCall, bstrs_ + 1);
    EXPECT_EQ(books.refs, 1);  // no auto-release: the driver leaves the reference alone
}

TEST_F(DispatchDriver, BoolArgumentsBecomeMinusOneOrZero) {
    FakeDispatch application;
    COleDispatchDriver driver(&application, FALSE);
    static BYTE parms[] = VTS_BOOL;
    const struct {
        int given;
        double passed;
    } cases[] = {{1, -1}, {0, 0}, {-7, -1}, {TRUE, -1}, {FALSE, 0}};
    for (const auto& c : cases) {
        // The same driver and fake are reused, so calls.back() is always the call just made.
        driver.InvokeHelper(0x22e, DISPATCH_PROPERTYPUT, VT_EMPTY, NULL, parms, c.given);
        ASSERT_EQ(application.calls.back().arguments.size(), 1u);
        EXPECT_EQ(application.calls.back().arguments[0].vt, VT_BOOL) << c.given;
        EXPECT_EQ(application.calls.back().arguments[0].number, c.passed) << c.given;
    }
}

TEST_F(DispatchDriver, PutPassesItsValueAsTheNamedPropertyPutArgument) {
    FakeDispatch range;
    COleDispatchDriver driver(&range, FALSE);
    COleSafeArray block;
    // Counts {2, 3} make a 2 by 3 array of VARIANTs, indexed from 0 in each dimension.
    DWORD counts[2] = {2, 3};
    block.Create(VT_VARIANT, 2, counts);
    static BYTE parms[] = VTS_VARIANT;
    driver.InvokeHelper(0x6, DISPATCH_PROPERTYPUT, VT_EMPTY, NULL, parms, (LPVARIANT)block);

    const RecordedCall& call = range.calls.at(0);
    EXPECT_EQ(call.flags, DISPATCH_PROPERTYPUT);
    ASSERT_EQ(call.named.size(), 1u);
    // A property put passes its value as the named DISPID_PROPERTYPUT argument, as OLE requires.
    EXPECT_EQ(call.named[0], DISPID_PROPERTYPUT);
    ASSERT_EQ(call.arguments.size(), 1u);
    EXPECT_EQ(call.arguments[0].vt, VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(call.arguments[0].pointer, block.parray);  // passed unchanged, not copied

    // A get with two arguments names none.
    COleVariant first("A1"), last("IV65536");
    static BYTE two[] = VTS_VARIANT VTS_VARIANT;
    LPDISPATCH result = nullptr;
    FakeDispatch found;
    range.resultToGive = dispatchVariant(&found);
    driver.InvokeHelper(0xc5, DISPATCH_PROPERTYGET, VT_DISPATCH, (void*)&result, two, (const VARIANT*)&first,
                        (const VARIANT*)&last);
    const RecordedCall& get = range.calls.at(1);
    EXPECT_TRUE(get.named.empty());
    ASSERT_EQ(get.arguments.size(), 2u);
    // Reverse order again: index 0 holds the last argument given.
    EXPECT_EQ(get.arguments[0].text, "IV65536");
    EXPECT_EQ(get.arguments[1].text, "A1");
    EXPECT_EQ(get.arguments[1].bstr, first.bstrVal);  // the caller's VARIANT, unchanged
    EXPECT_EQ(result, &found);
    // found starts at 1 for resultToGive, and the result stored into result adds one, which the
    // test then releases.
    EXPECT_EQ(found.refs, 2);
    result->Release();
}

TEST_F(DispatchDriver, ResultsAreConvertedToTheTypeAsked) {
    FakeDispatch cell;
    COleDispatchDriver driver(&cell, FALSE);

    // Every get below returns the double 42.0, and each call converts it to the type that call
    // asks for.
    cell.resultToGive.vt = VT_R8;
    cell.resultToGive.dblVal = 42.0;
    LONG number = 0;
    driver.InvokeHelper(0x6, DISPATCH_PROPERTYGET, VT_I4, &number, NULL);
    EXPECT_EQ(number, 42);
    CString text;
    driver.InvokeHelper(0x6, DISPATCH_PROPERTYGET, VT_BSTR, &text, NULL);
    EXPECT_EQ(text, "42");
    BOOL flag = FALSE;
    driver.InvokeHelper(0x6, DISPATCH_PROPERTYGET, VT_BOOL, &flag, NULL);
    // The nonzero value becomes TRUE.
    EXPECT_EQ(flag, TRUE);

    VARIANT value;
    VariantInit(&value);
    // VT_VARIANT returns the result unconverted, and the caller must clear it.
    driver.InvokeHelper(0x6, DISPATCH_PROPERTYGET, VT_VARIANT, &value, NULL);
    EXPECT_EQ(value.vt, VT_R8);
    EXPECT_EQ(value.dblVal, 42.0);
    VariantClear(&value);

    // VT_EMPTY asks for nothing, so whatever the server would give is not used.
    cell.resultToGive.vt = VT_BSTR;
    cell.resultToGive.bstrVal = SysAllocString(u"ignored");
    driver.InvokeHelper(0x71, DISPATCH_METHOD, VT_EMPTY, NULL, NULL);
    EXPECT_FALSE(cell.calls.back().resultAsked);
    // This frees the BSTR the fake still owns, since it was never copied out.
    VariantClear(&cell.resultToGive);
}

TEST_F(DispatchDriver, UnconvertibleResultRaisesOleExceptionAndFreesTheResult) {
    FakeDispatch workbooks;
    COleDispatchDriver driver(&workbooks, FALSE);
    const struct {
        const char16_t* text;  // null: the server gives nothing
    } cases[] = {{nullptr}, {u"not an object"}};
    for (const auto& c : cases) {
        if (c.text) {
            workbooks.resultToGive.vt = VT_BSTR;
            workbooks.resultToGive.bstrVal = SysAllocString(c.text);
        }
        // A non-null marker value shows whether the output is left untouched when conversion
        // fails.
        LPDISPATCH result = reinterpret_cast<LPDISPATCH>(0x1);
        SCODE caught = S_OK;
        try {
            // Both an empty result and a string fail to convert to VT_DISPATCH, which raises
            // DISP_E_TYPEMISMATCH.
            driver.InvokeHelper(0x2aa, DISPATCH_METHOD, VT_DISPATCH, &result, NULL);
        } catch (COleException* e) {
            caught = e->m_sc;
            e->Delete();
        }
        EXPECT_EQ(caught, DISP_E_TYPEMISMATCH);
        EXPECT_EQ(result, reinterpret_cast<LPDISPATCH>(0x1));  // nothing stored
        // Clearing each round means the next case starts from VT_EMPTY or from a fresh string.
        VariantClear(&workbooks.resultToGive);
    }
}

TEST_F(DispatchDriver, ServerExceptionRaisesDispatchExceptionWithWhatTheServerFilledIn) {
    FakeDispatch workbooks;
    COleDispatchDriver driver(&workbooks, FALSE);
    // DISP_E_EXCEPTION makes the fake fill EXCEPINFO from the fields below.
    workbooks.answer = DISP_E_EXCEPTION;
    workbooks.exceptionScode = static_cast<SCODE>(0x800A03EC);
    workbooks.exceptionCode = 0;
    workbooks.exceptionSource = u"Microsoft Excel";
    workbooks.exceptionDescription = u"'nowhere.xlsx' could not be found. \u00C4";
    workbooks.exceptionHelpFile = u"XLMAIN8.HLP";
    workbooks.exceptionHelpContext = 1004;
    static BYTE parms[] = VTS_BSTR;
    LPDISPATCH result = nullptr;
    // This is set only if the failure comes as a COleException, so the check below fails in that
    // case.
    bool caughtOle = false;
    try {
        driver.InvokeHelper(0x2aa, DISPATCH_METHOD, VT_DISPATCH, &result, parms, "nowhere.xlsx");
    } catch (COleException* e) {
        caughtOle = true;
        e->Delete();
    } catch (COleDispatchException* e) {
        EXPECT_EQ(e->m_scError, static_cast<SCODE>(0x800A03EC));
        EXPECT_EQ(e->m_wCode, 0);
        // The server's UTF-16 texts are converted to UTF-8, so Ä becomes C3 84.
        EXPECT_EQ(e->m_strDescription, "'nowhere.xlsx' could not be found. \xC3\x84");
        EXPECT_EQ(e->m_strSource, "Microsoft Excel");
        EXPECT_EQ(e->m_strHelpFile, "XLMAIN8.HLP");
        EXPECT_EQ(e->m_dwHelpContext, 1004u);
        e->Delete();
    }
    EXPECT_FALSE(caughtOle);
    // result keeps its null value because the call threw.
    EXPECT_EQ(result, nullptr);

    // A 16-bit code with no SCODE, and no texts at all.
    workbooks.exceptionScode = 0;
    workbooks.exceptionCode = 1004;
    workbooks.exceptionSource.clear();
    workbooks.exceptionDescription.clear();
    workbooks.exceptionHelpFile.clear();
    try {
        driver.InvokeHelper(0x2aa, DISPATCH_METHOD, VT_EMPTY, NULL, parms, "x.xlsx");
        ADD_FAILURE() << "no exception";
    } catch (COleDispatchException* e) {
        EXPECT_EQ(e->m_scError, 0);
        EXPECT_EQ(e->m_wCode, 1004);
        // Texts the server left out become empty strings.
        EXPECT_TRUE(e->m_strDescription.IsEmpty());
        e->Delete();
    }
}

TEST_F(DispatchDriver, EveryOtherFailureRaisesOleExceptionWithItsStatus) {
    FakeDispatch sheets;
    COleDispatchDriver driver(&sheets, FALSE);
    // Every other failing status must come as a COleException with that same SCODE. A dispatch
    // exception leaves caught at S_OK, so the check fails.
    for (HRESULT status : {DISP_E_MEMBERNOTFOUND, DISP_E_BADINDEX, DISP_E_PARAMNOTFOUND, E_OUTOFMEMORY,
                           DISP_E_TYPEMISMATCH, DISP_E_BADPARAMCOUNT}) {
        sheets.answer = status;
        SCODE caught = S_OK;
        try {
            COleVariant index((SHORT)1);
            static BYTE parms[] = VTS_VARIANT;
            LPDISPATCH result;
            driver.InvokeHelper(0xaa, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, parms, (const VARIANT*)&index);
        } catch (COleDispatchException* e) {
            e->Delete();
        } catch (COleException* e) {
            caught = e->m_sc;
            e->Delete();
        }
        EXPECT_EQ(caught, status);
    }
}

TEST_F(DispatchDriver, CallWithoutAnObjectRaisesOleException) {
    // No object is attached.
    COleDispatchDriver empty;
    SCODE caught = S_OK;
    try {
        empty.InvokeHelper(0x12e, DISPATCH_METHOD, VT_EMPTY, NULL, NULL);
    } catch (COleException* e) {
        caught = e->m_sc;
        e->Delete();
    }
    // Invoking without an object raises E_UNEXPECTED.
    EXPECT_EQ(caught, E_UNEXPECTED);
}

namespace {
// A CLSID used only to register and look up the fake server in these tests.
constexpr CLSID clsidFakeApplication = {0x0BADCAFE, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
}

TEST_F(DispatchDriver, CreateDispatchHoldsANewObjectOfTheRegisteredServer) {
    FakeDispatch application;
    // refs starts at 0, so the AddRef in the factory gives the one reference the holder takes.
    application.refs = 0;
    int created = 0;
    ole::ServerRegistration registration("Fake.Application", clsidFakeApplication, [&] {
        ++created;
        application.AddRef();
        return static_cast<IUnknown*>(&application);
    });
    FakeDispatch previous;
    {
        COleDispatchDriver holder(&previous);
        COleException error;
        // CreateDispatch releases the object held before, so previous falls to 0, and holds the
        // new object with its single reference.
        EXPECT_TRUE(holder.CreateDispatch("Fake.Application", &error));
        EXPECT_EQ(created, 1);
        EXPECT_EQ(holder.m_lpDispatch, &application);
        EXPECT_EQ(application.refs, 1);
        EXPECT_EQ(previous.refs, 0);
    }
    // The holder's destructor released the created object.
    EXPECT_EQ(application.refs, 0);
}

TEST_F(DispatchDriver, CreateDispatchOfAnUnregisteredServerGivesFalse) {
    COleDispatchDriver holder;
    COleException error;
    EXPECT_FALSE(holder.CreateDispatch("Fake.Application", &error));
    // An unknown ProgID gives CO_E_CLASSSTRING, and an unknown CLSID gives REGDB_E_CLASSNOTREG.
    // The holder stays empty, and with no error object given, only FALSE is returned.
    EXPECT_EQ(error.m_sc, CO_E_CLASSSTRING);
    EXPECT_EQ(holder.m_lpDispatch, nullptr);
    EXPECT_FALSE(holder.CreateDispatch("Fake.Application"));
    EXPECT_FALSE(holder.CreateDispatch(clsidFakeApplication, &error));
    EXPECT_EQ(error.m_sc, REGDB_E_CLASSNOTREG);
}
