#pragma once
// Company parameters, configuration-file settings and the current user of one
// connection manager. The class's sources are one per concern: the company parameters
// (TKLGesDatiAziendali.cpp), the configuration file with the plug-in time limit
// (TKLGesDatiAziendaliIni.cpp), the week numbers (TKLGesDatiAziendaliSettimane.cpp), the
// current user and the user's company (TKLGesDatiAziendaliUtente.cpp), the server's date
// (TKLGesDatiAziendaliData.cpp) and the printer (TKLGesDatiAziendaliStampante.cpp).
//
// Company parameters live in `tab_valori_aziendali` (user group, program,
// parameter name, value, description). They are read per program into a cache;
// a parameter asked for with GetSetValoreAziendale and missing from the table is
// inserted with its default value and description. Parameter names compare
// without letter case (and without trailing blanks), as SQL Server compares them;
// groups compare exactly.
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/TObjectW9.h"
#include "core/TQueryW9.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

class KLDatabase;
class KLAPPENV;
class TPrinter;
struct EuroRateSettings;

// One cached parameter.
class TKLDatoDatiAziendali : public TObjectW9 {
public:
    std::string Gruppo;
    std::string Dato;
    std::string Valore;
};

// The cached parameters of one program, keyed by group "-" lower-cased name.
class TKLProgramma : public TObjectW9 {
public:
    std::map<std::string, std::unique_ptr<TKLDatoDatiAziendali>> FListaDati;
};

// Company parameters read on first use after Init (group "*", program "*").
enum class KLDatoPigro : int {
    // used by the engines
    GestioneCicli,
    GestioneCicliAlternativi,
    VestizioneContenitori,
    DPArticoloNeutroPrezziOVSoloSeAssente,
    PAESPDBUSAMODELLORADICE,
    PAESPDBRADICEPRIMOLIV,
    ESPDBFERMASEACQUISTO,
    pa_db_Unita_misura_tempi,
    pa_db_Arrotondamento_decimale,
    ValoriNonSignificativiInPrezziOV,
    NCifreCodiceCollo,
    ZoomDefaultAnteprima,
    // kept for the ERP's programs, read by no operation of this library
    ProactiveDiffGiorniProtSped,
    LeadTimeOrdineDtMaxConferma,
    MarchioPreferenzialePerGenOF,
    GestioneLavorazioneContoLavoro,
    ImportaMaterialiInContoLavoro,
    DateOrdineFornitoreDaProposte,
    DateOrdineProduzioneDaPPP,
    EliminazioneProposteProduzione,
    StatoOrdineInAnnullamentoRilasci,
    GestioneRevocheColliOrdiniAnnullati,
    GestioneRevocheColliTrasversale,
    ControlloOFSt0InEliminaPPP,
    CostruzioneDataPrevistaProduzioneOV,
    TipoAbbinamentoCicloPassivo,
    TipologiaLegameImpOrdineGraf,
    TipoVarCriLTPeggiore,
    CategoriaVarCriLTPeggiore,
    ValoreVarCriLTPeggiore,
    Righe2LayoutModificabile,
    AssegnazioneAreaParcheggio,
    PathJsonDistinta,
    CalendarioPerStorico,
    ControlloProduzioneAcquisti,
    NumeroCifrePerArrotondamenti,
    StoreDataPrevistaProduzioneOV,
    CalcoloVolumeCollo,
    PesoVolumeColloDaArticoloMagazzino,
    PrezzoSost1LivInPrezzoPerCompon,
    BloccaEsplosioneRigheGrafiche,
    StatoEstesoColloMinimoPerRevoche,
    StatoOrdinePerAbbinamentoTrasversale,
    SpaccaDdtFattConProgConsegna,
    CifreDopoVirgola,
    FormatDopoVirgola,
    SimboloMigliaia,
    SimboloMigliaiaImporti,
    UtilizzoSnapshot,
    StatoMaxOFPerAutoUpdData,
    StatoMaxOPPerAutoUpdData,
    StatoOFPerOVImpegnato,
    StatoOPPerOVImpegnato,
    Numero // how many there are
};

// How the text of a lazily read parameter becomes its value.
enum class KLConversioneDato {
    Testo,     // kept as text
    Uguale1,   // true exactly when the text is "1"
    Uguale0,   // true exactly when the text is "0"
    Intero,    // text to integer; a non-numeric text raises rtl::EConvertError
    InteroOSei // text to integer; 6 when reading or converting fails
};

