#include "core/FieldLayout.h"

namespace fieldlayout {

void Description::Create(data::Dataset* ds, const char* column, bool dealer) {
    if (dealer) {
        wide_ = ds->CreateField<data::WideStringField>(column);
        wide_->SetSize(40);
    } else {
        text_ = ds->CreateField<data::StringField>(column);
    }
}

std::string Description::operator()() const {
    const data::Field* field = text_ ? static_cast<const data::Field*>(text_) : wide_;
    if (!field) return {};
    const data::Dataset* ds = field->DataSet();
    // A closed or empty dataset has no current row: the description is empty.
    if (!ds || !ds->Active() || ds->IsEmpty()) return {};
    return field->AsString();
}

} // namespace fieldlayout
