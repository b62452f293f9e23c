// Company parameters: the cache of `tab_valori_aziendali`, the values read at connect and the
// ones read on first use. The configuration file, the week numbers, the current user, the
// server's date and the printer are in TKLGesDatiAziendali<Ini|Settimane|Utente|Data|Stampante>.cpp.
#include "core/TKLGesDatiAziendali.h"

#include <algorithm>

#include "core/KLAPPENV.h"
#include "core/KLDBUtili.h"
#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/KLMessaggio.h"
#include "core/KLUtilita.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"

namespace {

// Read entries and error 101071 are filed under this name, while the warnings of Init about values
// outside their lists go under ClasseOggetto.
constexpr const char* ClasseDatiAziendali = "KLDATIAZIENDALI";
constexpr const char* ClasseOggetto = "TKLGesDatiAziendali";

// Cuts a comma separated list and trims each piece: "0, 1" gives "0" and "1". Empty pieces are
// kept, so an empty list gives one empty string and a trailing comma adds one at the end.
std::vector<std::string> SplitAllowedValues(const std::string& elenco) {
    std::vector<std::string> out;
    std::string::size_type inizio = 0;
    while (inizio <= elenco.size()) {
        const auto virgola = elenco.find(',', inizio);
        out.push_back(rtl::Trim(
            elenco.substr(inizio, virgola == std::string::npos ? std::string::npos : virgola - inizio)));
        if (virgola == std::string::npos) break;
        // After a trailing comma inizio equals the size of the list; the loop condition allows
        // that value, which is how the last empty piece is produced.
        inizio = virgola + 1;
    }
    return out;
}

} // namespace

// Only stores the pointers and binds the query; no parameter is read here. Init has to run before
// the public values mean anything, and PDatabase must stay alive as long as this object uses it.
TKLGesDatiAziendali::TKLGesDatiAziendali(KLDatabase* PDatabase, KLAPPENV* PKLGesAPPENV, TPrinter* PStampante)
    : TObjectW9MT(PDatabase), FDatabase(PDatabase), FKLGesAPPENV(PKLGesAPPENV), FStampante(PStampante) {
    FQueryCustomizeFormArray.SetConnection(FDatabase);
}

TKLGesDatiAziendali::~TKLGesDatiAziendali() = default;

// ---------------------------------------------------------------- cache

std::string TKLGesDatiAziendali::ChiaveDato(const std::string& Gruppo, const std::string& Dato) {
    // The name is compared without regard to letter case or trailing blanks, the group exactly as
    // given: ("*", "VALUTA EURO ") becomes "*-valuta euro". Loading, searching and storing all
    // build their key here, so a change applies to the three together.
    return Gruppo + "-" + rtl::LowerCase(rtl::TrimRight(Dato));
}

// Returns the cached parameters of one program, reading all its rows at the first request. The map
// owns the object, so the reference holds until Init clears the list. A program without rows is
// cached as well, empty, and is not queried again.
TKLProgramma& TKLGesDatiAziendali::CaricaProgramma(const std::string& programma) {
    // The neutral program serves most lookups of this class, so its object is kept at hand and the
    // map search is skipped. The pointer is null while Init is reloading.
    if (programma == "*" && FProgrammaNeutro != nullptr) return *FProgrammaNeutro;
    if (auto it = FListaProgrammi.find(programma); it != FListaProgrammi.end()) return *it->second;

    auto& entry = FListaProgrammi[programma];
    entry = std::make_unique<TKLProgramma>();
    TQueryW9 q;
    q.SetConnection(FDatabase);
    q.SQL.Add(KL_SQL(" SELECT c_gruppo_utenti, dato, valore  FROM tab_valori_aziendali  "
                     "WHERE c_programma = :c_programma "));
    q.ParamByName("c_programma")->SetAsAnsiString(programma);
    try {
        q.Open();
    } catch (...) {
        // A program whose rows could not be read is not left cached half empty.
        FListaProgrammi.erase(programma);
        throw;
    }
    for (q.First(); !q.Eof(); q.Next()) {
        auto dato = std::make_unique<TKLDatoDatiAziendali>();
        dato->Gruppo = FieldText(q, "c_gruppo_utenti");
        dato->Dato = rtl::LowerCase(FieldText(q, "dato"));
        dato->Valore = FieldText(q, "valore");
        const std::string chiave = ChiaveDato(dato->Gruppo, dato->Dato);
        entry->FListaDati.emplace(chiave,
                                  std::move(dato)); // the first row read wins
    }
    return *entry;
}

