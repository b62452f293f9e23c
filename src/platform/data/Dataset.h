#pragma once
// The dataset model: a result read whole into memory at Open, navigated,
// filtered and searched there. Query, stored procedure and in-memory table
// derive from it. Rows are held as variants of the column kinds.
#include "platform/data/Command.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Field.h"
#include "platform/rtl/Variant.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data {

enum class DatasetState { Inactive, Browse, Edit, Insert };

// Options of Locate.
struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // a text key matches a value that starts with it
};

class Dataset : public FieldOwner {
public:
    Dataset();
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    // --- state
    bool Active() const { return state_ != DatasetState::Inactive; }
    void SetActive(bool active);
    void Open();
    void Close();
    DatasetState State() const { return state_; }

    // --- navigation over the visible (filtered) records
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;
    // 1-based number of the current record among the visible ones; 0 when empty.
    int RecNo() const;
    void SetRecNo(int recNo);

    // --- fields
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    Field* Fields(int index) const;
    // Raises EDatasetError "Field 'x' not found" when absent. Names ignore case.
    Field* FieldByName(std::string_view name) const;
    Field* FindField(std::string_view name) const;
    std::vector<std::string> GetFieldNames() const;
    // Column descriptions of the last Open (also for an empty result).
    const std::vector<ColumnInfo>& FieldDefs() const { return columns_.List(); }

    // Adds a persistent field (the dataset must be closed) and returns it; the
    // dataset owns it. At Open it takes the column of its name: a missing
    // column or one of an incompatible kind makes Open fail.
    Field* AddField(std::unique_ptr<Field> field, std::string name);
    template <class F> F* CreateField(std::string name) {
        auto field = std::make_unique<F>();
        F* raw = field.get();
        AddField(std::move(field), std::move(name));
        return raw;
    }

    // --- search: keyFields is one name or several separated by ";".
    bool Locate(std::string_view keyFields, const rtl::Variant& value, LocateOptions options = {});
    bool Locate(std::string_view keyFields, const std::vector<rtl::Variant>& values,
                LocateOptions options = {});
    // Value of resultFields of the first record whose keys match, without moving; Null when none.
    rtl::Variant Lookup(std::string_view keyFields, const std::vector<rtl::Variant>& values,
                        std::string_view resultField);

    // --- client-side filter in the platform's filter syntax:
    //   name = 'text' AND (n > 3 OR [other name] <> 2.5) AND NOT x IS NULL
    const std::string& Filter() const { return filter_; }
    void SetFilter(std::string filter);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool filtered);
    const FilterOptions& GetFilterOptions() const { return filterOptions_; }
    void SetFilterOptions(FilterOptions options);
    // Search all records with the filter text whether or not Filtered is set.
    bool FindFirst();
    bool FindNext();
    bool FindPrior();
    bool FindLast();

    // --- editing of the rows in memory (in-memory tables; read-only datasets raise)
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // Bound controls do not exist here: counted no-ops kept for the callers.
    void DisableControls() { ++controlsDisabled_; }
    void EnableControls() {
        if (controlsDisabled_ > 0) --controlsDisabled_;
    }
    bool ControlsDisabled() const { return controlsDisabled_ > 0; }

    // Right-trimming of text values at fetch (fixed-length and variable-length columns).
    bool TrimFixedChar = false;
    bool TrimVarChar = false;

    std::function<void(Dataset&)> AfterOpen;
    std::function<void(Dataset&)> BeforeClose;

    // --- used by fields
    const rtl::Variant& CurrentValue(int column) const {
        // The usual read: a bound column of the current record of a browsed dataset.
        if (state_ == DatasetState::Browse && column >= 0 && static_cast<size_t>(column) < columns_.size() &&
            position_ >= 0 && static_cast<size_t>(position_) < visible_.size()) {
            const Row& row = rows_[static_cast<size_t>(visible_[static_cast<size_t>(position_)])];
            if (static_cast<size_t>(column) < row.size()) return row[static_cast<size_t>(column)];
        }
        return OtherValue(column);
    }
    void SetCurrentValue(int column, const rtl::Variant& value);

protected:
    // Fills the columns and rows of a new Open.
    virtual void InternalOpen(ResultSet& result) = 0;
    virtual void InternalClose() {}
    // Runs `run` with a reader of rows (Command::reader) that shows each row it takes as this
    // dataset's only record: when the columns come the fields are bound and `bound` runs, then
    // `record` runs for each row that passes the filter, in the order the engine gives them.
    // No row is kept; the dataset is closed afterwards (also when anything fails), without
    // AfterOpen and BeforeClose.
    void StreamRecords(const std::function<void(RowReader&)>& run, const std::function<void()>& bound,
                       const std::function<void()>& record);
    // Installs rows read elsewhere (in-memory tables).
    void ReplaceRows(std::vector<Row> rows);
    std::vector<Row>& MutableRows() { return rows_; }
    const std::vector<Row>& AllRows() const { return rows_; }
    void RefreshVisible();
    int CurrentRowIndex() const;                      // index into rows_, -1 when none
    const rtl::Variant& OtherValue(int column) const; // CurrentValue but for the usual read
    // Columns (ascending) that keep the rows ordered after Open, Post and ReplaceRows; empty: none.
    void SetSortColumns(std::vector<int> columns);
    void SortRows();

private:
    // What its fields reach (FieldOwner).
    const rtl::Variant& FieldValue(int column) const override;
    std::string TakeFieldText(int column) override;
    void SetFieldValue(const Field& field, const rtl::Variant& value) override;
    int FieldIndex(const Field& field) const override;
    void RenamingField(const Field& field) override;

    void BindFields();
    void ApplyTrim();
    void TrimRow(Row& row) const;
    class Streamer;
    bool MatchesFilter(const Row& row) const;
    bool MatchesKeys(const Row& row, const std::vector<int>& columns, const std::vector<rtl::Variant>& values,
                     LocateOptions options) const;
    std::vector<int> KeyColumns(std::string_view keyFields) const;
    void SetPosition(int visibleIndex);
    void CheckActive() const;
    void CheckBrowse() const;

    DatasetState state_ = DatasetState::Inactive;
    ColumnList columns_;
    ColumnList boundColumns_; // the columns the dynamic fields were last checked against (a field
                              // renamed forgets them)
    std::vector<Row> rows_;
    std::vector<int> visible_; // indices of rows_ shown
    int position_ = -1;        // index into visible_
    bool eof_ = true;
    bool bof_ = true;
    std::vector<std::unique_ptr<Field>> fields_;
    bool hasPersistent_ = false;
    std::string filter_;
    bool filtered_ = false;
    FilterOptions filterOptions_;
    struct FilterNode;
    std::shared_ptr<FilterNode> filterTree_;
    bool readOnly_ = false;
    int controlsDisabled_ = 0;
    Row editBuffer_;
    int editRow_ = -1; // row being edited, -1 when inserting
    int insertAt_ = -1;
    std::vector<int> sortColumns_;
    bool streaming_ = false; // the one record is a streamed one (StreamRecords), dropped after use
};

} // namespace data
