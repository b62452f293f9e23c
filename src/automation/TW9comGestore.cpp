#include "automation/TW9comGestore.h"

#include "automation/DataPacket.h"
#include "core/KLAPPENV.h"
#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "core/TdmBuffers.h"
#include "platform/data/DataError.h"

#include <optional>

TW9comGestore::TW9comGestore(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni) {}

TW9comGestore::~TW9comGestore() = default;

namespace {

// A transaction that the caller's text opened and left open is rolled back at once: left open, it
// would hold the database's write lock and take every later write of the session with it when it
// ends. raise says whether the text otherwise succeeded (its own failure is the one to report).
void RollBackTransactionLeftOpen(data::Connection* connection, bool openBefore, bool raise) {
    if (!connection || openBefore || !connection->InTransaction()) return;
    connection->Rollback();
    if (raise)
        throw data::EDatabaseError(
            "Transaction count after EXECUTE indicates a mismatching number of BEGIN and "
            "COMMIT statements. Previous count = 0, current count = 1. The transaction "
            "opened by the text was rolled back.",
            266);
}

} // namespace

std::string TW9comGestore::GetSQLResult(const std::string& PSQLtext) {
    try {
        data::Connection* connection = FGestoreConnessioni->ConnessionePrimaria();
        const bool openBefore = connection && connection->InTransaction();
        TQueryW9 query;
        query.SetConnection(connection);
        // A text that writes or defines succeeds with an empty packet, instead of failing after it ran.
        query.EmptyWhenNoResultSet = true;
        query.SQL.Add(PSQLtext);
        // The pass-through gives no parameters: a marker in its text would run as NULL and answer a
        // question that was not asked.
        if (query.ParamCount() > 0)
            throw data::EDatasetError("No value for parameter '" + query.Params()[0]->Name() + "'");
        // The packet is written as the rows are read, none of them held beside it.
        std::optional<automation::DataPacketWriter> packet;
        try {
            query.ForEachRecord([&] { packet.emplace(query); }, [&] { packet->Row(); });
        } catch (...) {
            RollBackTransactionLeftOpen(connection, openBefore, false);
            throw;
        }
        RollBackTransactionLeftOpen(connection, openBefore, true);
        if (!packet) packet.emplace(query); // no result set: the packet of no fields
        return packet->Finish();
    } catch (const rtl::Exception& e) {
        KLExcW9::SegnalaErrore(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(),
                               ClassName, MessaggioErroreMetodo,
                               {rtl::Variant(std::string("Errore in metodo GetSQLResult"))}, &e);
        try {
            SvuotaLog();
        } catch (const std::exception&) {
            // A log that cannot be written must not hide the failure being reported.
        }
        throw;
    }
}

std::string TW9comGestore::GetXMLDaQuery(TQueryW9& PQuery) {
    return automation::DataPacketXml(PQuery);
}

void TW9comGestore::Reset() {
    if (TdmBuffers* buffers = FGestoreConnessioni->dmBuffers()) buffers->RefreshAll();
    Fn_id_esploso = 0;
    if (KLAPPENV* env = FGestoreConnessioni->KLGesAPPENV()) env->ResetStack("");
}

void TW9comGestore::SvuotaLog() {
    if (KLAPPENV* env = FGestoreConnessioni->KLGesAPPENV()) env->SvuotaSuLog();
}

void TW9comGestore::Setc_canale(const std::string& value) {
    Fc_canale = value;
}
