#include "platform/data/SqlStatement.h"

#include "platform/data/DataError.h"
#include "platform/data/SqlParser.h"

namespace data {

data::Params& SqlStatement::Params() {
    if (parsedVersion_ != SQL.Version()) {
        params_.Rebuild(ParseSql(SQL.Text()).names);
        parsedVersion_ = SQL.Version();
    }
    return params_;
}

void SqlStatement::Execute() {
    rowsAffected_ = -1; // a failure leaves no count of an earlier statement
    if (!connection_) throw EDatasetError("Statement has no connection");
    Command command;
    command.text = SQL.Text();
    command.params = &Params();
    command.timeoutSeconds = CommandTimeout;
    command.wantRows = false;
    rowsAffected_ = connection_->Execute(command).rowsAffected;
}

} // namespace data
