#include "platform/data/Dataset.h"

#include "platform/data/DataError.h"
#include "platform/data/FilterExpression.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace data {

struct Dataset::FilterNode {
    std::shared_ptr<detail::FilterExpr> expr;
};

namespace {

const rtl::Variant& NullValue() {
    static const rtl::Variant null;
    return null;
}

std::vector<std::string> SplitNames(std::string_view names) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == std::string_view::npos) end = names.size();
        std::string name = rtl::Trim(names.substr(start, end - start));
        if (!name.empty()) out.push_back(name);
        start = end + 1;
    }
    return out;
}

// Whether a persistent field of kind f can read a column of kind c.
bool Compatible(FieldType f, FieldType c) {
    if (c == FieldType::Unknown || f == c) return true;
    switch (f) {
    case FieldType::String:
    case FieldType::Memo:
        return c == FieldType::String || c == FieldType::Memo;
    case FieldType::WideString:
    case FieldType::WideMemo:
        return c == FieldType::WideString || c == FieldType::WideMemo;
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Word:
        return c == FieldType::Smallint || c == FieldType::Integer || c == FieldType::Word ||
               c == FieldType::Boolean;
    case FieldType::LargeInt:
        return IsIntegerType(c) || c == FieldType::Boolean;
    case FieldType::Float:
    case FieldType::Currency:
        return IsIntegerType(c) || c == FieldType::Float || c == FieldType::Currency;
    case FieldType::Boolean:
        return IsIntegerType(c);
    case FieldType::DateTime:
        return false;
    default:
        return false;
    }
}

int CompareValues(const rtl::Variant& a, const rtl::Variant& b) {
    if (a.IsNull() || b.IsNull()) return a.IsNull() ? (b.IsNull() ? 0 : -1) : 1;
    using K = rtl::Variant::Kind;
    if (a.kind() == K::String || b.kind() == K::String) return rtl::CompareStr(a.AsString(), b.AsString());
    double x = a.AsFloat(), y = b.AsFloat();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

// ---------------------------------------------------------------- what fields reach

const rtl::Variant& Dataset::FieldValue(int column) const {
    return CurrentValue(column);
}

std::string Dataset::TakeFieldText(int column) {
    // A streamed record is the dataset's only row, which the engine writes the next record over.
    if (streaming_ && state_ == DatasetState::Browse && rows_.size() == 1 && column >= 0 &&
        static_cast<size_t>(column) < rows_[0].size())
        return rows_[0][static_cast<size_t>(column)].TakeText();
    return CurrentValue(column).AsString();
}

void Dataset::SetFieldValue(const Field& field, const rtl::Variant& value) {
    if (State() != DatasetState::Edit && State() != DatasetState::Insert)
        throw EDatasetError("Dataset not in edit or insert mode");
    SetCurrentValue(field.column_, field.Coerce(value));
}

int Dataset::FieldIndex(const Field& field) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (Fields(i) == &field) return i;
    return -1;
}

void Dataset::RenamingField(const Field& field) {
    if (Active()) throw EDatasetError("Cannot rename field '" + field.FieldName() + "' of an open dataset");
    boundColumns_.clear();
}

Dataset::Dataset() = default;
Dataset::~Dataset() = default;

void Dataset::SetActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

void Dataset::Open() {
    if (Active()) return;
    ResultSet result;
    InternalOpen(result);
    columns_ = std::move(result.columns);
    rows_ = std::move(result.rows);
    ApplyTrim();
    try {
        BindFields();
    } catch (...) {
        columns_.clear();
        rows_.clear();
        throw;
    }
    SortRows();
    state_ = DatasetState::Browse;
    RefreshVisible();
    First();
    if (AfterOpen) AfterOpen(*this);
}

void Dataset::Close() {
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    InternalClose();
    state_ = DatasetState::Inactive;
    rows_.clear();
    visible_.clear();
    position_ = -1;
    eof_ = bof_ = true;
}

void Dataset::ApplyTrim() {
    if (!TrimFixedChar && !TrimVarChar) return;
    for (auto& row : rows_)
        TrimRow(row);
}

void Dataset::TrimRow(Row& row) const {
    for (size_t c = 0; c < columns_.size() && c < row.size(); ++c) {
        if (!IsTextType(columns_[c].type) && columns_[c].type != FieldType::Unknown) continue;
        rtl::Variant& v = row[c];
        if (v.kind() != rtl::Variant::Kind::String) continue;
        const std::string& s = v.Text();
        if (s.empty() || s.back() != ' ') continue; // the usual text: nothing to trim
        size_t end = s.find_last_not_of(' ');
        v = rtl::Variant(s.substr(0, end == std::string::npos ? 0 : end + 1));
    }
}

