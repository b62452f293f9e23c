#include "core/TProcess.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/System.h"

#include <filesystem>

bool TProcess::EseguiSincrono() {
    FHandle = 0;
    FCodiceUscita = 0;
    FTempoScaduto = false;
    FErroreAvvio.clear();
    if (NomeApplicazione.empty()) {
        FErroreAvvio = "nessun programma";
        return false;
    }
    try {
        const rtl::ProcessResult esito =
            rtl::RunProcess(NomeApplicazione, LineaDiComando, JobDir, TempoMassimo);
        FHandle = esito.processId;
        FCodiceUscita = esito.exitCode;
        FTempoScaduto = esito.timedOut;
        return true;
    } catch (const rtl::Exception& e) {
        FErroreAvvio = e.what();
        return false;
    }
}

bool TProcessPlugIn::EseguiPlugIn(const std::string& PExeName, const std::string& PFileInput) {
    NomeApplicazione = PExeName;
    JobDir = std::filesystem::path(PExeName).parent_path().string();
    LineaDiComando = {"-F" + PFileInput};
    LancioInvisibile = true;
    return EseguiSincrono() && !TempoScaduto() && CodiceUscita() == 0;
}
