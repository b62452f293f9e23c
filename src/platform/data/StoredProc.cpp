#include "platform/data/StoredProc.h"

#include "platform/data/DataError.h"
#include "platform/data/SqlParser.h"
#include "platform/rtl/Strings.h"

namespace data {

StoredProc::~StoredProc() = default;

void StoredProc::SetStoredProcName(std::string name) {
    procName_ = std::move(name);
}

void StoredProc::SyncParams() {
    if (parsedVersion_ == SQL.Version()) return;
    parsedVersion_ = SQL.Version();
    std::string text = SQL.Text();
    if (rtl::Trim(text).empty()) return; // parameters added by the program
    ProcedureCallText call;
    if (!ParseProcedureCall(text, call)) throw EDatasetError("Invalid stored procedure call text: " + text);
    std::vector<std::string> names;
    if (call.hasResult) names.push_back(call.resultName);
    for (size_t i = 0; i < call.arguments.size(); ++i)
        names.push_back(call.arguments[i].empty() ? "P" + std::to_string(i + 1) : call.arguments[i]);
    params_.Rebuild(names);
    if (call.hasResult) {
        Param* result = params_.Items(0);
        if (result->GetParamType() == ParamType::Input || result->GetParamType() == ParamType::Unknown)
            result->SetParamType(ParamType::Result);
    }
    if (procName_.empty()) procName_ = call.procedure;
}

data::Params& StoredProc::Params() {
    SyncParams();
    return params_;
}

void StoredProc::PrepareSQL() {
    SyncParams();
    std::string text = "{";
    std::string args;
    for (int i = 0; i < params_.Count(); ++i) {
        Param* p = params_.Items(i);
        if (p->GetParamType() == ParamType::Result) {
            text += ":" + p->Name() + " = ";
            continue;
        }
        if (!args.empty()) args += ", ";
        args += ":" + p->Name();
    }
    text += "CALL " + procName_;
    if (!args.empty()) text += " (" + args + ")";
    text += "}";
    SQL.SetText(text);
    parsedVersion_ = SQL.Version();
}

Connection& StoredProc::CheckedConnection() const {
    if (!connection_) throw EDatasetError("Stored procedure has no connection");
    return *connection_;
}

ProcedureCall StoredProc::BuildCall() {
    SyncParams();
    ProcedureCall call;
    if (calledVersion_ != SQL.Version()) {
        std::string text = SQL.Text();
        ProcedureCallText parsed;
        if (!rtl::Trim(text).empty() && ParseProcedureCall(text, parsed))
            calledName_ = std::move(parsed.procedure);
        else
            calledName_.reset();
        calledVersion_ = SQL.Version();
    }
    call.name = calledName_ ? *calledName_ : procName_;
    if (call.name.empty()) throw EDatasetError("Stored procedure name not set");
    for (int i = 0; i < params_.Count(); ++i) {
        Param* p = params_.Items(i);
        if (p->GetParamType() == ParamType::Result)
            call.result = p;
        else
            call.arguments.push_back(p);
    }
    call.timeoutSeconds = CommandTimeout;
    return call;
}

void StoredProc::ExecProc() {
    ProcedureCall call = BuildCall();
    call.wantRows = false;
    CheckedConnection().ExecuteProcedure(call);
}

void StoredProc::InternalOpen(ResultSet& result) {
    ProcedureCall call = BuildCall();
    call.wantRows = true;
    ExecResult r = CheckedConnection().ExecuteProcedure(call);
    if (!r.hasRows) throw EDatasetError("Stored procedure " + call.name + " returned no result set");
    result = std::move(r.rows);
}

} // namespace data
