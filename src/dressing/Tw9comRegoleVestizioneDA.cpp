#include "dressing/Tw9comRegoleVestizioneDA.h"

#include "core/KLCreaCampi.h"
#include "core/KLDatabase.h"
#include "core/KLUtilita.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Exception.h"

#include <cctype>

namespace {

const char* const SqlRegolePiatte =
    KL_SQL("EXEC dbo.w9_sp_leggi_regole_vestizione_new :c_famiglia, :c_modello, :c_griglia, :c_listino, "
           ":c_articolo, :c_articolo_alias,:c_neutra, :fg_tipo_reperimento, :c_canale ");

// The container batch, line by line; lines 10 to 17 are completed with their rows.
const char* const SqlContenitoreDichiarazioni[] = {
    KL_SQL_PART("DECLARE @articolo_contenitore ContenitoreTableType,"),
    KL_SQL_PART("@famiglia_contenitore ContenitoreTableType,"),
    KL_SQL_PART("@modello_contenitore ContenitoreTableType,"),
    KL_SQL_PART("@griglia_contenitore ContenitoreTableType,"),
    KL_SQL_PART("@gruppo_contenitore ContenitoreTableType,"),
    KL_SQL_PART("@gruppo_vestizione ContenitoreTableType,"),
    KL_SQL_PART("@categorie ContenitoreTableType,"),
    KL_SQL_PART("@gruppi_categorie ContenitoreTableType"),
    KL_SQL_PART("SET NOCOUNT ON"),
};
const char* const SqlInserisciGruppoVestizione = KL_SQL_PART("INSERT INTO @gruppo_vestizione VALUES ");
const char* const SqlInserisciArticoloContenitore = KL_SQL_PART("INSERT INTO @articolo_contenitore VALUES ");
const char* const SqlInserisciFamigliaContenitore = KL_SQL_PART("INSERT INTO @famiglia_contenitore VALUES ");
const char* const SqlInserisciModelloContenitore = KL_SQL_PART("INSERT INTO @modello_contenitore VALUES ");
const char* const SqlInserisciGrigliaContenitore = KL_SQL_PART("INSERT INTO @griglia_contenitore VALUES ");
const char* const SqlInserisciGruppoContenitore = KL_SQL_PART("INSERT INTO @gruppo_contenitore VALUES ");
const char* const SqlInserisciCategorie = KL_SQL_PART("INSERT INTO @categorie VALUES ");
const char* const SqlInserisciGruppiCategorie = KL_SQL_PART("INSERT INTO @gruppi_categorie VALUES ");
const char* const SqlNoCountOff = KL_SQL_PART("SET NOCOUNT OFF");
const char* const SqlEseguiContenitore = KL_SQL_PART(
    "EXEC dbo.w9_sp_leggi_regole_vestizione_contentitore :c_famiglia, :c_modello, :c_griglia, :c_listino, "
    ":c_articolo, :c_articolo_alias,:c_neutra, :fg_tipo_reperimento, :c_canale, :fg_proprieta_contesto, "
    "@gruppo_vestizione, @articolo_contenitore, @famiglia_contenitore, @modello_contenitore, "
    "@griglia_contenitore, @gruppo_contenitore, @categorie, @gruppi_categorie");
KL_SQL_SAMPLE(
    "DECLARE @articolo_contenitore ContenitoreTableType,\n"
    "@famiglia_contenitore ContenitoreTableType,\n"
    "@modello_contenitore ContenitoreTableType,\n"
    "@griglia_contenitore ContenitoreTableType,\n"
    "@gruppo_contenitore ContenitoreTableType,\n"
    "@gruppo_vestizione ContenitoreTableType,\n"
    "@categorie ContenitoreTableType,\n"
    "@gruppi_categorie ContenitoreTableType\n"
    "SET NOCOUNT ON\n"
    "INSERT INTO @gruppo_vestizione VALUES (:c_neutra),('GV1')\n"
    "INSERT INTO @articolo_contenitore VALUES (:c_neutra),('A1'),('A''2')\n"
    "INSERT INTO @famiglia_contenitore VALUES (:c_neutra)\n"
    "INSERT INTO @modello_contenitore VALUES (:c_neutra)\n"
    "INSERT INTO @griglia_contenitore VALUES (:c_neutra)\n"
    "INSERT INTO @gruppo_contenitore VALUES (:c_neutra)\n"
    "INSERT INTO @categorie VALUES ('COL'),('MAN')\n"
    "INSERT INTO @gruppi_categorie VALUES ('GCOL')\n"
    "SET NOCOUNT OFF\n"
    "EXEC dbo.w9_sp_leggi_regole_vestizione_contentitore :c_famiglia, :c_modello, :c_griglia, "
    ":c_listino, :c_articolo, :c_articolo_alias,:c_neutra, :fg_tipo_reperimento, :c_canale, "
    ":fg_proprieta_contesto, @gruppo_vestizione, @articolo_contenitore, @famiglia_contenitore, "
    "@modello_contenitore, @griglia_contenitore, @gruppo_contenitore, @categorie, @gruppi_categorie");

const char* const RigaNeutra = "(:c_neutra)";

bool Vuota(const std::string& PLista) {
    return PLista.empty() || PLista == "*";
}

// The rows of a container or group list: the neutral row, then the list's own rows.
std::string RigheConNeutra(const std::string& PLista) {
    return Vuota(PLista) ? std::string(RigaNeutra) : std::string(RigaNeutra) + "," + PLista;
}

// The rows of a category list: the list as it is; the neutral row when it holds no code,
// since an insert needs at least one row.
std::string RigheCategorie(const std::string& PLista) {
    return Vuota(PLista) ? std::string(RigaNeutra) : PLista;
}

void ControllaLista(const std::string& PLista, const char* PNome) {
    if (!Tw9comRegoleVestizioneDA::ListaValida(PLista))
        throw rtl::Exception(std::string("Dressing rules: the list ") + PNome +
                             " is not a list of quoted codes in parentheses: " + PLista);
}

std::string Testo(const data::StringField* PCampo) {
    return PCampo->IsNull() ? std::string() : PCampo->AsString();
}

int32_t Intero(const data::Field* PCampo) {
    return PCampo->IsNull() ? 0 : PCampo->AsInteger();
}

std::optional<rtl::TDateTime> Data(const data::DateTimeField* PCampo) {
    if (PCampo->IsNull()) return std::nullopt;
    return PCampo->AsDateTime();
}

} // namespace