// Null means that the cache holds no such parameter, which differs from one stored with an empty
// value; GetSetValoreAziendale relies on this difference. The pointer belongs to the cache and
// must not be kept across Init.
const TKLDatoDatiAziendali* TKLGesDatiAziendali::CercaValore(const std::string& Gruppo,
                                                             const std::string& Programma,
                                                             const std::string& Dato) {
    auto& prog = CaricaProgramma(Programma);
    auto it = prog.FListaDati.find(ChiaveDato(Gruppo, Dato));
    return it == prog.FListaDati.end() ? nullptr : it->second.get();
}

// Traces the value handed to the caller, default or stored. Without an environment there is no
// stack to write to and the read goes untraced.
void TKLGesDatiAziendali::RegistraLettura(const std::string& Dato, const std::string& Valore) {
    if (FKLGesAPPENV != nullptr)
        FKLGesAPPENV->AddInStack("*", ClasseDatiAziendali, 1, 101072, {Dato, Valore});
}

// Reads without storing anything. A missing parameter comes back as an empty string, so a caller
// that must tell missing from empty cannot use this method.
std::string TKLGesDatiAziendali::GetValoreAziendale(const std::string& Gruppo, const std::string& Programma,
                                                    const std::string& Dato) {
    const auto* v = CercaValore(Gruppo, Programma, Dato);
    std::string valore = v != nullptr ? v->Valore : std::string();
    RegistraLettura(Dato, valore);
    return valore;
}

// Returns the value in force afterwards, which need not be the one passed: a row already in the
// table wins over Valore. Callers must therefore go on with the result, as GetSetValoreAziendale
// does.
std::string TKLGesDatiAziendali::SetValoreAziendale(const std::string& Gruppo, const std::string& Programma,
                                                    const std::string& Dato, const std::string& Valore,
                                                    const std::string& DsValore) {
    std::string valore = Valore;
    try {
        auto& prog = CaricaProgramma(Programma);
        const std::string chiave = ChiaveDato(Gruppo, Dato);
        // A parameter already in the cache changes in memory only, and the method returns before
        // any SQL. GetSetValoreAziendale does not reach this branch, because it calls here only
        // after its own search found nothing.
        if (auto it = prog.FListaDati.find(chiave); it != prog.FListaDati.end()) {
            it->second->Valore = valore;
            return valore;
        }
        // The cache may have been filled before another connection added the row, so the table is
        // asked again before a default is inserted.
        TQueryW9 q;
        q.SetConnection(FDatabase);
        q.SQL.Add(KL_SQL("SELECT valore FROM tab_valori_aziendali WHERE c_gruppo_utenti = "
                         ":c_gruppo_utenti   AND "
                         "c_programma = :c_programma  AND dato = :dato"));
        q.ParamByName("c_gruppo_utenti")->SetAsAnsiString(Gruppo);
        q.ParamByName("c_programma")->SetAsAnsiString(Programma);
        q.ParamByName("dato")->SetAsAnsiString(Dato);
        q.Open();
        if (!q.IsEmpty()) {
            valore = FieldText(q, "valore");
        } else {
            // Another connection (a program connecting at the same moment) may store the same
            // parameter between the read and the insert: the row is added only while none exists,
            // and when this insert added none, the value the other one stored is read and kept.
            TQueryW9 ins;
            // UPDLOCK and HOLDLOCK keep the checked key range locked until the statement's
            // transaction ends, so two connections cannot both find the row missing and both
            // insert it.
            ins.SetConnection(FDatabase);
            ins.SQL.Add(
                KL_SQL("INSERT INTO tab_valori_aziendali (c_gruppo_utenti, c_programma, "
                       "dato, valore, ds_valore) "
                       "SELECT :gruppo_utenti, :programma, :dato, :valore, :ds_valore "
                       "WHERE NOT EXISTS (SELECT * FROM tab_valori_aziendali WITH (UPDLOCK, HOLDLOCK) "
                       "WHERE c_gruppo_utenti = :gruppo_utenti AND c_programma = :programma "
                       "AND dato = :dato)"));
            ins.ParamByName("gruppo_utenti")->SetAsAnsiString(Gruppo);
            ins.ParamByName("programma")->SetAsAnsiString(Programma);
            ins.ParamByName("dato")->SetAsAnsiString(Dato);
            ins.ParamByName("valore")->SetAsAnsiString(valore);
            ins.ParamByName("ds_valore")->SetAsAnsiString(DsValore);
            ins.ExecSQL();
            // A count the server does not report (-1) reads the row back too.
            if (ins.RowsAffected() != 1) {
                // The query still holds the empty result of the first read; closing and opening it
                // runs the same SELECT again with the parameters already set.
                q.Close();
                q.Open();
                if (!q.IsEmpty()) valore = FieldText(q, "valore");
            }
        }
        auto dato = std::make_unique<TKLDatoDatiAziendali>();
        dato->Gruppo = Gruppo;
        dato->Dato = Dato;
        dato->Valore = valore;
        // Cached only after the database work succeeded, so a failed insert leaves the parameter
        // missing and the next request tries again.
        prog.FListaDati[chiave] = std::move(dato);
    } catch (const std::exception& e) {
        // Failures of the program load, the reads and the insert all surface as this one error,
        // with the original exception passed along as its cause.
        throw KLExcW9(FDatabase, FKLGesAPPENV, ClasseDatiAziendali, 101071, {}, &e);
    }
    return valore;
}