// The reader behind StreamRecords: the row it takes becomes the dataset's one record.
class Dataset::Streamer : public RowReader {
public:
    Streamer(Dataset& dataset, const std::function<void()>& bound, const std::function<void()>& record)
        : dataset_(dataset), bound_(bound), record_(record) {}

    void Columns(const std::vector<ColumnInfo>& columns) override {
        Dataset& d = dataset_;
        d.columns_ = columns;
        d.rows_.assign(1, Row());
        d.streaming_ = true;
        d.BindFields();
        d.state_ = DatasetState::Browse;
        d.visible_.assign(1, 0);
        d.position_ = 0;
        d.bof_ = d.eof_ = false;
        trim_ = d.TrimFixedChar || d.TrimVarChar;
        filter_ = d.filtered_ && !rtl::Trim(d.filter_).empty();
        if (bound_) bound_();
    }

    void Take(Row& row) override {
        Dataset& d = dataset_;
        d.rows_[0].swap(row);
        if (trim_) d.TrimRow(d.rows_[0]);
        if (filter_ && !d.MatchesFilter(d.rows_[0])) return;
        record_();
    }

private:
    Dataset& dataset_;
    const std::function<void()>& bound_;
    const std::function<void()>& record_;
    bool trim_ = false;
    bool filter_ = false;
};

void Dataset::StreamRecords(const std::function<void(RowReader&)>& run, const std::function<void()>& bound,
                            const std::function<void()>& record) {
    Close();
    struct Closer {
        Dataset& d;
        ~Closer() {
            d.streaming_ = false;
            d.state_ = DatasetState::Inactive;
            d.rows_.clear();
            d.visible_.clear();
            d.position_ = -1;
            d.eof_ = d.bof_ = true;
        }
    } closer{*this};
    Streamer streamer(*this, bound, record);
    run(streamer);
}

void Dataset::BindFields() {
    auto columnOf = [&](const std::string& name) -> int {
        for (size_t i = 0; i < columns_.size(); ++i)
            if (rtl::SameText(columns_[i].name, name)) return static_cast<int>(i);
        return -1;
    };
    if (hasPersistent_) {
        for (auto& f : fields_) {
            int col = columnOf(f->name_);
            if (col < 0) throw EDatasetError("Field '" + f->name_ + "' not found");
            FieldType ct = columns_[static_cast<size_t>(col)].type;
            if (!Compatible(f->type_, ct))
                throw EDatasetError("Type mismatch for field '" + f->name_ + "', expecting: " +
                                    FieldTypeName(f->type_) + " actual: " + FieldTypeName(ct));
            f->column_ = col;
            if (f->type_ == FieldType::DateTime) continue;
        }
        return;
    }
    // Dynamic fields: kept when the columns are the same as last time, so
    // pointers taken before a reopen stay valid. A repeated column name gets a
    // suffix, as the platform names it: c, c_1, c_2.
    auto kindOf = [](const ColumnInfo& c) {
        return c.type == FieldType::Unknown ? FieldType::String : c.type;
    };
    // Reopened on the columns the fields were made for (a prepared statement's own): nothing to do.
    if (columns_.SameList(boundColumns_) && fields_.size() == columns_.size()) return;
    boundColumns_ = columns_;
    // The usual reopen: the same columns as the fields, each field named as its column.
    bool unchanged = fields_.size() == columns_.size();
    for (size_t i = 0; unchanged && i < columns_.size(); ++i)
        unchanged = fields_[i]->name_ == columns_[i].name && fields_[i]->type_ == kindOf(columns_[i]);
    if (unchanged) {
        for (size_t i = 0; i < columns_.size(); ++i) {
            fields_[i]->size_ = columns_[i].size;
            fields_[i]->required_ = columns_[i].required;
        }
        return;
    }
    std::vector<std::string> names;
    for (const auto& c : columns_) {
        std::string name = c.name;
        for (int n = 1; std::any_of(names.begin(), names.end(),
                                    [&](const std::string& x) { return rtl::SameText(x, name); });
             ++n)
            name = c.name + "_" + std::to_string(n);
        names.push_back(name);
    }
    bool same = fields_.size() == columns_.size();
    for (size_t i = 0; same && i < columns_.size(); ++i)
        same = fields_[i]->name_ == names[i] && fields_[i]->type_ == kindOf(columns_[i]);
    if (same) {
        for (size_t i = 0; i < columns_.size(); ++i) {
            fields_[i]->size_ = columns_[i].size;
            fields_[i]->required_ = columns_[i].required;
        }
        return;
    }
    fields_.clear();
    for (size_t i = 0; i < columns_.size(); ++i) {
        auto f = std::make_unique<Field>(kindOf(columns_[i]), columns_[i].size);
        f->name_ = names[i];
        f->required_ = columns_[i].required;
        f->dataset_ = this;
        f->owner_ = this;
        f->column_ = static_cast<int>(i);
        fields_.push_back(std::move(f));
    }
}

