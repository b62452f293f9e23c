#pragma once
// The read of the dressing rule rows of one dressing key. Tw9comRegoleVestizioneBE declares
// one typed field per result column and creates them on a dataset (CreaFields);
// Tw9comRegoleVestizioneDA owns the query, bound to the primary connection, and writes its
// text and parameters (LoadDati): the plain call of w9_sp_leggi_regole_vestizione_new, or,
// for a dressing inside containers, the batch that fills eight table variables and calls
// w9_sp_leggi_regole_vestizione_contentitore. The caller opens the query and reads the rows
// through the fields (or Record). A data-access object serves one load.
//
// The code lists of the container form are texts in row-constructor form: each code
// between apostrophes (apostrophes inside doubled) and in parentheses, the codes separated
// by commas ("('A'),('B''S')"); an empty text or "*" means no codes. They become part of
// the batch text, so LoadDati accepts nothing else: a list that is not made of quoted codes
// only raises rtl::Exception naming the list, before anything is sent. RigheCodici makes
// such a list from codes.
#include "core/TObjectW9.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateTime.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

class TQueryW9;
namespace data {
class Dataset;
}

// One dressing rule row as the rule procedures return it. Filling a grid from memory takes
// the same records; the defaults are those of a row that sets nothing.
struct DressingRuleRecord {
    int32_t n_id = 0;
    int32_t fg_not = 0;
    std::string c_articolo = "*";
    std::string c_categoria = "*";
    std::string c_gruppo_categoria = "*";
    std::string c_valore = "*";
    // c_valore_1 .. c_valore_9
    std::array<std::string, 9> c_valori = {"*", "*", "*", "*", "*", "*", "*", "*", "*"};
    int32_t fg_su_stato_variante = 0;
    int32_t fg_stato_variante = 0;
    int32_t fg_su_inclus_esclus = 0;
    int32_t fg_inclus_esclus = 1;
    int32_t fg_su_opzione_standard = 0;
    int32_t fg_opzione_standard = 0;
    int32_t fg_su_fuori_linea_commerciale = 0;
    int32_t fg_fuori_linea_commerciale = 0;
    std::optional<rtl::TDateTime> dt_fuori_linea;
    std::optional<rtl::TDateTime> dt_in_linea;
    int32_t fg_su_ord_valore = 0;
    int32_t n_ord_valore = 0;
    int32_t fg_su_ord_categoria = 0;
    int32_t n_ord_categoria = 0;
    int32_t fg_su_non_obbligatorio = 0;
    int32_t fg_non_obbligatorio = 0;
    std::optional<rtl::TDateTime> dt_inizio_validita;
    std::optional<rtl::TDateTime> dt_fine_validita;
    std::string c_gruppo_vestizione = "*";
    int32_t fg_proprieta_contesto = 0;
    std::string c_famiglia_contenitore = "*";
    std::string c_modello_contenitore = "*";
    std::string c_griglia_varianti_contenitore = "*";
    std::string c_articolo_contenitore = "*";
    std::string c_gruppo_vestizione_contenitore = "*";
    std::string c_categoria_contenitore = "*";
    int32_t fg_su_altri_valori = 0;
    int32_t fg_elenco_valori_incluso = 1;
    std::string elenco_valori;
    std::string c_tipo_regola = "*";
    int32_t fg_articolo = 0;
    int32_t fg_articolo_contenitore = 0;
    int32_t fg_gruppo = 0;
    int32_t fg_gruppo_contenitore = 0;
    int32_t n_vars = 0;
};

class Tw9comRegoleVestizioneBE : public TObjectW9MT {
public:
    explicit Tw9comRegoleVestizioneBE(KLDatabase* PConnessionePrimaria) : TObjectW9MT(PConnessionePrimaria) {}

    // Creates the fields below on the (closed) dataset.
    void CreaFields(data::Dataset* PDataset);
    // The current row (a null text reads as "", a null number as 0, a null date as none).
    DressingRuleRecord Record() const;