// Gives the stored value or, when the parameter is missing, stores Valore and gives what is then
// in force. Valore applies to missing parameters only: one stored as an empty string is returned
// empty.
std::string TKLGesDatiAziendali::GetSetValoreAziendale(const std::string& Gruppo,
                                                       const std::string& Programma, const std::string& Dato,
                                                       const std::string& Valore,
                                                       const std::string& DsValore) {
    const auto* v = CercaValore(Gruppo, Programma, Dato);
    std::string valore;
    if (v != nullptr)
        valore = v->Valore;
    else
        valore = SetValoreAziendale(Gruppo, Programma, Dato, Valore, DsValore);
    RegistraLettura(Dato, valore);
    return valore;
}

// ---------------------------------------------------------------- Init

void TKLGesDatiAziendali::Init() {
    // The lazily read values are forgotten along with the cache they came from; otherwise
    // ValorePigro would go on returning those read before this call.
    for (auto& p : FPigri)
        p = ValoreLetto{};
    FSnapshotLetto = false;

    // Closed before its text is replaced, since Init can run again on a query left open by the
    // previous run. It stays open after this method.
    FQueryCustomizeFormArray.Close();
    FQueryCustomizeFormArray.SQL.Clear();
    FQueryCustomizeFormArray.SQL.Add(
        KL_SQL("SELECT nome_campo_db , lower(c_form) as c_form , lower(elenco_utenti) "
               "as "
               "elenco_utenti , elenco_valori_esclusi FROM customize_form_array "));
    FQueryCustomizeFormArray.Open();

    // The pointer refers to an object owned by the list, so it is reset before the list is
    // cleared. Left set, it would dangle and CaricaProgramma("*") below would return it instead of
    // loading the rows.
    FProgrammaNeutro = nullptr;
    FListaProgrammi.clear();
    FProgrammaNeutro = &CaricaProgramma("*");

    // The three currencies have no default: a missing one is read as an empty string and no row is
    // added for it.
    c_valuta_rif = GetValoreAziendale("*", "*", "VALUTA RIFERIMENTO");
    c_valuta_euro = GetValoreAziendale("*", "*", "VALUTA EURO");
    c_valuta_contabile = GetValoreAziendale("*", "*", "VALUTA CONTABILE");

    // Must come before the rate below, because RateSettings copies DecimaliRif into its settings.
    // RateSettings also reads a parameter, so the neutral program has to be loaded by now.
    DecimaliRif = KLNumDecimaliValuta(*FDatabase, c_valuta_rif, LinguaMessaggi());
    int decimali = DecimaliRif;
    double cambioRif = 1;
    bool trovato = true;
    CambioEuroRif = EuroPivotRate(*FDatabase, RateSettings(FKLGesAPPENV), rtl::Today(), 0, c_valuta_rif,
                                  c_valuta_euro, c_valuta_euro, decimali, cambioRif, trovato);
    // The call works on local copies, and the members take over what it leaves in them: the
    // decimals and whether a rate was found.
    DecimaliRif = decimali;
    CambioEuroRifTrovato = trovato;

    // Reads a parameter for the neutral group and program and adds the row with its default when
    // missing, so a first connection fills the table with these parameters.
    auto gs = [&](const char* dato, const char* valore, const char* ds) {
        return GetSetValoreAziendale("*", "*", dato, valore, ds);
    };
    auto intero = [](const std::string& s) { return rtl::StrToInt(s); };
    // Exactly "1" means yes. The default "NO" of the logistics flags thus reads as false, and so
    // would "SI".
    auto uno = [](const std::string& s) { return s == "1"; };

    // The name and the list are borrowed pointers to string literals, while the value is a copy,
    // so the entries stay valid until the check at the end of Init.
    struct Controllo {
        const char* dato;
        std::string valore;
        const char* ammessi;
    };
    std::vector<Controllo> controlli;

    DecimaliMag = intero(gs("N CIFRE DECIMALI PER IMPORTI MAGAZZINO", "2",
                            "INDICA IL NUMERO DI CIFRE DECIMALI OLTRE QUELLA DEL "
                            "CLIENTE PER INDICARE IL PREZZO "
                            "NEL MAGAZZINO"));
    DecimaliCambio =
        intero(gs("N CIFRE DECIMALI PER I CAMBI", "6", "INDICA IL NUMERO DI CIFRE DECIMALI PER I CAMBI"));
    {
        const std::string v = gs("STATO CONTROLLO PRESENZA STAMPE GRAFICA", "3",
                                 "INDICA LO STATO IN CUI EFFETTUARE LE PRESENZA DELLE STAMPE GRAFICHE");
        int n = 0;
        // Text that is not a number falls back to 3, the same value as the default stored for a
        // missing row.
        stato_controllo_stampe_grafiche = rtl::TryStrToInt(v, n) ? n : 3;
    }
    gestione_colli_logistica = uno(gs("GESTIONE COLLI CON LOGISTICA", "NO", "GESTIONE COLLI CON LOGISTICA"));
    gestione_montaggio_logistica =
        uno(gs("GESTIONE MONTAGGIO CON LOGISTICA", "NO", "GESTIONE MONTAGGIO CON LOGISTICA"));
    gestione_produzione_logistica =
        uno(gs("GESTIONE PRODUZIONE CON LOGISTICA", "NO", "GESTIONE PRODUZIONE CON LOGISTICA"));
    gestione_merce_arrivo_logistica =
        uno(gs("GESTIONE MERCE ARRIVO CON LOGISTICA", "NO", "GESTIONE MERCE ARRIVO CON LOGISTICA"));
    gestione_inventario_logistica =
        uno(gs("GESTIONE INVENTARIO CON LOGISTICA", "NO", "GESTIONE INVENTARIO CON LOGISTICA"));
    gestione_conto_lavoro_logistica =
        uno(gs("GESTIONE CONTO LAVORO CON LOGISTICA", "NO", "GESTIONE CONTO LAVORO CON LOGISTICA"));
    giacenze_negative_in_ubicazioni =
        uno(gs("GIACENZE NEGATIVE IN UBICAZIONI", "NO", "AMMETTI GIACENZE NEGATIVE IN UBICAZIONI"));
    gestione_varianti_critiche =
        uno(gs("GESTIONE VARIANTI CRITICHE", "0", "GESTIONE VARIANTI CRITICHE: 1-Si 0-No"));
    gestione_revoche = uno(gs("GESTIONE REVOCHE ATTIVA", "0", "SE VALE 1 ATTIVA LA GESTIONE REVOCHE"));
    gestione_revoche_colli =
        uno(gs("GESTIONE REVOCHE COLLI ATTIVA", "0", "SE VALE 1 ATTIVA LA GESTIONE REVOCHE DEI COLLI"));
    // The test is for "0", unlike the flags above: the old description is on when the parameter
    // asks for the description alone.
    vecchia_descrizione_in_combo =
        gs("GESTIONE DESCRIZIONE COMBO", "0", "0-SOLO DESCRIZIONE 1-CODICE E DESCRIZIONE") == "0";
    OrdinamentoElenchi =
        gs("ORDINAMENTO ELENCHI", "", "ORDINAMENTO PER CODICE O DESCRIZIONE NEGLI OGGETTI KELO");

    // Reads like gs and also queues the value with its allowed list. The check comes after all the
    // reads, so that one warning entry can gather every value outside its list.
    auto controllato = [&](const char* dato, const char* valore, const char* ds, const char* ammessi) {
        std::string v = gs(dato, valore, ds);
        controlli.push_back({dato, v, ammessi});
        return v;
    };
    GestioneMovimenti = uno(
        controllato("GESTIONE MOVIMENTI", "1", "0-GESTIONE MOVIMENTI NO 1-GESTIONE MOVIMENTI SI", "0, 1"));
    // The conversion does not wait for the check: a stored "9" makes this member 9, and Init then
    // only adds a warning.
    KLPAggSettimana = intero(
        controllato("PRIMO GIORNO SETTIMANA", "2", "1-DOMENICA, 2-LUNEDI...7-SABATO", "1, 2, 3, 4, 5, 6, 7"));
    KLPAPrimaSettimanaAnno = intero(
        controllato("PRIMA SETTIMANA ANNO", "0",
                    "1-IL 1/1 INIZIA SETT 1; 0-LA SETT 1 PARTE IL GIORNO DEL P.A. PR.GG.SETT", "0, 1, 2"));
    // Shared by the plain parameters and their OF counterparts, so both rows are stored with the
    // same description.
    static const char* const DsMoltiplica =
        "1-DOPO SOMMA CON ARR.; 2-DOPO SOMMA SENZA ARR.; 3-DOPO SCONTI CON ARR.";
    static const char* const DsSomma = "1-ARR. SOMME PARZIALI; 2-ARR. SOMMA FINALE; 3-NON ARROTONDA";
    KLPAprzArrotondaOgniSconto = intero(controllato("ARROTONDA OGNI SCONTO", "1", "1-SI; 2-NO", "1, 2"));
    KLPAprzMoltiplicaQta = intero(controllato("MOLTIPLICA QTA", "1", DsMoltiplica, "1, 2, 3, 4"));
    KLPAprzArrotondaSomma = intero(controllato("ARROTONDA SOMMA", "1", DsSomma, "1, 2, 3"));
    KLPAprzArrotondaOgniScontoOF = intero(controllato("ARROTONDA OF OGNI SCONTO", "1", "1-SI; 2-NO", "1, 2"));
    KLPAprzMoltiplicaQtaOF = intero(controllato("MOLTIPLICA OF QTA", "1", DsMoltiplica, "1, 2, 3, 4"));
    KLPAprzArrotondaSommaOF = intero(controllato("ARROTONDA OF SOMMA", "1", DsSomma, "1, 2, 3"));
    // Read without a default: when the row is missing the flag is false and the table is left as
    // it is.
    CalcoloTotaliDaComposizioni = uno(GetValoreAziendale("*", "*", "PREZZO COMPOSIZIONI IN TOTALI"));
    STATO_MAX_COLLO_PER_RIPRISTINO_STATO_PROD = intero(
        gs("STATO MAX COLLO IN RIPRISTINO STATO PROD", "35", "STATO_MAX_COLLO_PER_RIPRISTINO_STATO_PROD"));

    std::string avvisi;
    // Values are compared as text, not as numbers: a stored "01" is reported against "1, 2"
    // although it equals 1 as a number. Nothing is corrected here; the members keep what was read.
    for (const auto& c : controlli) {
        bool ammesso = false;
        for (const auto& a : SplitAllowedValues(c.ammessi))
            ammesso = ammesso || a == c.valore;
        if (!ammesso) avvisi += "\r\n" + KLMessaggio(LinguaMessaggi(), 108311, {c.dato, c.valore, c.ammessi});
    }
    // All the warnings go out as one entry, each on its own line thanks to the leading line break.
    // Without an environment they are dropped.
    if (!avvisi.empty() && FKLGesAPPENV != nullptr)
        FKLGesAPPENV->AddInStackStr("*", ClasseOggetto, avvisi, 2);
}

