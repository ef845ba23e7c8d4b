/*
 * Implements the fake's Invoke. It records the member, the flags, whether a result was asked for,
 * the live BSTR count, and each argument's type and value. Then it answers with the preset status,
 * filling EXCEPINFO for DISP_E_EXCEPTION and copying resultToGive when the status succeeds and a
 * result was asked for.
 */
#include "fake_dispatch.h"

#include "ole/testing.h"

HRESULT STDMETHODCALLTYPE FakeDispatch::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                               VARIANT* result, EXCEPINFO* exception, UINT*) {
    // The BSTR count is taken on entry, so tests can see which temporary BSTRs existed during the
    // call.
    RecordedCall call{member, flags, {}, {}, result != nullptr, ole_testing::liveBstrCount()};
    // Arguments are recorded in the order DISPPARAMS holds them, which is the reverse of the order
    // the caller wrote them.
    for (UINT i = 0; i < params->cArgs; ++i) {
        const VARIANT& v = params->rgvarg[i];
        RecordedArgument a{v.vt, 0, {}, nullptr, nullptr};
        switch (v.vt) {
            case VT_I2: a.number = v.iVal; break;
            case VT_I4: a.number = v.lVal; break;
            case VT_R8: a.number = v.dblVal; break;
            // VARIANT_TRUE is recorded as -1, the value the bool tests expect.
            case VT_BOOL: a.number = v.boolVal; break;
            case VT_ERROR: a.number = v.scode; break;
            case VT_BSTR:
                a.text = ole::narrowBstr(v.bstrVal);
                a.bstr = v.bstrVal;
                break;
            case VT_DISPATCH: a.pointer = v.pdispVal; break;
            default:
                // Arrays keep their SAFEARRAY pointer, so tests can check that the block was
                // passed without a copy.
                if (v.vt & VT_ARRAY) a.pointer = v.parray;
                break;
        }
        call.arguments.push_back(a);
    }
    for (UINT i = 0; i < params->cNamedArgs; ++i) call.named.push_back(params->rgdispidNamedArgs[i]);
    calls.push_back(call);

    if (answer == DISP_E_EXCEPTION) {
        // Empty strings give null BSTRs, so the driver sees those texts as absent.
        auto text = [](const std::u16string& t) { return t.empty() ? nullptr : SysAllocString(t.c_str()); };
        exception->wCode = exceptionCode;
        exception->scode = exceptionScode;
        exception->bstrSource = text(exceptionSource);
        exception->bstrDescription = text(exceptionDescription);
        exception->bstrHelpFile = text(exceptionHelpFile);
        exception->dwHelpContext = exceptionHelpContext;
    }
    // VariantCopy leaves resultToGive intact, so repeated calls each return the same value, each
    // with an AddRef of its own when it holds an interface.
    if (SUCCEEDED(answer) && result) VariantCopy(result, &resultToGive);
    return answer;
}
