// The element's containers, internal ids and warehouse code.
#include "automation/TW9comElemento.h"

#include "automation/TW9comGestoreBase.h"
#include "core/KLDatabase.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"

namespace {

const char* const SqlCodiceMagazzinoScheda =
    KL_SQL("SELECT c_codice_magazzino, ds_estesa, ds_aggiuntiva FROM art_codici_magazzino_scheda WHERE "
           "c_articolo = :c_articolo   AND c_scheda = :c_scheda   AND fg_convalidato = :fg_convalidato ");

// What the warehouse code depends on, as one text (codes hold no control characters).
std::string ConfigurazioneCodice(const std::string& Pc_articolo, const std::string& Pc_scheda,
                                 const std::string& Pc_magazzino) {
    return Pc_articolo + '\x1f' + Pc_scheda + '\x1f' + Pc_magazzino;
}

} // namespace

void TW9comElemento::SetDatiCodiceMagazzino(const std::string& Pc_articolo, const std::string& Pc_scheda,
                                            const std::string& Pc_codice_magazzino,
                                            const std::string& Pds_estesa_magazzino,
                                            const std::string& Pds_aggiuntiva_magazzino) {
    Fc_articolo = Pc_articolo;
    Fc_scheda = Pc_scheda;
    Fc_codice_magazzino = Pc_codice_magazzino;
    Fds_estesa_magazzino = Pds_estesa_magazzino;
    Fds_aggiuntiva_magazzino = Pds_aggiuntiva_magazzino;
    FCodiceMagazzinoLetto = true;
    FCodiceMagazzinoPer = ConfigurazioneCodice(Fc_articolo, Fc_scheda, Fc_magazzino);
}

void TW9comElemento::LeggiCodiceMagazzino() {
    const std::string configurazione = ConfigurazioneCodice(Fc_articolo, Fc_scheda, Fc_magazzino);
    if (FCodiceMagazzinoLetto && FCodiceMagazzinoPer == configurazione) return;
    FGestore->Registrando(ClassName, "LeggiCodiceMagazzino", [&] {
        const auto q = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlCodiceMagazzinoScheda);
        q->ParamByName("c_articolo")->SetAsAnsiString(Fc_articolo);
        q->ParamByName("c_scheda")->SetAsAnsiString(Fc_scheda);
        q->ParamByName("fg_convalidato")->SetAsInteger(1);
        q->Open();
        // Another article or sheet without a validated code has none: the earlier one's would be
        // a wrong answer.
        const bool trovato = !q->Eof();
        Fc_codice_magazzino = trovato ? FieldText(*q, "c_codice_magazzino") : std::string();
        Fds_estesa_magazzino = trovato ? FieldText(*q, "ds_estesa") : std::string();
        Fds_aggiuntiva_magazzino = trovato ? FieldText(*q, "ds_aggiuntiva") : std::string();
        FCodiceMagazzinoPer = configurazione;
        FCodiceMagazzinoLetto = true;
    });
}

std::string TW9comElemento::c_codice_magazzino() {
    LeggiCodiceMagazzino();
    return Fc_codice_magazzino;
}

std::string TW9comElemento::ds_estesa_magazzino() {
    LeggiCodiceMagazzino();
    return Fds_estesa_magazzino;
}

std::string TW9comElemento::ds_aggiuntiva_magazzino() {
    LeggiCodiceMagazzino();
    return Fds_aggiuntiva_magazzino;
}