// ---------------------------------------------------------------- lazily read
// parameters

namespace {

using C = KLConversioneDato;

// One row per KLDatoPigro, in its order. Parameters the ERP documents without a
// description of their own are stored with their name as description.
constexpr KLParametroPigro ParametriPigri[] = {
    {"GESTIONE CICLI", nullptr, nullptr, C::Uguale1},
    {"GESTIONE CICLI ALTERNATIVI", "0", "SE VALE 1 ATTIVA LA GESTIONE DEI CICLI ALTERNATIVI", C::Uguale1},
    {"VESTIZIONE_CON_CONTENITORI", "", "UTILIZZA I CONTENITORI NELLE STORE DI VESTIZIONE", C::Uguale1},
    {"DP ARTICOLO NEUTRO SOLO SE ASSENTE", nullptr, nullptr, C::Uguale1},
    {"ESP DB USA MODELLO RADICE", nullptr, nullptr, C::Testo},
    {"ESP DB RADICE PRIMO LIV", "0",
     "0-NON BLOCCA L'ESPLOSIONE DI UNA RIGA ORDINE PRIMA GESTITA AL MONTAGGIO", C::Testo},
    {"ESP DB FERMA SE ACQUISTO", "0", "0-PROSEGUI ESPLOSIONE SUI FIGLI; 1-FERMA ESPLOSIONE SUI FIGLI",
     C::Uguale1},
    {"UNITA DI MISURA DEI TEMPI", "0", "0: secondi; 1:minuti,secondi", C::Testo},
    {"ARROTONDAMENTO DECIMALE", "2", "Num. Cifre decimali", C::Testo},
    {"VALORI NON SIGNIFICATIVI IN PREZZI OV", "0",
     "0: USO IL PRIMO NON SIGNIFICATIVO IN GRIGLIA; 1: USO IL PRIMO NON SIGNIFICATIVO A LISTINO", C::Testo},
    {"N. CIFRE CODICE COLLO", "6", "Per n=6 se > 1000000 inizia la numerazione con le lettere",
     C::InteroOSei},
    {"ZOOM DEFAULT ANTEPRIMA", "100", "ZOOM DI DEFAULT IN ANTEPRIMA", C::Intero},

    {"PROACTIVE - DIFF. GIORNI PROT.SPED.", "0", "PROACTIVE - DIFF. GIORNI PROT.SPED.", C::Testo},
    {"LEAD TIME ORDINE DT MAX CONFERMA", "0", "LEAD TIME ORDINE DT MAX CONFERMA", C::Testo},
    {"MARCHIO PREFERENZIALE PER GEN OF", "*", "MARCHIO PREFERENZIALE PER GEN OF", C::Testo},
    {"GESTIONE LAVORAZIONE CONTO LAVORO", "0", "GESTIONE LAVORAZIONE CONTO LAVORO", C::Testo},
    {"IMPORTA MATERIALI IN CONTO LAVORO", "0", "IMPORTA MATERIALI IN CONTO LAVORO", C::Testo},
    {"DATE ORDINE FORNITORE DA PROPOSTE", "1", "DATE ORDINE FORNITORE DA PROPOSTE", C::Testo},
    {"DATE ORDINE PRODUZIONE DA PPP", "0", "DATE ORDINE PRODUZIONE DA PPP", C::Testo},
    {"ELIMINAZIONE PROPOSTE PRODUZIONE", "0", "ELIMINAZIONE PROPOSTE PRODUZIONE", C::Testo},
    {"STATO ORDINE IN ANNULLAMENTO RILASCI", "0", "STATO ORDINE IN ANNULLAMENTO RILASCI", C::Uguale0},
    {"GESTIONE REVOCHE COLLI ORDINI ANNULLATI", "0", "GESTIONE REVOCHE COLLI ORDINI ANNULLATI", C::Testo},
    {"GESTIONE REVOCHE COLLI TRASVERSALE", "0", "GESTIONE REVOCHE COLLI TRASVERSALE", C::Testo},
    {"CONTROLLO OF ST 0 IN ELIMINA PPP", "0", "CONTROLLO OF ST 0 IN ELIMINA PPP", C::Testo},
    {"COSTRUZIONE DATA PREVISTA PRODUZIONE OV", "DTATP;DTCONCONF;DTCONCONC;DTCONPREV;DTCONRIC;DTAPP",
     "COSTRUZIONE DATA PREVISTA PRODUZIONE OV", C::Testo},
    {"TIPO ABBINAMENTO CICLO PASSIVO", "0", "TIPO ABBINAMENTO CICLO PASSIVO", C::Testo},
    {"TIPOLOGIA LEGAME IMP ORDINE GRAF", "0", "TIPOLOGIA LEGAME IMP ORDINE GRAF", C::Testo},
    {"TIPO VAR CRI LT PEGGIORE", "*", "TIPO VAR CRI LT PEGGIORE", C::Testo},
    {"CATEGORIA VAR CRI LT PEGGIORE", "*", "CATEGORIA VAR CRI LT PEGGIORE", C::Testo},
    {"VALORE VAR CRI LT PEGGIORE", "*", "VALORE VAR CRI LT PEGGIORE", C::Testo},
    {"RIGHE 2 LAYOUT MODIFICABILE", "1", "RIGHE 2 LAYOUT MODIFICABILE", C::Uguale1},
    {"ASSEGNAZIONE AREA PARCHEGGIO", "0", "ASSEGNAZIONE AREA PARCHEGGIO", C::Testo},
    {"PATH JSON DISTINTA", "/srv/kelo/distinte/json/", "PATH JSON DISTINTA", C::Testo},
    {"CALENDARIO PER STORICO", "*", "CALENDARIO PER STORICO", C::Testo},
    {"CONTROLLO PRODUZIONE ACQUISTI", "0", "CONTROLLO PRODUZIONE ACQUISTI", C::Testo},
    {"NUMERO CIFRE PER ARROTONDAMENTI", "4", "NUMERO CIFRE PER ARROTONDAMENTI", C::Testo},
    {"STORE DATA PREVISTA PRODUZIONE OV", "0", "STORE DATA PREVISTA PRODUZIONE OV", C::Testo},
    {"CALCOLO VOLUME COLLO", "0", "CALCOLO VOLUME COLLO", C::Testo},
    {"PESO VOLUME COLLO DA ARTICOLO MAGAZZINO", "0", "PESO VOLUME COLLO DA ARTICOLO MAGAZZINO", C::Testo},
    {"PREZZO SOST.1°LIV. IN PREZZO PER COMPON.", "0", "PREZZO SOST.1°LIV. IN PREZZO PER COMPON.", C::Testo},
    {"BLOCCA ESPLOSIONE RIGHE GRAFICHE", "1", "BLOCCA ESPLOSIONE RIGHE GRAFICHE", C::Testo},
    {"STATO ESTESO COLLO MINIMO PER REVOCHE", "0", "STATO ESTESO COLLO MINIMO PER REVOCHE", C::Testo},
    {"STATO ORDINE PER ABBINAMENTO TRASVERSALE", "0", "STATO ORDINE PER ABBINAMENTO TRASVERSALE", C::Testo},
    {"SPACCA DDT/FATT CON PROG CONSEGNA", "0", "SPACCA DDT/FATT CON PROG CONSEGNA", C::Testo},
    {"CIFRE DOPO VIRGOLA", "4", "CIFRE DOPO VIRGOLA", C::Testo},
    {"FORMAT DOPO VIRGOLA", "0", "FORMAT DOPO VIRGOLA", C::Testo},
    {"SIMBOLO MIGLIAIA", "0", "SIMBOLO MIGLIAIA", C::Testo},
    {"SIMBOLO MIGLIAIA IMPORTI", "0", "SIMBOLO MIGLIAIA IMPORTI", C::Testo},
    {"UTILIZZO SNAPSHOT", "0", "UTILIZZO SNAPSHOT", C::Uguale1},
    {"STATO MAX OF PER AUTO UPD DATA", "0", "STATO MAX OF PER AUTO UPD DATA", C::Testo},
    {"STATO MAX OP PER AUTO UPD DATA", "0", "STATO MAX OP PER AUTO UPD DATA", C::Testo},
    {"STATO OF PER OV IMPEGNATO", "0", "STATO OF PER OV IMPEGNATO", C::Testo},
    {"STATO OP PER OV IMPEGNATO", "0", "STATO OP PER OV IMPEGNATO", C::Testo},
};
// Only the number of rows is checked. Two rows in the wrong order would still compile, and each
// KLDatoPigro value would then read the other's parameter, so a new row goes at the position of
// its enumerator.
static_assert(std::size(ParametriPigri) == static_cast<std::size_t>(KLDatoPigro::Numero),
              "one row per lazily read parameter");

} // namespace

