// The current user (its row of `tab_utenti`, enabled groups and trace settings) and the
// company the user works for.
#include "core/TKLGesDatiAziendali.h"

#include "core/KLAPPENV.h"
#include "core/KLDBUtili.h"
#include "core/KLDatabase.h"
#include "core/KLMessaggio.h"
#include "core/TKLVaskLogger.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/Strings.h"

struct TKLGesDatiAziendali::DatiUtente {
    bool trovato = false; // the user has a row in tab_utenti
    std::string PathPdfTemporanei, RigaComandoStampaPdf, RigaComandoStampaPdfBatch;
    bool ImportAutomaticoOrdiniGrafici = false;
    std::string AgenteCollegato, AgenteVecchio;
    int ControlloAttivita = 0, TimerControlloAttivita = 0, LayoutRigheVendita = 0, LayoutModificabile = 0;
    int LayoutRigheStatoMinimoxConsultazione = -1;
    bool SoloDittaLogin = false;
    std::vector<std::string> GruppiAbilitati;
    bool debugging = false;
    std::vector<std::string> argomenti, classi;
};

void TKLGesDatiAziendali::SetUser(const std::string& Utente) {
    // Everything of the new user is read before any of it replaces the current
    // user's: a failure keeps the previous user whole, and the next call for this
    // user loads its language's texts again.
    std::string gruppo, lingua;
    KLLinguaGruppoUtente(*FDatabase, Utente, gruppo, lingua, LinguaMessaggi());
    if (lingua != AppUserLingua || FFirstTime) KLCaricaMessaggiLingua(*FDatabase, lingua);
    DatiUtente dati = LeggiDatiUtente(Utente);

    FFirstTime = false;
    AppUserGroup = gruppo;
    AppUserLingua = lingua;
    FPerTutteDitte.reset();
    AppUser = Utente;
    MessageUser = Utente;
    if (FKLGesAPPENV != nullptr) FKLGesAPPENV->SetLinguaMessaggi(lingua);
    ApplicaDatiUtente(std::move(dati));
    // The user of this environment's trace lines; other environments keep theirs.
    TKLVaskLogger::GetInstance().SetUserNameFor(FKLGesAPPENV, Utente);
}

void TKLGesDatiAziendali::ImpostaDatiUtente(const std::string& ps_Utente) {
    ApplicaDatiUtente(LeggiDatiUtente(ps_Utente));
}

TKLGesDatiAziendali::DatiUtente TKLGesDatiAziendali::LeggiDatiUtente(const std::string& ps_Utente) {
    DatiUtente d;
    {
        TQueryW9 q;
        q.SetConnection(FDatabase);
        q.SQL.Add(KL_SQL("SELECT path_pdf_temporanei, riga_comando_stampa_pdf, "
                         "riga_comando_stampa_pdf_batch, "
                         "fg_import_automatico_ord_gra, c_agente_ut, "
                         "fg_controllo_attivita, n_timer_controllo_attivita, "
                         "fg_layout_righe_oc, fg_stato_minimo_dettaglio_righe, "
                         "fg_layout_modificabile_righe, "
                         "c_agente_vecchio , fg_solo_ditta_login FROM tab_utenti WHERE "
                         "c_utente = :c_utente"));
        q.ParamByName("c_utente")->SetAsAnsiString(ps_Utente);
        q.Open();
        if (!q.IsEmpty()) {
            d.trovato = true;
            d.PathPdfTemporanei = rtl::Trim(FieldText(q, "path_pdf_temporanei"));
            d.RigaComandoStampaPdf = rtl::Trim(FieldText(q, "riga_comando_stampa_pdf"));
            d.RigaComandoStampaPdfBatch = rtl::Trim(FieldText(q, "riga_comando_stampa_pdf_batch"));
            const int importa = q.FieldByName("fg_import_automatico_ord_gra")->AsInteger();
            d.ImportAutomaticoOrdiniGrafici = importa == 2 || importa == 3;
            d.AgenteCollegato = FieldText(q, "c_agente_ut");
            d.AgenteVecchio = FieldText(q, "c_agente_vecchio");
            d.ControlloAttivita = q.FieldByName("fg_controllo_attivita")->AsInteger();
            d.TimerControlloAttivita = q.FieldByName("n_timer_controllo_attivita")->AsInteger();
            d.LayoutRigheVendita = q.FieldByName("fg_layout_righe_oc")->AsInteger();
            d.LayoutModificabile = q.FieldByName("fg_layout_modificabile_righe")->AsInteger();
            const auto* statoMinimo = q.FieldByName("fg_stato_minimo_dettaglio_righe");
            if (statoMinimo->IsNull())
                d.LayoutRigheStatoMinimoxConsultazione = rtl::StrToInt(
                    GetSetValoreAziendale("*", "*", "STATO MINIMO CONSULTAZIONE RIGHE 2", "-1",
                                          "Stato minimo per cui le righe da catalogo si aprono in "
                                          "modalità "
                                          "consultazione"));
            else
                d.LayoutRigheStatoMinimoxConsultazione = statoMinimo->AsInteger();
            d.SoloDittaLogin = q.FieldByName("fg_solo_ditta_login")->AsInteger() == 1;
        }
    }
    {
        TQueryW9 q;
        q.SetConnection(FDatabase);
        q.SQL.Add(KL_SQL("SELECT c_gruppo_utenti FROM tab_utenti_abilitazioni WHERE "
                         "c_utente = :c_utente"));
        q.ParamByName("c_utente")->SetAsAnsiString(ps_Utente);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            d.GruppiAbilitati.push_back(FieldText(q, "c_gruppo_utenti"));
    }
    TQueryW9 q;
    q.SetConnection(FDatabase);
    q.SQL.Add(KL_SQL("SELECT argomento,classe FROM settaggio_log WHERE utente_log = "
                     ":utente_log"));
    q.ParamByName("utente_log")->SetAsAnsiString(ps_Utente);
    q.Open();
    d.debugging = !q.IsEmpty();
    for (q.First(); !q.Eof(); q.Next()) {
        d.argomenti.push_back(rtl::LowerCase(FieldText(q, "argomento")));
        d.classi.push_back(rtl::LowerCase(FieldText(q, "classe")));
    }
    return d;
}

