#pragma once
// The field layout of a BE/DA reader, written once. A reader's result columns are one list, an
// X-macro with one entry per column: X(kind, column), or X(kind, column, default) when the
// reader also copies its rows into a plain record (the default is the record's value in a row
// that sets nothing, as records filled from memory start). Everything else is made from it (the
// lines of the list end in backslashes):
//
//   #define RIGHE_ESEMPIO_COLUMNS(X)
//       X(I, n_id)
//       X(S, c_articolo, "*")
//       X(W, fg_inclus_esclus, 1)
//       X(D, dt_fine_validita)
//
//   // One row of the example query (a cache filled from memory takes the same records).
//   struct ExampleRecord {
//       KL_RECORD_VALUES(RIGHE_ESEMPIO_COLUMNS)
//   };
//
//   class TEsempioBE : public TObjectW9MT {
//   public:
//       using TObjectW9MT::TObjectW9MT;
//       KL_FIELD_LAYOUT(RIGHE_ESEMPIO_COLUMNS)
//       KL_RECORD_READER(ExampleRecord, RIGHE_ESEMPIO_COLUMNS)
//   };
//
// - KL_FIELD_LAYOUT declares one public typed field per column, named as the column and null
//   until created, and CreaFields(data::Dataset*), which creates them on the (closed) dataset;
//   each field then reads the column of its name at every Open. A list with descriptions (DS)
//   takes KL_FIELD_LAYOUT_DEALER instead, whose CreaFields(data::Dataset*, bool dealer) is told
//   whether the database is a dealer's (KL_FIELD_LAYOUT refuses such a list at compile time).
// - KL_RECORD_VALUES declares one plain value per column, with its default.
// - KL_RECORD_READER declares Record(): the current row as that record, read through the fields
//   as Field::AsString / AsInteger / AsFloat give it (a null is "" or 0), a null date or SN text
//   as none. It is inline and reads each field once: as cheap as a copy written by hand.
// - KL_RECORD_COPY, in a record, declares ReadFrom(fields): the current row read the same way
//   from any object whose fields hold the list (a reader whose list holds the record's), and
//   ReadByName(dataset): the columns of the list that a dataset has, read by name, the others
//   left as they are (not for S9 lists).
// The macros go in a public section of the class or struct.
//
// Kinds: field                     record value                    a null reads as
//   S    data::StringField         std::string                     ""
//   SN   data::StringField         std::optional<std::string>      none
//   I    data::IntegerField        int32_t                         0
//   W    data::WordField           int32_t (16-bit unsigned)       0
//   SI   data::SmallintField       int32_t (16-bit signed)         0
//   F    data::FloatField          double                          0
//   D    data::DateTimeField       std::optional<rtl::TDateTime>   none
//   M    data::MemoField           std::string                     ""
//   DS   fieldlayout::Description  std::string                     ""
//        a description: a text field, or a wide-text field of size 40 in a dealer database; the
//        member is read as column(), "" also before the fields exist or without a current row.
//   S9   std::array<data::StringField*, 9>   std::array<std::string, 9>   "" each
//        nine numbered texts, written X(S9, member, column_prefix[, default of each]): the
//        columns column_prefix1 .. column_prefix9 (X(S9, c_valori, c_valore_) reads c_valore_1..).
//
// The article-data readers (core/TDMDBLeggiDatiArticoli.h) take their fields from the lists of
// core/KLColonneDatiArticolo.h, and the article views' data (catalogue/TKLDatiArticolo.h) their
// records.
#include "core/KLCreaCampi.h"
#include "platform/data/Dataset.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateTime.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fieldlayout {

// A description column: the text field, or in a dealer database the wide-text field.
class Description {
public:
    void Create(data::Dataset* ds, const char* column, bool dealer);
    // The current row's description; "" before Create, on a closed or empty dataset and on null.
    std::string operator()() const;

private:
    data::StringField* text_ = nullptr;
    data::WideStringField* wide_ = nullptr;
};