const KLParametroPigro& TKLGesDatiAziendali::ParametroPigro(KLDatoPigro dato) {
    // The enumerator is the row index; Numero is the count of rows and not a valid argument.
    return ParametriPigri[static_cast<std::size_t>(dato)];
}

// Reads and converts a parameter at its first request and returns the kept result afterwards. A
// later change in the table or in the cache is not seen until Init resets the entry.
const rtl::Variant& TKLGesDatiAziendali::ValorePigro(KLDatoPigro dato) {
    ValoreLetto& letto = FPigri[static_cast<std::size_t>(dato)];
    if (letto.letto) return letto.valore;
    const KLParametroPigro& p = ParametroPigro(dato);
    auto leggi = [&] {
        // A row without a default is only read, so a missing parameter gives empty text or false
        // and is not added to the table; the other rows store their default.
        return p.Valore == nullptr ? GetValoreAziendale("*", "*", p.Dato)
                                   : GetSetValoreAziendale("*", "*", p.Dato, p.Valore, p.DsValore);
    };
    switch (p.Conversione) {
    case KLConversioneDato::Testo:
        letto.valore = rtl::Variant(leggi());
        break;
    case KLConversioneDato::Uguale1:
        letto.valore = rtl::Variant(leggi() == "1");
        break;
    case KLConversioneDato::Uguale0:
        letto.valore = rtl::Variant(leggi() == "0");
        break;
    case KLConversioneDato::Intero:
        letto.valore = rtl::Variant(rtl::StrToInt(leggi()));
        break;
    case KLConversioneDato::InteroOSei: {
        // The number of digits always gets a usable result: text that is not a number and a failed
        // read both give 6. That 6 is then kept like a value read, until the next Init.
        int32_t n = 6;
        try {
            if (!rtl::TryStrToInt(leggi(), n)) n = 6;
        } catch (const std::exception&) {
            n = 6;
        }
        letto.valore = rtl::Variant(n);
        break;
    }
    }
    // Set after the conversion, so an exception above leaves the entry unread and the next call
    // tries again.
    letto.letto = true;
    return letto.valore;
}