struct KLParametroPigro {
    const char* Dato;
    const char* Valore;   // default; nullptr: only read, never inserted
    const char* DsValore; // description stored with the default
    KLConversioneDato Conversione;
};

class TKLGesDatiAziendali : public TObjectW9MT {
public:
    // The connection (primary), the environment and the printer are not owned.
    TKLGesDatiAziendali(KLDatabase* PDatabase, KLAPPENV* PKLGesAPPENV, TPrinter* PStampante = nullptr);
    ~TKLGesDatiAziendali() override;
    TKLGesDatiAziendali(const TKLGesDatiAziendali&) = delete;
    TKLGesDatiAziendali& operator=(const TKLGesDatiAziendali&) = delete;

    KLDatabase* Database() const { return FDatabase; }
    KLAPPENV* KLGesAPPENV() const { return FKLGesAPPENV; }

    // What the euro-pivot rates (KLDBUtili.h) take from these parameters: "RICERCA CAMBIO
    // INVERSO" (inserted with its default when missing), the reference decimals, and the
    // language of the texts: environment's user's when given, else this object's
    // environment's; an unknown reference currency is raised through environment.
    EuroRateSettings RateSettings(KLAPPENV* environment);

    // ---- company parameters
    // The cached value; empty when the parameter does not exist. Inserts nothing.
    std::string GetValoreAziendale(const std::string& Gruppo, const std::string& Programma,
                                   const std::string& Dato);
    // The cached value; when missing, the parameter is inserted with Valore and
    // DsValore unless another process stored it meanwhile, and the value now in
    // force (the stored one, else Valore) is returned.
    std::string GetSetValoreAziendale(const std::string& Gruppo, const std::string& Programma,
                                      const std::string& Dato, const std::string& Valore,
                                      const std::string& DsValore);
    // Caches a value; inserts the row when the table lacks it (a stored value
    // wins over Valore). Returns the value cached. Failures raise 101071.
    std::string SetValoreAziendale(const std::string& Gruppo, const std::string& Programma,
                                   const std::string& Dato, const std::string& Valore,
                                   const std::string& DsValore);
    // Reads the parameters of the connect list (and reloads the cache of "*").
    void Init();

    // Key of a value in the cache: group "-" name in lower case, trailing blanks removed.
    static std::string ChiaveDato(const std::string& Gruppo, const std::string& Dato);

    // ---- week numbers (platform day numbering 1 Sunday .. 7 Saturday)
    rtl::TDateTime KLGetFirstDayFirstWeek(int Anno) const;
    int KLWeekNumber(rtl::TDateTime Data) const;
    int KLYearWeekNumber(rtl::TDateTime Data) const;
    rtl::TDateTime KLDtIni(int anno, int settimana) const;
    // The same with the first day of the week g and the mode given explicitly.
    static rtl::TDateTime FirstDayFirstWeek(int Anno, int g, int mode);
    static int WeekNumber(rtl::TDateTime Data, int g, int mode);
    static int YearWeekNumber(rtl::TDateTime Data, int g, int mode);
    static rtl::TDateTime DtIni(int anno, int settimana, int g, int mode);

    // ---- values read at connect (Init)
    std::string c_valuta_rif, c_valuta_euro, c_valuta_contabile;
    int DecimaliRif = 0;
    double CambioEuroRif = 1;
    // False when no euro rate of the reference currency was found (CambioEuroRif is then 1).
    bool CambioEuroRifTrovato = true;
    int DecimaliMag = 2;
    int DecimaliCambio = 6;
    int stato_controllo_stampe_grafiche = 3;
    bool gestione_colli_logistica = false;
    bool gestione_montaggio_logistica = false;
    bool gestione_produzione_logistica = false;
    bool gestione_merce_arrivo_logistica = false;
    bool gestione_inventario_logistica = false;
    bool gestione_conto_lavoro_logistica = false;
    bool giacenze_negative_in_ubicazioni = false;
    bool gestione_varianti_critiche = false;
    bool gestione_revoche = false;
    bool gestione_revoche_colli = false;
    bool vecchia_descrizione_in_combo = true;
    std::string OrdinamentoElenchi;
    bool GestioneMovimenti = true;
    int KLPAggSettimana = 2;
    int KLPAPrimaSettimanaAnno = 0;
    int KLPAprzArrotondaOgniSconto = 1;
    int KLPAprzMoltiplicaQta = 1;
    int KLPAprzArrotondaSomma = 1;
    int KLPAprzArrotondaOgniScontoOF = 1;
    int KLPAprzMoltiplicaQtaOF = 1;
    int KLPAprzArrotondaSommaOF = 1;
    bool CalcoloTotaliDaComposizioni = false;
    int STATO_MAX_COLLO_PER_RIPRISTINO_STATO_PROD = 35;