    data::IntegerField* n_id = nullptr;
    data::IntegerField* fg_not = nullptr;
    data::StringField* c_articolo = nullptr;
    data::StringField* c_categoria = nullptr;
    data::StringField* c_gruppo_categoria = nullptr;
    data::StringField* c_valore = nullptr;
    std::array<data::StringField*, 9> c_valori{}; // c_valore_1 .. c_valore_9
    data::WordField* fg_su_stato_variante = nullptr;
    data::IntegerField* fg_stato_variante = nullptr;
    data::WordField* fg_su_inclus_esclus = nullptr;
    data::IntegerField* fg_inclus_esclus = nullptr;
    data::WordField* fg_su_opzione_standard = nullptr;
    data::IntegerField* fg_opzione_standard = nullptr;
    data::WordField* fg_su_fuori_linea_commerciale = nullptr;
    data::WordField* fg_fuori_linea_commerciale = nullptr;
    data::DateTimeField* dt_fuori_linea = nullptr;
    data::DateTimeField* dt_in_linea = nullptr;
    data::WordField* fg_su_ord_valore = nullptr;
    data::IntegerField* n_ord_valore = nullptr;
    data::WordField* fg_su_ord_categoria = nullptr;
    data::IntegerField* n_ord_categoria = nullptr;
    data::WordField* fg_su_non_obbligatorio = nullptr;
    data::WordField* fg_non_obbligatorio = nullptr;
    data::DateTimeField* dt_inizio_validita = nullptr;
    data::DateTimeField* dt_fine_validita = nullptr;
    data::StringField* c_gruppo_vestizione = nullptr;
    data::IntegerField* fg_proprieta_contesto = nullptr;
    data::StringField* c_famiglia_contenitore = nullptr;
    data::StringField* c_modello_contenitore = nullptr;
    data::StringField* c_griglia_varianti_contenitore = nullptr;
    data::StringField* c_articolo_contenitore = nullptr;
    data::StringField* c_gruppo_vestizione_contenitore = nullptr;
    data::StringField* c_categoria_contenitore = nullptr;
    data::IntegerField* fg_su_altri_valori = nullptr;
    data::WordField* fg_elenco_valori_incluso = nullptr;
    data::StringField* elenco_valori = nullptr;
    data::StringField* c_tipo_regola = nullptr;
    data::IntegerField* fg_articolo = nullptr;
    data::IntegerField* fg_articolo_contenitore = nullptr;
    data::IntegerField* fg_gruppo = nullptr;
    data::IntegerField* fg_gruppo_contenitore = nullptr;
    data::IntegerField* n_vars = nullptr;
};

class Tw9comRegoleVestizioneDA : public Tw9comRegoleVestizioneBE {
public:
    explicit Tw9comRegoleVestizioneDA(KLDatabase* PConnessionePrimaria);
    ~Tw9comRegoleVestizioneDA() override;
    Tw9comRegoleVestizioneDA(const Tw9comRegoleVestizioneDA&) = delete;
    Tw9comRegoleVestizioneDA& operator=(const Tw9comRegoleVestizioneDA&) = delete;

    TQueryW9* Query() const { return FQuery.get(); }

    // Writes the query of the rule rows of a key and creates the fields on it: the plain
    // statement when Pfg_proprieta_contesto is 0, the container batch otherwise. Raises
    // rtl::Exception when a code list is not in row-constructor form.
    void LoadDati(const std::string& Pc_famiglia, const std::string& Pc_modello,
                  const std::string& Pc_griglia_varianti, const std::string& Pc_canale,
                  const std::string& Pc_listino, const std::string& Pc_articolo,
                  const std::string& Pc_articolo_alias, int32_t Pfg_tipo_reperimento,
                  int32_t Pfg_proprieta_contesto, const std::string& Ptb_gruppo,
                  const std::string& Ptb_famiglia_contenitore, const std::string& Ptb_modello_contenitore,
                  const std::string& Ptb_griglia_varianti_contenitore,
                  const std::string& Ptb_articolo_contenitore, const std::string& Ptb_gruppo_contenitore,
                  const std::string& Ptb_categorie, const std::string& Ptb_gruppi_categorie);

    // The codes as a list in row-constructor form ("" for none).
    static std::string RigheCodici(std::span<const std::string> PCodici);
    // True when PLista is empty, "*" or a list in row-constructor form.
    static bool ListaValida(const std::string& PLista);

private:
    std::unique_ptr<TQueryW9> FQuery;
};