void Tw9comRegoleVestizioneBE::CreaFields(data::Dataset* PDataset) {
    n_id = KLCreaIntegerField(PDataset, "n_id");
    fg_not = KLCreaIntegerField(PDataset, "fg_not");
    c_articolo = KLCreaStringField(PDataset, "c_articolo");
    c_categoria = KLCreaStringField(PDataset, "c_categoria");
    c_gruppo_categoria = KLCreaStringField(PDataset, "c_gruppo_categoria");
    c_valore = KLCreaStringField(PDataset, "c_valore");
    for (std::size_t i = 0; i < c_valori.size(); ++i)
        c_valori[i] = KLCreaStringField(PDataset, "c_valore_" + std::to_string(i + 1));
    fg_su_stato_variante = KLCreaWordField(PDataset, "fg_su_stato_variante");
    fg_stato_variante = KLCreaIntegerField(PDataset, "fg_stato_variante");
    fg_su_inclus_esclus = KLCreaWordField(PDataset, "fg_su_inclus_esclus");
    fg_inclus_esclus = KLCreaIntegerField(PDataset, "fg_inclus_esclus");
    fg_su_opzione_standard = KLCreaWordField(PDataset, "fg_su_opzione_standard");
    fg_opzione_standard = KLCreaIntegerField(PDataset, "fg_opzione_standard");
    fg_su_fuori_linea_commerciale = KLCreaWordField(PDataset, "fg_su_fuori_linea_commerciale");
    fg_fuori_linea_commerciale = KLCreaWordField(PDataset, "fg_fuori_linea_commerciale");
    dt_fuori_linea = KLCreaDateTimeField(PDataset, "dt_fuori_linea");
    dt_in_linea = KLCreaDateTimeField(PDataset, "dt_in_linea");
    fg_su_ord_valore = KLCreaWordField(PDataset, "fg_su_ord_valore");
    n_ord_valore = KLCreaIntegerField(PDataset, "n_ord_valore");
    fg_su_ord_categoria = KLCreaWordField(PDataset, "fg_su_ord_categoria");
    n_ord_categoria = KLCreaIntegerField(PDataset, "n_ord_categoria");
    fg_su_non_obbligatorio = KLCreaWordField(PDataset, "fg_su_non_obbligatorio");
    fg_non_obbligatorio = KLCreaWordField(PDataset, "fg_non_obbligatorio");
    dt_inizio_validita = KLCreaDateTimeField(PDataset, "dt_inizio_validita");
    dt_fine_validita = KLCreaDateTimeField(PDataset, "dt_fine_validita");
    c_gruppo_vestizione = KLCreaStringField(PDataset, "c_gruppo_vestizione");
    fg_proprieta_contesto = KLCreaIntegerField(PDataset, "fg_proprieta_contesto");
    c_famiglia_contenitore = KLCreaStringField(PDataset, "c_famiglia_contenitore");
    c_modello_contenitore = KLCreaStringField(PDataset, "c_modello_contenitore");
    c_griglia_varianti_contenitore = KLCreaStringField(PDataset, "c_griglia_varianti_contenitore");
    c_articolo_contenitore = KLCreaStringField(PDataset, "c_articolo_contenitore");
    c_gruppo_vestizione_contenitore = KLCreaStringField(PDataset, "c_gruppo_vestizione_contenitore");
    c_categoria_contenitore = KLCreaStringField(PDataset, "c_categoria_contenitore");
    fg_su_altri_valori = KLCreaIntegerField(PDataset, "fg_su_altri_valori");
    fg_elenco_valori_incluso = KLCreaWordField(PDataset, "fg_elenco_valori_incluso");
    elenco_valori = KLCreaStringField(PDataset, "elenco_valori");
    c_tipo_regola = KLCreaStringField(PDataset, "c_tipo_regola");
    fg_articolo = KLCreaIntegerField(PDataset, "fg_articolo");
    fg_articolo_contenitore = KLCreaIntegerField(PDataset, "fg_articolo_contenitore");
    fg_gruppo = KLCreaIntegerField(PDataset, "fg_gruppo");
    fg_gruppo_contenitore = KLCreaIntegerField(PDataset, "fg_gruppo_contenitore");
    n_vars = KLCreaIntegerField(PDataset, "n_vars");
}

