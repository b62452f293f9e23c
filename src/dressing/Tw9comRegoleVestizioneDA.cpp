#include "dressing/Tw9comRegoleVestizioneDA.h"

#include "core/KLDatabase.h"
#include "core/KLUtilita.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"
#include "platform/data/SqlLexer.h"
#include "platform/rtl/Exception.h"

#include <optional>
#include <utility>
#include <vector>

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
    "INSERT INTO @articolo_contenitore VALUES (:c_neutra),('A1') INSERT INTO @articolo_contenitore VALUES "
    "('A''2')\n"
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

// The rows of a list in row-constructor form, each as written (with the white space around it),
// so that joined by "," they give the list back; none for an empty list or "*"; nothing when
// the text is no such list. The list is read as the lexer reads statements: rows "('code')"
// separated by commas, white space between the tokens; a comment or anything else makes the
// text no list.
std::optional<std::vector<std::string>> RigheLista(const std::string& PLista) {
    std::vector<std::string> righe;
    if (Vuota(PLista)) return righe;
    using data::sql::TokenKind;
    std::string riga;
    int parte = 0; // of the row: 0 "(", 1 the code, 2 ")", 3 the "," after it
    for (const data::sql::Token& t : data::sql::Tokenize(PLista)) {
        if (t.kind == TokenKind::Space) {
            riga += t.text;
            continue;
        }
        const auto simbolo = [&](const char* testo) {
            return t.kind == TokenKind::Symbol && t.text == testo;
        };
        // A string never closed runs to the end of the text, so no ")" can follow it.
        const bool atteso = parte == 0   ? simbolo("(")
                            : parte == 1 ? t.kind == TokenKind::String
                            : parte == 2 ? simbolo(")")
                                         : simbolo(",");
        if (!atteso) return std::nullopt;
        if (parte == 3) {
            righe.push_back(std::move(riga));
            riga.clear();
            parte = 0;
            continue;
        }
        riga += t.text;
        ++parte;
    }
    if (parte != 3) return std::nullopt;
    righe.push_back(std::move(riga));
    return righe;
}

// The rows of a list, or rtl::Exception naming it when it is no list.
std::vector<std::string> RigheControllate(const std::string& PLista, const char* PNome) {
    std::optional<std::vector<std::string>> righe = RigheLista(PLista);
    if (!righe)
        throw rtl::Exception(std::string("Dressing rules: the list ") + PNome +
                             " is not a list of quoted codes in parentheses: " + PLista);
    return std::move(*righe);
}

// An insert of the batch with its rows, a new insert after every KLRighePerInsert rows.
std::string Inserimento(const char* PInserisci, std::span<const std::string> PRighe) {
    return PInserisci + KLUnisciRigheInsert(PRighe, std::string(" ") + PInserisci);
}

// The rows of a container or group list: the neutral row, then the list's own rows.
std::vector<std::string> RigheConNeutra(std::vector<std::string> PRighe) {
    PRighe.insert(PRighe.begin(), RigaNeutra);
    return PRighe;
}

// The rows of a category list: the list's own rows; the neutral row when it holds no code,
// since an insert needs at least one row.
std::vector<std::string> RigheCategorie(std::vector<std::string> PRighe) {
    if (PRighe.empty()) PRighe.emplace_back(RigaNeutra);
    return PRighe;
}

} // namespace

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
        // Every list is read before anything is written.
        auto gruppo = RigheControllate(Ptb_gruppo, "of dressing groups");
        auto articolo = RigheControllate(Ptb_articolo_contenitore, "of container articles");
        auto famiglia = RigheControllate(Ptb_famiglia_contenitore, "of container families");
        auto modello = RigheControllate(Ptb_modello_contenitore, "of container models");
        auto griglia = RigheControllate(Ptb_griglia_varianti_contenitore, "of container grids");
        auto gruppoContenitore = RigheControllate(Ptb_gruppo_contenitore, "of container dressing groups");
        auto categorie = RigheControllate(Ptb_categorie, "of categories");
        auto gruppiCategorie = RigheControllate(Ptb_gruppi_categorie, "of category groups");
        for (const char* riga : SqlContenitoreDichiarazioni)
            FQuery->SQL.Add(riga);
        FQuery->SQL.Add(Inserimento(SqlInserisciGruppoVestizione, RigheConNeutra(std::move(gruppo))));
        FQuery->SQL.Add(Inserimento(SqlInserisciArticoloContenitore, RigheConNeutra(std::move(articolo))));
        FQuery->SQL.Add(Inserimento(SqlInserisciFamigliaContenitore, RigheConNeutra(std::move(famiglia))));
        FQuery->SQL.Add(Inserimento(SqlInserisciModelloContenitore, RigheConNeutra(std::move(modello))));
        FQuery->SQL.Add(Inserimento(SqlInserisciGrigliaContenitore, RigheConNeutra(std::move(griglia))));
        FQuery->SQL.Add(
            Inserimento(SqlInserisciGruppoContenitore, RigheConNeutra(std::move(gruppoContenitore))));
        FQuery->SQL.Add(Inserimento(SqlInserisciCategorie, RigheCategorie(std::move(categorie))));
        FQuery->SQL.Add(Inserimento(SqlInserisciGruppiCategorie, RigheCategorie(std::move(gruppiCategorie))));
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
    return RigheLista(PLista).has_value();
}
