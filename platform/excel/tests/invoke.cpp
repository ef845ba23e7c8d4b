/*
 * Builds VARIANT arguments for IDispatch calls and makes those calls. The constructors wrap text,
 * numbers, booleans, errors and two-dimensional safe arrays in Var. call packs the arguments into
 * DISPPARAMS and gathers the status, result and exception details into an Outcome. object builds
 * on call to fetch a dispatch pointer and reports any failure through gtest.
 */
#include "invoke.h"

#include <gtest/gtest.h>

#include "ole/text.h"

namespace excel_tests {

Var text(const std::string& utf8) {
    Var v;
    v.get().vt = VT_BSTR;
    v.get().bstrVal = ole::allocBstrFromNarrow(utf8.c_str());
    return v;
}

Var number(double value) {
    Var v;
    v.get().vt = VT_R8;
    v.get().dblVal = value;
    return v;
}

Var i2(SHORT value) {
    Var v;
    v.get().vt = VT_I2;
    v.get().iVal = value;
    return v;
}

Var i4(LONG value) {
    Var v;
    v.get().vt = VT_I4;
    v.get().lVal = value;
    return v;
}

Var boolean(bool value) {
    Var v;
    v.get().vt = VT_BOOL;
    v.get().boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

Var error(SCODE scode) {
    Var v;
    v.get().vt = VT_ERROR;
    v.get().scode = scode;
    return v;
}

// A VT_ERROR holding DISP_E_PARAMNOTFOUND marks an optional argument as left out.
Var omitted() { return error(DISP_E_PARAMNOTFOUND); }

namespace {

template <typename Element, typename Store>
Var makeArray(VARTYPE type, LONG rows, LONG columns, const std::vector<Element>& elements, LONG rowLower,
              LONG columnLower, Store store) {
    // Each bound is an element count plus a lower bound, and elements are read row by row. Element
    // r * columns + c goes to index (rowLower + r, columnLower + c), so in a 2 by 3 array with
    // lower bounds of 1, element 4 lands at (2, 2).
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(rows), rowLower}, {static_cast<ULONG>(columns), columnLower}};
    SAFEARRAY* array = SafeArrayCreate(type, 2, bounds);
    EXPECT_NE(array, nullptr);
    for (LONG r = 0; r < rows; ++r)
        for (LONG c = 0; c < columns; ++c) {
            LONG indexes[2] = {rowLower + r, columnLower + c};
            // at throws std::out_of_range when fewer than rows * columns elements are supplied.
            store(array, indexes, elements.at(static_cast<std::size_t>(r * columns + c)));
        }
    Var v;
    v.get().vt = VT_ARRAY | type;
    v.get().parray = array;
    return v;
}

}  // namespace

Var variantArray(LONG rows, LONG columns, const std::vector<Var>& elements, LONG rowLower, LONG columnLower) {
    return makeArray(VT_VARIANT, rows, columns, elements, rowLower, columnLower,
                     [](SAFEARRAY* a, LONG* i, const Var& e) {
                         // SafeArrayPutElement copies the VARIANT into the array; the const_cast
                         // only satisfies its non-const parameter.
                         SafeArrayPutElement(a, i, const_cast<VARIANT*>(&e.get()));
                     });
}

Var doubleArray(LONG rows, LONG columns, const std::vector<double>& elements, LONG rowLower, LONG columnLower) {
    return makeArray(VT_R8, rows, columns, elements, rowLower, columnLower, [](SAFEARRAY* a, LONG* i, double e) {
        SafeArrayPutElement(a, i, &e);
    });
}

Outcome call(IDispatch* object, DISPID dispid, WORD kind, std::vector<Var> arguments) {
    std::vector<VARIANT> reversed;
    // Invoke expects arguments last to first, so the list is reversed. The VARIANTs are shallow
    // copies whose contents stay owned by arguments, which lives until call returns.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) reversed.push_back(it->get());
    DISPID putId = DISPID_PROPERTYPUT;
    // A property put must name its value argument DISPID_PROPERTYPUT, and no name is passed when
    // there are no arguments.
    bool named = kind == DISPATCH_PROPERTYPUT && !reversed.empty();
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), named ? &putId : nullptr,
                      static_cast<UINT>(reversed.size()), named ? 1u : 0u};
    Outcome outcome;
    EXCEPINFO info{};
    outcome.status = object->Invoke(dispid, IID_NULL, 0, kind, &params, &outcome.result, &info,
                                    &outcome.argumentError);
    // Exception details are read only for DISP_E_EXCEPTION. The three strings are freed in every
    // case, and SysFreeString accepts the null that info starts with.
    if (outcome.status == DISP_E_EXCEPTION) {
        outcome.scode = info.scode;
        outcome.code = info.wCode;
        outcome.source = ole::narrowBstr(info.bstrSource);
        outcome.description = ole::narrowBstr(info.bstrDescription);
    }
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    return outcome;
}

IDispatch* object(IDispatch* from, DISPID dispid, std::vector<Var> arguments, WORD kind) {
    Outcome outcome = call(from, dispid, kind, std::move(arguments));
    EXPECT_EQ(outcome.status, S_OK) << outcome.description;
    // A failed call or a non-object result gives nullptr; otherwise release passes the result's
    // reference to the caller.
    if (outcome.status != S_OK || outcome.result.get().vt != VT_DISPATCH) return nullptr;
    return outcome.result.release().pdispVal;
}

std::u16string widen(const std::string& utf8) { return ole::widen(utf8); }

std::string textOf(const VARIANT& value) { return value.vt == VT_BSTR ? ole::narrowBstr(value.bstrVal) : ""; }

}  // namespace excel_tests