DressingRuleRecord Tw9comRegoleVestizioneBE::Record() const {
    DressingRuleRecord r;
    r.n_id = Intero(n_id);
    r.fg_not = Intero(fg_not);
    r.c_articolo = Testo(c_articolo);
    r.c_categoria = Testo(c_categoria);
    r.c_gruppo_categoria = Testo(c_gruppo_categoria);
    r.c_valore = Testo(c_valore);
    for (std::size_t i = 0; i < c_valori.size(); ++i)
        r.c_valori[i] = Testo(c_valori[i]);
    r.fg_su_stato_variante = Intero(fg_su_stato_variante);
    r.fg_stato_variante = Intero(fg_stato_variante);
    r.fg_su_inclus_esclus = Intero(fg_su_inclus_esclus);
    r.fg_inclus_esclus = Intero(fg_inclus_esclus);
    r.fg_su_opzione_standard = Intero(fg_su_opzione_standard);
    r.fg_opzione_standard = Intero(fg_opzione_standard);
    r.fg_su_fuori_linea_commerciale = Intero(fg_su_fuori_linea_commerciale);
    r.fg_fuori_linea_commerciale = Intero(fg_fuori_linea_commerciale);
    r.dt_fuori_linea = Data(dt_fuori_linea);
    r.dt_in_linea = Data(dt_in_linea);
    r.fg_su_ord_valore = Intero(fg_su_ord_valore);
    r.n_ord_valore = Intero(n_ord_valore);
    r.fg_su_ord_categoria = Intero(fg_su_ord_categoria);
    r.n_ord_categoria = Intero(n_ord_categoria);
    r.fg_su_non_obbligatorio = Intero(fg_su_non_obbligatorio);
    r.fg_non_obbligatorio = Intero(fg_non_obbligatorio);
    r.dt_inizio_validita = Data(dt_inizio_validita);
    r.dt_fine_validita = Data(dt_fine_validita);
    r.c_gruppo_vestizione = Testo(c_gruppo_vestizione);
    r.fg_proprieta_contesto = Intero(fg_proprieta_contesto);
    r.c_famiglia_contenitore = Testo(c_famiglia_contenitore);
    r.c_modello_contenitore = Testo(c_modello_contenitore);
    r.c_griglia_varianti_contenitore = Testo(c_griglia_varianti_contenitore);
    r.c_articolo_contenitore = Testo(c_articolo_contenitore);
    r.c_gruppo_vestizione_contenitore = Testo(c_gruppo_vestizione_contenitore);
    r.c_categoria_contenitore = Testo(c_categoria_contenitore);
    r.fg_su_altri_valori = Intero(fg_su_altri_valori);
    r.fg_elenco_valori_incluso = Intero(fg_elenco_valori_incluso);
    r.elenco_valori = Testo(elenco_valori);
    r.c_tipo_regola = Testo(c_tipo_regola);
    r.fg_articolo = Intero(fg_articolo);
    r.fg_articolo_contenitore = Intero(fg_articolo_contenitore);
    r.fg_gruppo = Intero(fg_gruppo);
    r.fg_gruppo_contenitore = Intero(fg_gruppo_contenitore);
    r.n_vars = Intero(n_vars);
    return r;
}