    // ---- parameters read on first use after Init
    // The parameter behind a lazily read value: name, default, description, conversion.
    static const KLParametroPigro& ParametroPigro(KLDatoPigro dato);
    // The converted value, read with GetSetValoreAziendale (GetValoreAziendale
    // for the parameters that are never inserted) the first time it is asked
    // for after Init and answered from memory until the next Init.
    const rtl::Variant& ValorePigro(KLDatoPigro dato);

    bool GestioneCicli() { return ValorePigro(KLDatoPigro::GestioneCicli).AsBoolean(); }
    bool GestioneCicliAlternativi() { return ValorePigro(KLDatoPigro::GestioneCicliAlternativi).AsBoolean(); }
    bool VestizioneContenitori() { return ValorePigro(KLDatoPigro::VestizioneContenitori).AsBoolean(); }
    bool DPArticoloNeutroPrezziOVSoloSeAssente() {
        return ValorePigro(KLDatoPigro::DPArticoloNeutroPrezziOVSoloSeAssente).AsBoolean();
    }
    std::string PAESPDBUSAMODELLORADICE() {
        return ValorePigro(KLDatoPigro::PAESPDBUSAMODELLORADICE).AsString();
    }
    std::string PAESPDBRADICEPRIMOLIV() { return ValorePigro(KLDatoPigro::PAESPDBRADICEPRIMOLIV).AsString(); }
    bool ESPDBFERMASEACQUISTO() { return ValorePigro(KLDatoPigro::ESPDBFERMASEACQUISTO).AsBoolean(); }
    std::string pa_db_Unita_misura_tempi() {
        return ValorePigro(KLDatoPigro::pa_db_Unita_misura_tempi).AsString();
    }
    std::string pa_db_Arrotondamento_decimale() {
        return ValorePigro(KLDatoPigro::pa_db_Arrotondamento_decimale).AsString();
    }
    std::string ValoriNonSignificativiInPrezziOV() {
        return ValorePigro(KLDatoPigro::ValoriNonSignificativiInPrezziOV).AsString();
    }
    int NCifreCodiceCollo() { return ValorePigro(KLDatoPigro::NCifreCodiceCollo).AsInteger(); }
    int ZoomDefaultAnteprima() { return ValorePigro(KLDatoPigro::ZoomDefaultAnteprima).AsInteger(); }

    // "CALCOLO VOLUME COLLO" at "1" and at "2".
    bool CalcoloVolumeCollo1() { return ValorePigro(KLDatoPigro::CalcoloVolumeCollo).AsString() == "1"; }
    bool CalcoloVolumeCollo2() { return ValorePigro(KLDatoPigro::CalcoloVolumeCollo).AsString() == "2"; }

    // "TIPO ABBINAMENTO CICLO PASSIVO": one-character flags by position; a
    // position beyond the value's length counts as "0".
    std::string TIPOABBINAMENTOCICLOPASSIVOAE() { return std::string(1, CarattereTACP(1)); }
    std::string TIPOABBINAMENTOCICLOPASSIVOAS() { return std::string(1, CarattereTACP(2)); }
    bool TACPControlloDatiAnagraficiOp() { return CarattereTACP(3) == '1'; }
    bool TACPControlloCentroLavoroOp() { return CarattereTACP(4) == '1'; }
    bool TACPControlloDimSezionaturaOp() { return CarattereTACP(5) == '1'; }
    bool TACPControlloPartProgramOp() { return CarattereTACP(6) == '1'; }
    bool TACPControlloDatiAnagraficiSovrascrittiOp() { return CarattereTACP(7) == '1'; }
    bool TACPControlloDatiSpecificiOp() { return CarattereTACP(8) == '1'; }
    bool TACPControlloDatiAnagraficiCl() { return CarattereTACP(9) == '1'; }
    bool TACPControlloDimSezionaturaCl() { return CarattereTACP(10) == '1'; }
    bool TACPControlloPartProgramCl() { return CarattereTACP(11) == '1'; }
    bool TACPControlloDatiAnagraficiSovrascrittiCl() { return CarattereTACP(12) == '1'; }
    bool TACPControlloDatiSpecificiCl() { return CarattereTACP(13) == '1'; }
    bool TACPControlloDatiAnagraficiAc() { return CarattereTACP(14) == '1'; }
    bool TACPControlloDimSezionaturaAc() { return CarattereTACP(15) == '1'; }
    bool TACPControlloPartProgramAc() { return CarattereTACP(16) == '1'; }
    bool TACPControlloDatiAnagraficiSovrascrittiAc() { return CarattereTACP(17) == '1'; }
    bool TACPControlloDatiSpecificiAc() { return CarattereTACP(18) == '1'; }
    bool TACPControlloDatiRisorseTempiOp() { return CarattereTACP(19) == '1'; }
    bool TACPControlloDatiAnagraficiCicloOp() { return CarattereTACP(20) == '1'; }
    bool TACPControlloDatiAnagraficiCicloCl() { return CarattereTACP(21) == '1'; }
    std::string TIPOABBINAMENTOCICLOPASSIVOAL() { return std::string(1, CarattereTACP(22)); }

