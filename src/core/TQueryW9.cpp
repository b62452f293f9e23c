#include "core/TQueryW9.h"

#include "core/KLDefaultDataset.h"

TQueryW9::TQueryW9() {
    ApplyDatasetDefaults(*this);
    InModificaDaDatiAziendali = false;
    SnapshotActive = false;
}

void TQueryW9::Loaded() {
    ApplyLoadedDatasetDefaults(*this);
}

std::unique_ptr<TQueryW9> NewQuery(data::Connection* connection, std::string_view sql) {
    auto query = std::make_unique<TQueryW9>();
    query->SetConnection(connection);
    query->SQL.SetText(std::string(sql));
    return query;
}

std::string FieldText(const TQueryW9& query, const char* field) {
    return query.FieldByName(field)->AsString();
}
int32_t FieldInteger(const TQueryW9& query, const char* field) {
    return query.FieldByName(field)->AsInteger();
}
double FieldNumber(const TQueryW9& query, const char* field) {
    return query.FieldByName(field)->AsFloat();
}

std::string SpeltAsInCatalogue(data::Connection* connection, std::string_view sql, const char* column,
                               const std::string& code) {
    const auto q = NewQuery(connection, sql);
    q->ParamByName(column)->SetAsAnsiString(code);
    q->Open();
    const std::string spelt = q->Eof() ? code : FieldText(*q, column);
    q->Close();
    return spelt;
}

const data::Field& RecordFields::operator()(const char* field) {
    if (asked_ < slots_.size() && slots_[asked_].name == field) return *slots_[asked_++].field;
    const data::Field* f = query_.FieldByName(field);
    if (asked_ < slots_.size())
        slots_[asked_] = Slot{field, f};
    else
        slots_.push_back(Slot{field, f});
    ++asked_;
    return *f;
}
