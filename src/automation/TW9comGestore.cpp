#include "automation/TW9comGestore.h"

#include "automation/DataPacket.h"
#include "core/KLAPPENV.h"
#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "core/TdmBuffers.h"

TW9comGestore::TW9comGestore(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni) {}

TW9comGestore::~TW9comGestore() = default;

std::string TW9comGestore::GetSQLResult(const std::string& PSQLtext) {
    try {
        TQueryW9 query;
        query.SetConnection(FGestoreConnessioni->ConnessionePrimaria());
        query.SQL.Add(PSQLtext);
        query.Open();
        return GetXMLDaQuery(query);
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
