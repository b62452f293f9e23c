#pragma once
// A table in memory: fields defined by the program (or copied from another
// dataset), rows appended, edited and deleted, optionally kept sorted.
#include "platform/data/Dataset.h"

#include <string>

namespace data {

class VirtualTable : public Dataset {
public:
    VirtualTable();
    ~VirtualTable() override;

    // Adds a column definition; on an open table the rows are kept and the new
    // column is empty. Its field exists while the table is open.
    void AddFieldDef(const std::string& name, FieldType type, int size = 0, bool required = false);
    bool HasFieldDef(std::string_view name) const;
    const std::vector<ColumnInfo>& Definitions() const { return defs_; }
    void ClearFieldDefs();

    // Fields separated by ";" that order the rows (ascending); "" keeps insertion order.
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(std::string names);

    // Drops every row. Closing the table keeps its rows; this drops them.
    void Clear();

protected:
    void InternalOpen(ResultSet& result) override;
    void InternalClose() override;

private:
    std::vector<int> IndexColumns() const;
    std::vector<ColumnInfo> defs_;
    std::vector<Row> keptRows_;
    std::string indexFieldNames_;
};

} // namespace data