inline void Create(data::Dataset* ds, data::StringField*& field, const char* column) {
    field = KLCreaStringField(ds, column);
}
inline void Create(data::Dataset* ds, data::IntegerField*& field, const char* column) {
    field = KLCreaIntegerField(ds, column);
}
inline void Create(data::Dataset* ds, data::WordField*& field, const char* column) {
    field = KLCreaWordField(ds, column);
}
inline void Create(data::Dataset* ds, data::SmallintField*& field, const char* column) {
    field = KLCreaSmallintField(ds, column);
}
inline void Create(data::Dataset* ds, data::FloatField*& field, const char* column) {
    field = KLCreaFloatField(ds, column);
}
inline void Create(data::Dataset* ds, data::DateTimeField*& field, const char* column) {
    field = KLCreaDateTimeField(ds, column);
}
inline void Create(data::Dataset* ds, data::MemoField*& field, const char* column) {
    field = ds->CreateField<data::MemoField>(column);
}
// The numbered fields prefix1 .. prefixN.
template <std::size_t N>
void Create(data::Dataset* ds, std::array<data::StringField*, N>& fields, const char* prefix) {
    for (std::size_t i = 0; i < N; ++i)
        fields[i] = KLCreaStringField(ds, prefix + std::to_string(i + 1));
}

inline void Read(const data::Field* field, std::string& value) {
    value = field->AsString();
}
inline void Read(const data::Field* field, int32_t& value) {
    value = field->AsInteger();
}
inline void Read(const data::Field* field, double& value) {
    value = field->AsFloat();
}
inline void Read(const data::Field* field, std::optional<std::string>& value) {
    if (field->IsNull())
        value.reset();
    else
        value = field->AsString();
}
inline void Read(const data::Field* field, std::optional<rtl::TDateTime>& value) {
    if (field->IsNull())
        value.reset();
    else
        value = field->AsDateTime();
}
inline void Read(const Description& field, std::string& value) {
    value = field();
}
template <std::size_t N>
void Read(const std::array<data::StringField*, N>& fields, std::array<std::string, N>& values) {
    for (std::size_t i = 0; i < N; ++i)
        values[i] = fields[i]->AsString();
}

// N texts equal to `each`.
template <std::size_t N> std::array<std::string, N> Filled(const char* each = "") {
    std::array<std::string, N> texts;
    texts.fill(each);
    return texts;
}

} // namespace fieldlayout

// ---- the members
#define KL_FIELD_MEMBER(kind, n, ...) KL_FIELD_MEMBER_##kind(n)
#define KL_FIELD_MEMBER_S(n) data::StringField* n = nullptr;
#define KL_FIELD_MEMBER_SN(n) data::StringField* n = nullptr;
#define KL_FIELD_MEMBER_I(n) data::IntegerField* n = nullptr;
#define KL_FIELD_MEMBER_W(n) data::WordField* n = nullptr;
#define KL_FIELD_MEMBER_SI(n) data::SmallintField* n = nullptr;
#define KL_FIELD_MEMBER_F(n) data::FloatField* n = nullptr;
#define KL_FIELD_MEMBER_D(n) data::DateTimeField* n = nullptr;
#define KL_FIELD_MEMBER_M(n) data::MemoField* n = nullptr;
#define KL_FIELD_MEMBER_DS(n) ::fieldlayout::Description n;
#define KL_FIELD_MEMBER_S9(n) std::array<data::StringField*, 9> n{};

// ---- their creation on fieldLayoutDataset (descriptions also read fieldLayoutDealer)
#define KL_FIELD_CREATE(kind, n, ...) KL_FIELD_CREATE_##kind(n, __VA_ARGS__)
#define KL_FIELD_CREATE_ONE(n) ::fieldlayout::Create(fieldLayoutDataset, n, #n);
#define KL_FIELD_CREATE_S(n, ...) KL_FIELD_CREATE_ONE(n)
#define KL_FIELD_CREATE_SN(n, ...) KL_FIELD_CREATE_ONE(n)
#define KL_FIELD_CREATE_I(n, ...) KL_FIELD_CREATE_ONE(n)
#define KL_FIELD_CREATE_W(n, ...) KL_FIELD_CREATE_ONE(n)
#define KL_FIELD_CREATE_SI(n, ...) KL_FIELD_CREATE_ONE(n)
#define KL_FIELD_CREATE_F(n, ...) KL_FIELD_CREATE_ONE(n)
#define KL_FIELD_CREATE_D(n, ...) KL_FIELD_CREATE_ONE(n)
#define KL_FIELD_CREATE_M(n, ...) KL_FIELD_CREATE_ONE(n)
#define KL_FIELD_CREATE_DS(n, ...) n.Create(fieldLayoutDataset, #n, fieldLayoutDealer);
#define KL_FIELD_CREATE_S9(n, prefix, ...) ::fieldlayout::Create(fieldLayoutDataset, n, #prefix);

