#include "platform/data/Connection.h"

#include "platform/data/DataError.h"
#include "platform/rtl/Strings.h"

namespace data {

Connection::Connection() = default;
Connection::~Connection() {
    Close();
}

void Connection::Open() {
    if (Connected()) return;
    std::unique_ptr<Backend> backend =
        params_.kind == BackendKind::SQLite ? CreateSqliteBackend() : CreateOdbcBackend();
    backend->Connect(params_);
    backend_ = std::move(backend);
    if (AfterConnect) {
        try {
            AfterConnect(*this);
        } catch (...) {
            Close();
            throw;
        }
    }
}

void Connection::Close() noexcept {
    if (!backend_) return;
    backend_->Disconnect();
    backend_.reset();
}

bool Connection::Connected() const {
    return backend_ && backend_->Connected();
}

void Connection::CheckConnected() const {
    if (!backend_) throw EConnectionError("Not connected");
}

void Connection::StartTransaction() {
    CheckConnected();
    if (backend_->InTransaction()) throw EDatabaseError("Transaction is already active");
    backend_->StartTransaction();
}

void Connection::Commit() {
    CheckConnected();
    backend_->Commit();
}

void Connection::Rollback() {
    CheckConnected();
    backend_->Rollback();
}

bool Connection::InTransaction() const {
    return backend_ && backend_->InTransaction();
}

int64_t Connection::ExecSQL(const std::string& text) {
    Command command;
    command.text = text;
    command.wantRows = false;
    return Execute(command).rowsAffected;
}

ExecResult Connection::Execute(const Command& command) {
    CheckConnected();
    ++statements_;
    return backend_->Execute(command);
}

ExecResult Connection::ExecuteProcedure(const ProcedureCall& call) {
    CheckConnected();
    ++statements_;
    return backend_->ExecuteProcedure(call);
}

std::string Connection::DescribeForLog() const {
    if (params_.kind == BackendKind::SQLite) return "SQLite: " + params_.initialFileName;
    std::string text = MaskPassword(params_.connectString);
    if (text.empty())
        text = "Server=" + params_.server + ";Database=" + params_.database + ";UID=" + params_.userName;
    return text;
}

std::string MaskPassword(const std::string& connectString) {
    std::string out;
    size_t start = 0;
    while (start < connectString.size()) {
        size_t end = connectString.find(';', start);
        if (end == std::string::npos) end = connectString.size();
        std::string part = connectString.substr(start, end - start);
        size_t eq = part.find('=');
        if (eq != std::string::npos) {
            std::string key = rtl::Trim(std::string_view(part).substr(0, eq));
            if (rtl::SameText(key, "PWD") || rtl::SameText(key, "Password"))
                part = part.substr(0, eq + 1) + "***";
        }
        out += part;
        if (end < connectString.size()) out += ';';
        start = end + 1;
    }
    return out;
}

} // namespace data
