#include "platform/data/VirtualTable.h"

#include "platform/data/DataError.h"
#include "platform/rtl/Strings.h"

namespace data {

VirtualTable::VirtualTable() = default;
VirtualTable::~VirtualTable() = default;

void VirtualTable::AddFieldDef(const std::string& name, FieldType type, int size, bool required) {
    if (HasFieldDef(name)) throw EDatasetError("Duplicate field name '" + name + "'");
    bool reopen = Active();
    if (reopen) Close(); // the rows are kept and gain an empty column
    defs_.push_back(ColumnInfo{name, type, size, required});
    if (reopen) Open();
}

std::vector<int> VirtualTable::IndexColumns() const {
    std::vector<int> cols;
    size_t start = 0;
    while (start <= indexFieldNames_.size()) {
        size_t end = indexFieldNames_.find(';', start);
        if (end == std::string::npos) end = indexFieldNames_.size();
        std::string name = rtl::Trim(std::string_view(indexFieldNames_).substr(start, end - start));
        if (!name.empty()) {
            int found = -1;
            for (size_t i = 0; i < defs_.size(); ++i)
                if (rtl::SameText(defs_[i].name, name)) found = static_cast<int>(i);
            if (found < 0) throw EDatasetError("Field '" + name + "' not found");
            cols.push_back(found);
        }
        start = end + 1;
    }
    return cols;
}

bool VirtualTable::HasFieldDef(std::string_view name) const {
    for (const auto& d : defs_)
        if (rtl::SameText(d.name, name)) return true;
    return false;
}

void VirtualTable::ClearFieldDefs() {
    if (Active()) throw EDatasetError("Cannot change the fields of an open table");
    defs_.clear();
    keptRows_.clear();
}

void VirtualTable::SetIndexFieldNames(std::string names) {
    indexFieldNames_ = std::move(names);
    SetSortColumns(IndexColumns());
}

void VirtualTable::Clear() {
    keptRows_.clear();
    if (!Active()) return;
    ReplaceRows({});
    First();
}

void VirtualTable::InternalClose() {
    keptRows_ = AllRows();
}

void VirtualTable::InternalOpen(ResultSet& result) {
    SetSortColumns(IndexColumns());
    result.columns = defs_;
    result.rows = std::move(keptRows_);
    keptRows_.clear();
    for (auto& row : result.rows)
        row.resize(defs_.size());
}

} // namespace data