Field* Dataset::AddField(std::unique_ptr<Field> field, std::string name) {
    if (Active()) throw EDatasetError("Cannot add field '" + name + "' to an open dataset");
    boundColumns_.clear();
    if (!hasPersistent_) fields_.clear();
    for (auto& f : fields_)
        if (rtl::SameText(f->name_, name)) throw EDatasetError("Duplicate field name '" + name + "'");
    hasPersistent_ = true;
    field->name_ = std::move(name);
    field->dataset_ = this;
    field->owner_ = this;
    field->persistent_ = true;
    fields_.push_back(std::move(field));
    return fields_.back().get();
}

Field* Dataset::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw EDatasetError("Field index " + std::to_string(index) + " out of range");
    return fields_[static_cast<size_t>(index)].get();
}

Field* Dataset::FindField(std::string_view name) const {
    for (const auto& f : fields_)
        if (rtl::SameText(f->name_, name)) return f.get();
    return nullptr;
}

Field* Dataset::FieldByName(std::string_view name) const {
    if (Field* f = FindField(name)) return f;
    throw EDatasetError("Field '" + std::string(name) + "' not found");
}

std::vector<std::string> Dataset::GetFieldNames() const {
    std::vector<std::string> names;
    for (const auto& f : fields_)
        names.push_back(f->name_);
    return names;
}

void Dataset::CheckActive() const {
    if (!Active()) throw EDatasetError("Cannot perform this operation on a closed dataset");
}

void Dataset::CheckBrowse() const {
    CheckActive();
    if (state_ != DatasetState::Browse) throw EDatasetError("Dataset not in browse mode");
}

int Dataset::RecordCount() const {
    return Active() ? static_cast<int>(visible_.size()) : 0;
}

int Dataset::RecNo() const {
    return visible_.empty() || position_ < 0 ? 0 : position_ + 1;
}

void Dataset::SetRecNo(int recNo) {
    CheckBrowse();
    if (recNo < 1 || recNo > RecordCount()) return;
    SetPosition(recNo - 1);
    bof_ = eof_ = false;
}

void Dataset::SetPosition(int visibleIndex) {
    position_ = visibleIndex;
}

int Dataset::CurrentRowIndex() const {
    if (position_ < 0 || position_ >= static_cast<int>(visible_.size())) return -1;
    return visible_[static_cast<size_t>(position_)];
}

void Dataset::First() {
    CheckBrowse();
    position_ = visible_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = visible_.empty();
}

void Dataset::Last() {
    CheckBrowse();
    position_ = static_cast<int>(visible_.size()) - 1;
    eof_ = true;
    bof_ = visible_.empty();
}

void Dataset::Next() {
    CheckBrowse();
    if (position_ + 1 < static_cast<int>(visible_.size())) {
        ++position_;
        bof_ = false;
    } else {
        eof_ = true;
    }
}