    // True when "UTILIZZO SNAPSHOT" is "1" and the database has snapshot
    // isolation switched on; false when the state cannot be read (as on the
    // embedded engine). Read on first use after Init.
    bool snapshot_isolation_on();

    // Number of the automatic-events log: -1 until first read, then 0.
    int IDLogEventiAutomatici();

    // Ask a question of the dialog hook only once; setting it clears the
    // already-asked flag.
    bool UnicaRichiestaSuDialog() const { return FUnicaRichiestaSuDialog; }
    void SetUnicaRichiestaSuDialog(bool value) {
        FUnicaRichiestaSuDialog = value;
        RichiestaSuDialogFatta = false;
    }
    bool RichiestaSuDialogFatta = false;

    // ---- configuration file (read by InizializzaOggetti)
    // Run at every connect: the configuration and the company parameters are read again, and
    // what was read from the database connected before is forgotten: the server's date, the
    // companies the user may work for, the user's language texts (the next SetUser loads them
    // again); the company chosen (SetAppUserDitta) is read again.
    void InizializzaOggetti(bool ControlloPATCH, bool PControllaUtenti, bool PControllaIniFile,
                            bool PControllaCRUFLU, const std::string& PPathKeloIni);

    std::string PathLog;
    std::string GiorniLatenzaLog = "7";
    std::string ReportPath;
    std::string ReportPathGF;
    std::string ReportPersonalizzatiPath;
    std::string BitmapPath = "C:\\Kelo\\Bitmaps\\";
    std::string AS400Path;
    std::string ImportExport = "KELOIMEX";
    std::string DBName = "sqlskelo";
    std::string DBNameFisico = "klsvil";
    std::string DBServerName;
    std::string DBUser = "sa";
    int PacketSize = 4096;
    int LockTimeout = 300000;
    bool AutenticazioneTrusted = false;
    std::string GestioneLavori = "1";
    std::string UtenteImportGrafica;
    std::string ConnessioneMDB;
    std::string ConnessioneSql;
    bool SQLVersion2000 = false;
    // Seconds a plug-in program may run before it is stopped (0 or less: no limit): the
    // environment's KELO_PLUGIN_TIMEOUT when it is set, else 1800; a connect that reads the
    // configuration file takes its [PLUG-IN] TempoMassimo when the file sets one.
    static constexpr int TempoMassimoPlugInPredefinito = 1800;
    // KELO_PLUGIN_TIMEOUT when it is set (a whole number of seconds, else EConvertError naming
    // the variable), else TempoMassimoPlugInPredefinito.
    static int PlugInTimeLimitFromEnvironment();
    int TempoMassimoPlugIn = PlugInTimeLimitFromEnvironment();

    // The configuration file's text as read at connect, with the database
    // passwords kept enciphered (a clear password is enciphered in this copy) so
    // that the text never holds them in the clear. The temporary copy of the file
    // that the connection manager writes from it for other threads
    // (TKLGestoreConnessioni::PathKeloIniThread) holds no password at all: every
    // password value is removed from it.
    const std::string& IniFileText() const { return FIniFileText; }

    void SetDBName(const std::string& ParametroDB) { DBName = ParametroDB; }
    void SetDBNameFisico(const std::string& ParametroDB) { DBNameFisico = ParametroDB; }
    void SetDBServerName(const std::string& ParametroDB) { DBServerName = ParametroDB; }
    void SetDBUserName(const std::string& ParametroDB) { DBUser = ParametroDB; }
    void SetDBPassword(const std::string& ParametroDB) { FDBPassword = ParametroDB; }
    const std::string& GetDBUser() const { return DBUser; }
    const std::string& GetDBPassword() const { return FDBPassword; }
    const std::string& GetDBPasswordStorico() const { return FDBPasswordStorico; }
    int GetLockTimeout() const { return LockTimeout; }
    int GetPacketSize() const { return PacketSize; }
    bool GetAutenticazioneTrusted() const { return AutenticazioneTrusted; }