// Positions count from 1. With the value "012", position 2 gives '1' and position 4, past the end,
// gives '0'; a short value therefore acts as if filled up with zeros.
char TKLGesDatiAziendali::CarattereTACP(std::size_t posizione) {
    const std::string& valore = ValorePigro(KLDatoPigro::TipoAbbinamentoCicloPassivo).AsString();
    return posizione <= valore.size() ? valore[posizione - 1] : '0';
}

// True only when the parameter asks for snapshots and the database has them switched on. The
// server is not queried while the parameter is off, and the answer, a failure included, is kept
// until Init.
bool TKLGesDatiAziendali::snapshot_isolation_on() {
    if (!FSnapshotLetto) {
        FSnapshot = false;
        if (ValorePigro(KLDatoPigro::UtilizzoSnapshot).AsBoolean()) {
            // A catalogue view of SQL Server; any failure (another engine, no
            // rights on the view) means no snapshot isolation.
            try {
                TQueryW9 q;
                q.SetConnection(FDatabase);
                q.SQL.Add(KL_SQL_SERVER(
                    "SELECT snapshot_isolation_state FROM sys.databases WHERE name = DB_NAME() "));
                q.Open();
                // Only state 1 counts as on; a database still switching the option on or off is
                // treated as not having it.
                FSnapshot = !q.IsEmpty() && q.Fields(0)->AsInteger() == 1;
            } catch (const std::exception&) {
                FSnapshot = false;
            }
        }
        FSnapshotLetto = true;
    }
    return FSnapshot;
}

