#pragma once
// Nullable values read from dataset fields, copied by value. LeggiDaCampo works with any
// field type offering IsNull(), AsInteger(), AsString() and AsDateTime() (the dataset model's
// data::Field), given by reference or by pointer. A NULL field gives the null reading
// (0, empty text, 0.0) with IsNull true. A record starts as Azzera leaves it.
#include <cstdint>
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

namespace kl_record_detail {
template <class TField> const TField& Campo(const TField* PCampo) {
    if (!PCampo) throw rtl::Exception("LeggiDaCampo: no field");
    return *PCampo;
}
} // namespace kl_record_detail

struct TKLIntegerRecord {
    int32_t Value = 0;
    bool IsNull = true;

    void Azzera() {
        Value = 0;
        IsNull = true;
    }
    template <class TField> void LeggiDaCampo(const TField& PCampo) {
        IsNull = PCampo.IsNull();
        Value = IsNull ? 0 : PCampo.AsInteger();
    }
    template <class TField> void LeggiDaCampo(TField* PCampo) {
        LeggiDaCampo(kl_record_detail::Campo(PCampo));
    }
};

// The text is kept whole (UTF-8): no narrowing to a code page.
struct TKLStringRecord {
    std::string Value;
    bool IsNull = true;

    void Azzera() {
        Value.clear();
        IsNull = true;
    }
    template <class TField> void LeggiDaCampo(const TField& PCampo) {
        IsNull = PCampo.IsNull();
        Value = IsNull ? std::string() : PCampo.AsString();
    }
    template <class TField> void LeggiDaCampo(TField* PCampo) {
        LeggiDaCampo(kl_record_detail::Campo(PCampo));
    }
};

struct TKLDateTimeRecord {
    rtl::TDateTime Value = 0.0;
    bool IsNull = true;

    void Azzera() {
        Value = 0.0;
        IsNull = true;
    }
    template <class TField> void LeggiDaCampo(const TField& PCampo) {
        IsNull = PCampo.IsNull();
        Value = IsNull ? 0.0 : PCampo.AsDateTime();
    }
    template <class TField> void LeggiDaCampo(TField* PCampo) {
        LeggiDaCampo(kl_record_detail::Campo(PCampo));
    }
};
