// Calls members through IDispatch::Invoke as an automation client does, and
// owns the VARIANTs, arrays and results involved.
#pragma once

#include <ole2.h>

#include <string>
#include <utility>
#include <vector>

namespace excel_tests {

inline constexpr WORD kGet = DISPATCH_PROPERTYGET;
inline constexpr WORD kPut = DISPATCH_PROPERTYPUT;
inline constexpr WORD kMethod = DISPATCH_METHOD;

// A VARIANT that clears itself.
class Var {
public:
    Var() { VariantInit(&v_); }
    Var(const Var& other) : Var() { VariantCopy(&v_, &other.v_); }
    Var& operator=(const Var& other) {
        if (this != &other) {
            VariantClear(&v_);
            VariantCopy(&v_, &other.v_);
        }
        return *this;
    }
    ~Var() { VariantClear(&v_); }
    VARIANT* operator&() { return &v_; }
    VARIANT& get() { return v_; }
    const VARIANT& get() const { return v_; }
    // Gives up the VARIANT's content to the caller.
    VARIANT release() {
        VARIANT out = v_;
        VariantInit(&v_);
        return out;
    }

private:
    VARIANT v_;
};

Var text(const std::string& utf8);
Var number(double value);
Var i2(SHORT value);
Var i4(LONG value);
Var boolean(bool value);
Var error(SCODE scode);
Var omitted();
// A rows x columns VT_VARIANT array with the given lower bounds; elements
// are given rows first.
Var variantArray(LONG rows, LONG columns, const std::vector<Var>& elements, LONG rowLower = 0,
                 LONG columnLower = 0);
Var doubleArray(LONG rows, LONG columns, const std::vector<double>& elements, LONG rowLower = 0,
                LONG columnLower = 0);

struct Outcome {
    HRESULT status = E_FAIL;
    Var result;
    UINT argumentError = ~0u;
    SCODE scode = 0;
    WORD code = 0;
    std::string source;
    std::string description;
};

// Invokes with the arguments in call order; a put's value goes last.
Outcome call(IDispatch* object, DISPID dispid, WORD kind, std::vector<Var> arguments = {});

// A getter that must give an object: the object, carrying one reference.
IDispatch* object(IDispatch* from, DISPID dispid, std::vector<Var> arguments = {},
                  WORD kind = DISPATCH_PROPERTYGET);

std::u16string widen(const std::string& utf8);
// The text of a VT_BSTR.
std::string textOf(const VARIANT& value);

// Releases on destruction.
class Ref {
public:
    explicit Ref(IDispatch* object = nullptr) : p_(object) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    ~Ref() { reset(); }
    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    IDispatch* get() const { return p_; }
    IDispatch* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    IDispatch* p_;
};

}  // namespace excel_tests