int TKLGesDatiAziendali::IDLogEventiAutomatici() {
    if (FIDLogEventiAutomatici < 0) FIDLogEventiAutomatici = 0;
    return FIDLogEventiAutomatici;
}

// ---------------------------------------------------------------- rates and messages

EuroRateSettings TKLGesDatiAziendali::RateSettings(KLAPPENV* environment) {
    EuroRateSettings settings;
    // The environment is handed on exactly as received, null included; the fallback to the
    // object's own environment below serves the language alone.
    settings.raisingEnvironment = environment;
    // Texts raised by the rates are in the language of the environment's user.
    KLAPPENV* env = environment != nullptr ? environment : FKLGesAPPENV;
    settings.language = env != nullptr ? env->LinguaMessaggi() : KLLinguaCompilata;
    // Looks like a plain read but adds the parameter with "0" when it is missing, so building the
    // settings can write to the table.
    settings.inverseSearch =
        rtl::StrToInt(GetSetValoreAziendale("*", "*", "RICERCA CAMBIO INVERSO", "0",
                                            "0=NO; 1=SI; USATO IN REPERIMENTO DEI CAMBI")) == 1;
    // Holds the value of the moment: Init sets DecimaliRif before its own call, and settings built
    // earlier would carry whatever was there.
    settings.referenceDecimals = DecimaliRif;
    return settings;
}

std::string TKLGesDatiAziendali::LinguaMessaggi() const {
    // Without an environment the language falls back to AppUserLingua, whereas RateSettings falls
    // back to KLLinguaCompilata.
    return FKLGesAPPENV != nullptr ? FKLGesAPPENV->LinguaMessaggi() : AppUserLingua;
}