void Dataset::Prior() {
    CheckBrowse();
    if (position_ > 0) {
        --position_;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

void Dataset::MoveBy(int distance) {
    for (; distance > 0 && !eof_; --distance)
        Next();
    for (; distance < 0 && !bof_; ++distance)
        Prior();
}

const rtl::Variant& Dataset::OtherValue(int column) const {
    CheckActive();
    if (column < 0 || column >= static_cast<int>(columns_.size())) throw EDatasetError("Field is not bound");
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert)
        return editBuffer_[static_cast<size_t>(column)];
    int row = CurrentRowIndex();
    if (row < 0) return NullValue();
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void Dataset::SetCurrentValue(int column, const rtl::Variant& value) {
    CheckActive();
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        throw EDatasetError("Dataset not in edit or insert mode");
    if (column < 0 || column >= static_cast<int>(columns_.size())) throw EDatasetError("Field is not bound");
    editBuffer_[static_cast<size_t>(column)] = value;
}

std::vector<int> Dataset::KeyColumns(std::string_view keyFields) const {
    std::vector<int> cols;
    for (const auto& name : SplitNames(keyFields)) {
        Field* f = FieldByName(name);
        cols.push_back(f->column_);
    }
    return cols;
}

bool Dataset::MatchesKeys(const Row& row, const std::vector<int>& columns,
                          const std::vector<rtl::Variant>& values, LocateOptions options) const {
    for (size_t i = 0; i < columns.size(); ++i) {
        const rtl::Variant& v = row[static_cast<size_t>(columns[i])];
        const rtl::Variant& key = values[i];
        if (v.IsNull() || key.IsNull()) {
            if (v.IsNull() != key.IsNull()) return false;
            continue;
        }
        if (v.kind() == rtl::Variant::Kind::String) {
            std::string a = v.AsString(), b = key.AsString();
            if (options.partialKey && a.size() > b.size()) a.resize(b.size());
            if (!(options.caseInsensitive ? rtl::SameText(a, b) : a == b)) return false;
            continue;
        }
        try {
            if (v.kind() == rtl::Variant::Kind::Date) {
                double k = key.kind() == rtl::Variant::Kind::String ? rtl::IsoToDateTime(key.AsString())
                                                                    : key.AsDateTime();
                if (v.AsDateTime() != k) return false;
            } else if (v.AsFloat() != key.AsFloat()) {
                return false;
            }
        } catch (const rtl::EConvertError&) {
            return false;
        }
    }
    return true;
}

bool Dataset::Locate(std::string_view keyFields, const rtl::Variant& value, LocateOptions options) {
    return Locate(keyFields, std::vector<rtl::Variant>{value}, options);
}

bool Dataset::Locate(std::string_view keyFields, const std::vector<rtl::Variant>& values,
                     LocateOptions options) {
    CheckBrowse();
    std::vector<int> cols = KeyColumns(keyFields);
    if (cols.size() != values.size())
        throw EDatasetError("Locate: " + std::to_string(cols.size()) + " key fields but " +
                            std::to_string(values.size()) + " values");
    for (size_t i = 0; i < visible_.size(); ++i) {
        if (MatchesKeys(rows_[static_cast<size_t>(visible_[i])], cols, values, options)) {
            position_ = static_cast<int>(i);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

rtl::Variant Dataset::Lookup(std::string_view keyFields, const std::vector<rtl::Variant>& values,
                             std::string_view resultField) {
    CheckBrowse();
    std::vector<int> cols = KeyColumns(keyFields);
    int result = FieldByName(resultField)->column_;
    for (int index : visible_) {
        const Row& row = rows_[static_cast<size_t>(index)];
        if (MatchesKeys(row, cols, values, {})) return row[static_cast<size_t>(result)];
    }
    return {};
}

void Dataset::SetFilter(std::string filter) {
    filter_ = std::move(filter);
    filterTree_.reset();
    if (Active() && filtered_) {
        RefreshVisible();
        First();
    }
}

void Dataset::SetFiltered(bool filtered) {
    if (filtered_ == filtered) return;
    filtered_ = filtered;
    if (Active()) {
        RefreshVisible();
        First();
    }
}

void Dataset::SetFilterOptions(FilterOptions options) {
    filterOptions_ = options;
    if (Active() && filtered_) {
        RefreshVisible();
        First();
    }
}

bool Dataset::MatchesFilter(const Row& row) const {
    if (rtl::Trim(filter_).empty()) return true;
    auto* self = const_cast<Dataset*>(this);
    if (!filterTree_) {
        auto lookup = [&](std::string_view name) -> int {
            for (size_t i = 0; i < columns_.size(); ++i)
                if (rtl::SameText(columns_[i].name, name)) return static_cast<int>(i);
            return -1;
        };
        self->filterTree_ = std::make_shared<FilterNode>();
        self->filterTree_->expr = detail::ParseFilter(filter_, lookup);
    }
    return detail::EvaluateFilter(*filterTree_->expr, row, columns_, filterOptions_);
}

void Dataset::RefreshVisible() {
    visible_.clear();
    visible_.reserve(rows_.size());
    bool useFilter = filtered_ && !rtl::Trim(filter_).empty();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!useFilter || MatchesFilter(rows_[i])) visible_.push_back(static_cast<int>(i));
    if (position_ >= static_cast<int>(visible_.size())) position_ = static_cast<int>(visible_.size()) - 1;
    if (position_ < 0 && !visible_.empty()) position_ = 0;
}

bool Dataset::FindFirst() {
    CheckBrowse();
    for (size_t i = 0; i < visible_.size(); ++i) {
        if (MatchesFilter(rows_[static_cast<size_t>(visible_[i])])) {
            position_ = static_cast<int>(i);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

bool Dataset::FindNext() {
    CheckBrowse();
    for (size_t i = static_cast<size_t>(position_ + 1); i < visible_.size(); ++i) {
        if (MatchesFilter(rows_[static_cast<size_t>(visible_[i])])) {
            position_ = static_cast<int>(i);
            bof_ = eof_ = false;
            return true;
        }
    }
    eof_ = true;
    return false;
}

bool Dataset::FindPrior() {
    CheckBrowse();
    for (int i = position_ - 1; i >= 0; --i) {
        if (MatchesFilter(rows_[static_cast<size_t>(visible_[static_cast<size_t>(i)])])) {
            position_ = i;
            bof_ = eof_ = false;
            return true;
        }
    }
    bof_ = true;
    return false;
}

bool Dataset::FindLast() {
    CheckBrowse();
    for (int i = static_cast<int>(visible_.size()) - 1; i >= 0; --i) {
        if (MatchesFilter(rows_[static_cast<size_t>(visible_[static_cast<size_t>(i)])])) {
            position_ = i;
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

void Dataset::Append() {
    CheckBrowse();
    if (readOnly_) throw EDatasetError("Cannot modify a read-only dataset");
    editBuffer_.assign(columns_.size(), rtl::Variant());
    editRow_ = -1;
    insertAt_ = static_cast<int>(rows_.size());
    state_ = DatasetState::Insert;
}

void Dataset::Insert() {
    CheckBrowse();
    if (readOnly_) throw EDatasetError("Cannot modify a read-only dataset");
    editBuffer_.assign(columns_.size(), rtl::Variant());
    editRow_ = -1;
    int row = CurrentRowIndex();
    insertAt_ = row < 0 ? static_cast<int>(rows_.size()) : row;
    state_ = DatasetState::Insert;
}

void Dataset::Edit() {
    CheckBrowse();
    if (readOnly_) throw EDatasetError("Cannot modify a read-only dataset");
    int row = CurrentRowIndex();
    if (row < 0) {
        Append();
        return;
    }
    editBuffer_ = rows_[static_cast<size_t>(row)];
    editRow_ = row;
    state_ = DatasetState::Edit;
}

void Dataset::Post() {
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;
    for (const auto& f : fields_)
        if (f->required_ && f->column_ >= 0 && editBuffer_[static_cast<size_t>(f->column_)].IsNull())
            throw EDatasetError("Field '" + f->name_ + "' must have a value");
    Row posted = editBuffer_;
    if (state_ == DatasetState::Insert)
        rows_.insert(rows_.begin() + insertAt_, std::move(editBuffer_));
    else
        rows_[static_cast<size_t>(editRow_)] = std::move(editBuffer_);
    editBuffer_.clear();
    state_ = DatasetState::Browse;
    SortRows();
    RefreshVisible();
    // Make the posted record current when it is visible.
    for (size_t i = 0; i < visible_.size(); ++i) {
        if (rows_[static_cast<size_t>(visible_[i])] == posted) {
            position_ = static_cast<int>(i);
            break;
        }
    }
    bof_ = eof_ = visible_.empty();
}

void Dataset::Cancel() {
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;
    editBuffer_.clear();
    state_ = DatasetState::Browse;
}

void Dataset::Delete() {
    CheckActive();
    if (readOnly_) throw EDatasetError("Cannot modify a read-only dataset");
    if (state_ == DatasetState::Insert) {
        Cancel();
        return;
    }
    state_ = DatasetState::Browse;
    int row = CurrentRowIndex();
    if (row < 0) throw EDatasetError("Cannot perform this operation on an empty dataset");
    rows_.erase(rows_.begin() + row);
    int keep = position_;
    RefreshVisible();
    position_ = std::min(keep, static_cast<int>(visible_.size()) - 1);
    bof_ = position_ <= 0;
    eof_ = visible_.empty();
}

void Dataset::ReplaceRows(std::vector<Row> rows) {
    rows_ = std::move(rows);
    SortRows();
    RefreshVisible();
}

void Dataset::SetSortColumns(std::vector<int> columns) {
    sortColumns_ = std::move(columns);
    if (Active()) {
        SortRows();
        RefreshVisible();
        First();
    }
}

void Dataset::SortRows() {
    if (sortColumns_.empty()) return;
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        for (int c : sortColumns_) {
            int cmp = CompareValues(a[static_cast<size_t>(c)], b[static_cast<size_t>(c)]);
            if (cmp != 0) return cmp < 0;
        }
        return false;
    });
}

} // namespace data
