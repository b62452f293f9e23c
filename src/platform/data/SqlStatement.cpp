#include "platform/data/SqlStatement.h"

#include "platform/data/DataError.h"

namespace data {

data::Params& SqlStatement::Params() {
    if (parsedVersion_ != SQL.Version()) {
        std::string text = SQL.Text();
        RebuildParams(params_, text, connection_);
        command_.text = std::move(text);
        kept_.Clear();
        parsedVersion_ = SQL.Version();
    }
    return params_;
}

void SqlStatement::Execute() {
    rowsAffected_ = -1; // a failure leaves no count of an earlier statement
    if (!connection_) throw EDatasetError("Statement has no connection");
    Params();
    // The text is kept with the statement, and the backend keeps what it found for it (the
    // translated text, where each parameter's value is, the prepared statement) for the next run.
    command_.params = &params_;
    command_.timeoutSeconds = CommandTimeout;
    command_.wantRows = false;
    command_.kept = &kept_;
    rowsAffected_ = connection_->Execute(command_).rowsAffected;
}

} // namespace data