    // ---- installation (table `versioni`)
    int TipoDatabase = 0;
    bool DatabaseUfficiale = false;
    std::string ServerDBProva, DBProva, ServerDBArchiviazione, DBArchiviazione, AliasDBArchiviazione,
        ServerDBUfficiale, DBUfficiale;
    std::string VersioneDB;
    std::string ClienteInstallazione;

    // ---- current user
    void SetUser(const std::string& Utente);
    void ImpostaDatiUtente(const std::string& ps_Utente);
    const std::string& KLUserName() const { return AppUser; }
    const std::string& KLGroupName() const { return AppUserGroup; }

    std::string AppUser = "*";
    std::string MessageUser = "*";
    std::string AppUserGroup = "*";
    std::string AppUserLingua = "*";
    bool FFirstTime = true;
    std::vector<std::string> GruppiAbilitati;

    std::string PathPdfTemporanei;
    std::string RigaComandoStampaPdf;
    std::string RigaComandoStampaPdfBatch;
    bool ImportAutomaticoOrdiniGrafici = false;
    std::string AgenteCollegato;
    std::string AgenteVecchio;
    int ControlloAttivita = 0;
    int TimerControlloAttivita = 0;
    int LayoutRigheVendita = 0;
    int LayoutRigheStatoMinimoxConsultazione = -1;
    bool SoloDittaLogin = false;
    bool LayoutRigheModificabile();

    // ---- company of the user
    void SetAppUserDitta(int pi_ditta);
    int AppUserDitta() const { return FAppUserDitta; }
    int AppUserColoreDitta();
    const std::string& SiglaSpedDitta() const { return FSiglaSpedDitta; }
    bool AppUserPerTutteDitte();

    // The server's date, queried again whenever the computer's date changes.
    rtl::TDateTime DataOdierna();

    // Name of the printer's current printer (empty when there is none), read on
    // first use and again when it is no longer installed.
    std::string StampanteDiSistema();

private:
    TKLProgramma& CaricaProgramma(const std::string& programma);
    const TKLDatoDatiAziendali* CercaValore(const std::string& Gruppo, const std::string& Programma,
                                            const std::string& Dato);
    void RegistraLettura(const std::string& Dato, const std::string& Valore);
    std::string LeggiValoreDiretto(const std::string& Dato);
    // A user's row of tab_utenti, enabled groups and trace settings, read whole
    // before any of it replaces the current user's.
    struct DatiUtente;
    DatiUtente LeggiDatiUtente(const std::string& Utente);
    void ApplicaDatiUtente(DatiUtente dati);
    void LeggiVersioni();
    void LeggiDatiDitta();
    // What InizializzaOggetti forgets of the database connected before.
    void DimenticaDatiLetti();
    // Language of the texts this object raises and records: the environment's
    // (set with the user), else the current user's.
    std::string LinguaMessaggi() const;

    char CarattereTACP(std::size_t posizione);

    struct ValoreLetto {
        bool letto = false;
        rtl::Variant valore;
    };

    KLDatabase* FDatabase;
    KLAPPENV* FKLGesAPPENV;
    TPrinter* FStampante;
    bool FStampanteLetta = false;
    std::string FNomeStampante;
    std::map<std::string, std::unique_ptr<TKLProgramma>> FListaProgrammi;
    TKLProgramma* FProgrammaNeutro = nullptr;
    TQueryW9 FQueryCustomizeFormArray;

    std::array<ValoreLetto, static_cast<std::size_t>(KLDatoPigro::Numero)> FPigri;
    bool FSnapshotLetto = false;
    bool FSnapshot = false;
    int FIDLogEventiAutomatici = -1;
    bool FUnicaRichiestaSuDialog = false;

    std::string FDBPassword;
    std::string FDBPasswordStorico;
    std::string FIniFileText;

    int FLayoutModificabile = 0;

    int FAppUserDitta = 0;
    bool FDittaLetta = false;
    int FColoreDitta = -1;
    std::string FSiglaSpedDitta;
    std::optional<bool> FPerTutteDitte;

    rtl::TDateTime FDataOdierna = 0;
    rtl::TDateTime FDataComputer = -1;
};