void TKLGesDatiAziendali::ApplicaDatiUtente(DatiUtente d) {
    // A user without a row in tab_utenti keeps the data of the previous one.
    if (d.trovato) {
        PathPdfTemporanei = std::move(d.PathPdfTemporanei);
        RigaComandoStampaPdf = std::move(d.RigaComandoStampaPdf);
        RigaComandoStampaPdfBatch = std::move(d.RigaComandoStampaPdfBatch);
        ImportAutomaticoOrdiniGrafici = d.ImportAutomaticoOrdiniGrafici;
        AgenteCollegato = std::move(d.AgenteCollegato);
        AgenteVecchio = std::move(d.AgenteVecchio);
        ControlloAttivita = d.ControlloAttivita;
        TimerControlloAttivita = d.TimerControlloAttivita;
        LayoutRigheVendita = d.LayoutRigheVendita;
        FLayoutModificabile = d.LayoutModificabile;
        LayoutRigheStatoMinimoxConsultazione = d.LayoutRigheStatoMinimoxConsultazione;
        SoloDittaLogin = d.SoloDittaLogin;
    }
    GruppiAbilitati = std::move(d.GruppiAbilitati);
    if (FKLGesAPPENV != nullptr) {
        FKLGesAPPENV->AssegnaDebugging(d.debugging);
        FKLGesAPPENV->argomenti() = std::move(d.argomenti);
        FKLGesAPPENV->classe() = std::move(d.classi);
    }
}

bool TKLGesDatiAziendali::LayoutRigheModificabile() {
    if (FLayoutModificabile != 0) return FLayoutModificabile == 2;
    return ValorePigro(KLDatoPigro::Righe2LayoutModificabile).AsBoolean();
}

// ---------------------------------------------------------------- company of
// the user

void TKLGesDatiAziendali::LeggiDatiDitta() {
    TQueryW9 q;
    q.SetConnection(FDatabase);
    q.SQL.Add(KL_SQL("SELECT D.c_ditta, D.colore_ditta_rgb, sigla_sped_ditta FROM ditte "
                     "D WHERE D.c_ditta = :c_ditta "));
    q.ParamByName("c_ditta")->SetAsInteger(FAppUserDitta);
    q.Open();
    if (q.IsEmpty()) {
        FDittaLetta = false;
        FColoreDitta = -1;
        FSiglaSpedDitta.clear();
        return;
    }
    const auto* colore = q.FieldByName("colore_ditta_rgb");
    FColoreDitta = colore->IsNull() ? -1 : colore->AsInteger();
    FSiglaSpedDitta = FieldText(q, "sigla_sped_ditta");
    FDittaLetta = true;
}

void TKLGesDatiAziendali::SetAppUserDitta(int pi_ditta) {
    if (pi_ditta == FAppUserDitta) return;
    FAppUserDitta = pi_ditta;
    LeggiDatiDitta();
}

int TKLGesDatiAziendali::AppUserColoreDitta() {
    if (!FDittaLetta) LeggiDatiDitta();
    return FColoreDitta;
}

bool TKLGesDatiAziendali::AppUserPerTutteDitte() {
    if (!FPerTutteDitte) {
        TQueryW9 q;
        q.SetConnection(FDatabase);
        q.SQL.Add(KL_SQL("SELECT count(A.c_ditta) as tot_ditte, count(C.c_ditta) as "
                         "n_ditte_abilitate FROM ditte A LEFT "
                         "JOIN tab_utenti_ditte C  ON A.c_ditta = C.c_ditta   AND "
                         "C.c_utente = :c_utente WHERE "
                         "A.annullato = 0 "));
        q.ParamByName("c_utente")->SetAsAnsiString(AppUser);
        q.Open();
        FPerTutteDitte = !SoloDittaLogin && q.FieldByName("tot_ditte")->AsInteger() ==
                                                q.FieldByName("n_ditte_abilitate")->AsInteger();
    }
    return *FPerTutteDitte;
}
