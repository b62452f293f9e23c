#include "platform/data/Query.h"

#include "platform/data/DataError.h"
#include "platform/rtl/Strings.h"

namespace data {

Query::~Query() = default;

void Query::SyncParams() {
    if (parsedVersion_ == SQL.Version()) return;
    std::string text = SQL.Text();
    RebuildParams(params_, text, connection_);
    command_.text = std::move(text);
    kept_.Clear();
    parsedVersion_ = SQL.Version();
}

data::Params& Query::Params() {
    SyncParams();
    return params_;
}

Connection& Query::CheckedConnection() const {
    if (!connection_) throw EDatasetError("Query has no connection");
    return *connection_;
}

ExecResult Query::Run(bool wantRows, RowReader* reader) {
    SyncParams();
    Connection& connection = CheckedConnection();
    // The text is kept with the query, not copied for each run.
    command_.params = &params_;
    command_.timeoutSeconds = CommandTimeout;
    command_.wantRows = wantRows;
    command_.reader = reader;
    command_.kept = &kept_;
    command_.declared = declared_.empty() ? nullptr : &declared_;
    command_.callersText = CallersText;
    return connection.Execute(command_);
}

void Query::InternalOpen(ResultSet& result) {
    ExecResult r = Run(true);
    if (!r.hasRows && !EmptyWhenNoResultSet) throw EDatasetError("Query returned no result set");
    result = std::move(r.rows);
}

void Query::ForEachRecord(const std::function<void()>& bound, const std::function<void()>& record) {
    StreamRecords(
        [this](RowReader& reader) {
            if (!Run(true, &reader).hasRows && !EmptyWhenNoResultSet)
                throw EDatasetError("Query returned no result set");
        },
        bound, record);
}

void Query::DeclareColumn(std::string name, FieldType type, int size) {
    for (ColumnInfo& c : declared_)
        if (rtl::SameText(c.name, name)) {
            c.type = type;
            c.size = size;
            return;
        }
    declared_.push_back(ColumnInfo{std::move(name), type, size, false});
}

void Query::ExecSQL() {
    rowsAffected_ = Run(false).rowsAffected;
}

} // namespace data