// ---- the record's values
#define KL_RECORD_VALUE(kind, n, ...) KL_RECORD_VALUE_##kind(n, __VA_ARGS__)
#define KL_RECORD_VALUE_S(n, ...) std::string n{__VA_ARGS__};
#define KL_RECORD_VALUE_SN(n, ...) std::optional<std::string> n{__VA_ARGS__};
#define KL_RECORD_VALUE_I(n, ...) int32_t n{__VA_ARGS__};
#define KL_RECORD_VALUE_W(n, ...) int32_t n{__VA_ARGS__};
#define KL_RECORD_VALUE_SI(n, ...) int32_t n{__VA_ARGS__};
#define KL_RECORD_VALUE_F(n, ...) double n{__VA_ARGS__};
#define KL_RECORD_VALUE_D(n, ...) std::optional<rtl::TDateTime> n{__VA_ARGS__};
#define KL_RECORD_VALUE_M(n, ...) std::string n{__VA_ARGS__};
#define KL_RECORD_VALUE_DS(n, ...) std::string n{__VA_ARGS__};
#define KL_RECORD_VALUE_S9(n, prefix, ...)                                                                   \
    std::array<std::string, 9> n = ::fieldlayout::Filled<9>(__VA_ARGS__);

// ---- the read of the current row into the record fieldLayoutRecord
#define KL_RECORD_READ(kind, n, ...) ::fieldlayout::Read(n, fieldLayoutRecord.n);

// ---- the read of the current row of fieldLayoutFields, or by name of fieldLayoutDataset
#define KL_RECORD_READ_FROM(kind, n, ...) ::fieldlayout::Read(fieldLayoutFields.n, n);
#define KL_RECORD_READ_BY_NAME(kind, n, ...)                                                                 \
    if (const data::Field* fieldLayoutField = fieldLayoutDataset.FindField(#n))                              \
        ::fieldlayout::Read(fieldLayoutField, n);

// ---- what a class or struct declares
#define KL_FIELD_LAYOUT(LIST)                                                                                \
    LIST(KL_FIELD_MEMBER)                                                                                    \
    void CreaFields(data::Dataset* fieldLayoutDataset) {                                                     \
        LIST(KL_FIELD_CREATE)                                                                                \
    }
#define KL_FIELD_LAYOUT_DEALER(LIST)                                                                         \
    LIST(KL_FIELD_MEMBER)                                                                                    \
    void CreaFields(data::Dataset* fieldLayoutDataset, [[maybe_unused]] bool fieldLayoutDealer) {            \
        LIST(KL_FIELD_CREATE)                                                                                \
    }
#define KL_RECORD_VALUES(LIST) LIST(KL_RECORD_VALUE)
#define KL_RECORD_READER(Struct, LIST)                                                                       \
    Struct Record() const {                                                                                  \
        Struct fieldLayoutRecord;                                                                            \
        LIST(KL_RECORD_READ)                                                                                 \
        return fieldLayoutRecord;                                                                            \
    }
#define KL_RECORD_COPY(LIST)                                                                                 \
    template <class Fields> void ReadFrom(const Fields& fieldLayoutFields) {                                 \
        LIST(KL_RECORD_READ_FROM)                                                                            \
    }                                                                                                        \
    void ReadByName(const data::Dataset& fieldLayoutDataset) {                                               \
        LIST(KL_RECORD_READ_BY_NAME)                                                                         \
    }