Tw9comRegoleVestizioneDA::Tw9comRegoleVestizioneDA(KLDatabase* PConnessionePrimaria)
    : Tw9comRegoleVestizioneBE(PConnessionePrimaria), FQuery(std::make_unique<TQueryW9>()) {
    FQuery->SetConnection(PConnessionePrimaria);
}

Tw9comRegoleVestizioneDA::~Tw9comRegoleVestizioneDA() = default;

void Tw9comRegoleVestizioneDA::LoadDati(
    const std::string& Pc_famiglia, const std::string& Pc_modello, const std::string& Pc_griglia_varianti,
    const std::string& Pc_canale, const std::string& Pc_listino, const std::string& Pc_articolo,
    const std::string& Pc_articolo_alias, int32_t Pfg_tipo_reperimento, int32_t Pfg_proprieta_contesto,
    const std::string& Ptb_gruppo, const std::string& Ptb_famiglia_contenitore,
    const std::string& Ptb_modello_contenitore, const std::string& Ptb_griglia_varianti_contenitore,
    const std::string& Ptb_articolo_contenitore, const std::string& Ptb_gruppo_contenitore,
    const std::string& Ptb_categorie, const std::string& Ptb_gruppi_categorie) {
    FQuery->Close();
    FQuery->SQL.Clear();
    if (Pfg_proprieta_contesto == 0) {
        FQuery->SQL.Add(SqlRegolePiatte);
    } else {
        ControllaLista(Ptb_gruppo, "of dressing groups");
        ControllaLista(Ptb_articolo_contenitore, "of container articles");
        ControllaLista(Ptb_famiglia_contenitore, "of container families");
        ControllaLista(Ptb_modello_contenitore, "of container models");
        ControllaLista(Ptb_griglia_varianti_contenitore, "of container grids");
        ControllaLista(Ptb_gruppo_contenitore, "of container dressing groups");
        ControllaLista(Ptb_categorie, "of categories");
        ControllaLista(Ptb_gruppi_categorie, "of category groups");
        for (const char* riga : SqlContenitoreDichiarazioni)
            FQuery->SQL.Add(riga);
        FQuery->SQL.Add(SqlInserisciGruppoVestizione + RigheConNeutra(Ptb_gruppo));
        FQuery->SQL.Add(SqlInserisciArticoloContenitore + RigheConNeutra(Ptb_articolo_contenitore));
        FQuery->SQL.Add(SqlInserisciFamigliaContenitore + RigheConNeutra(Ptb_famiglia_contenitore));
        FQuery->SQL.Add(SqlInserisciModelloContenitore + RigheConNeutra(Ptb_modello_contenitore));
        FQuery->SQL.Add(SqlInserisciGrigliaContenitore + RigheConNeutra(Ptb_griglia_varianti_contenitore));
        FQuery->SQL.Add(SqlInserisciGruppoContenitore + RigheConNeutra(Ptb_gruppo_contenitore));
        FQuery->SQL.Add(SqlInserisciCategorie + RigheCategorie(Ptb_categorie));
        FQuery->SQL.Add(SqlInserisciGruppiCategorie + RigheCategorie(Ptb_gruppi_categorie));
        FQuery->SQL.Add(SqlNoCountOff);
        FQuery->SQL.Add(SqlEseguiContenitore);
    }
    FQuery->ParamByName("c_famiglia")->SetAsAnsiString(Pc_famiglia);
    FQuery->ParamByName("c_modello")->SetAsAnsiString(Pc_modello);
    FQuery->ParamByName("c_griglia")->SetAsAnsiString(Pc_griglia_varianti);
    FQuery->ParamByName("c_listino")->SetAsAnsiString(Pc_listino);
    FQuery->ParamByName("c_articolo")->SetAsAnsiString(Pc_articolo);
    FQuery->ParamByName("c_articolo_alias")->SetAsAnsiString(Pc_articolo_alias);
    FQuery->ParamByName("c_neutra")->SetAsAnsiString("*");
    FQuery->ParamByName("fg_tipo_reperimento")->SetAsInteger(Pfg_tipo_reperimento);
    FQuery->ParamByName("c_canale")->SetAsAnsiString(Pc_canale);
    if (Pfg_proprieta_contesto != 0)
        FQuery->ParamByName("fg_proprieta_contesto")->SetAsInteger(Pfg_proprieta_contesto);
    if (n_id == nullptr) CreaFields(FQuery.get());
}

std::string Tw9comRegoleVestizioneDA::RigheCodici(std::span<const std::string> PCodici) {
    std::string righe;
    for (const std::string& codice : PCodici) {
        if (!righe.empty()) righe += ",";
        righe += "(" + KLQuotedSQL(codice, true) + ")";
    }
    return righe;
}

bool Tw9comRegoleVestizioneDA::ListaValida(const std::string& PLista) {
    if (Vuota(PLista)) return true;
    std::size_t i = 0;
    const std::size_t n = PLista.size();
    const auto spazi = [&] {
        while (i < n && std::isspace(static_cast<unsigned char>(PLista[i])))
            ++i;
    };
    for (;;) {
        spazi();
        if (i >= n || PLista[i] != '(') return false;
        ++i;
        spazi();
        if (i >= n || PLista[i] != '\'') return false;
        ++i;
        // The code: any character, an apostrophe only doubled.
        for (;;) {
            if (i >= n) return false;
            if (PLista[i] == '\'') {
                if (i + 1 < n && PLista[i + 1] == '\'') {
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            ++i;
        }
        spazi();
        if (i >= n || PLista[i] != ')') return false;
        ++i;
        spazi();
        if (i == n) return true;
        if (PLista[i] != ',') return false;
        ++i;
    }
}
