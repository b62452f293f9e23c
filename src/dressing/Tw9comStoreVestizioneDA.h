#pragma once
// The dressing's queries: the categories and values of a family, model and grid (the
// procedure w9_sp_leggi_vestizione_new), the categories alone, the variant values of the
// earlier rows of a customer order, the display filters of a user and channel, the price-band
// values of a price list and the company data of the values of a category group.
//
// Each BE class declares one typed field per result column and creates them on a dataset
// (CreaFields); its DA class owns the query (or procedure) on the primary connection and
// writes the text and parameters (LoadDati, which also creates the fields). The caller opens
// the dataset and reads the fields.
#include "core/TObjectW9.h"
#include "platform/data/Field.h"

#include <array>
#include <memory>
#include <string>

class TQueryW9;
class TStoredProcW9;
namespace data {
class Dataset;
}

class Tw9comStoreVestizioneBE : public TObjectW9MTest {
public:
    explicit Tw9comStoreVestizioneBE(TKLGestoreConnessioni* PGestoreConnessioni)
        : TObjectW9MTest(PGestoreConnessioni) {}
    // In a dealer database the six descriptions are wide fields, elsewhere plain ones.
    void CreaFields(data::Dataset* PDataset);

    data::Field* c_categoria = nullptr;
    data::Field* c_valore_significativo = nullptr;
    data::Field* c_valore_non_significativo = nullptr;
    data::Field* c_gruppo_categoria = nullptr;
    data::Field* sg_dim_riduzione = nullptr;
    data::Field* sg_dim_riduzione1 = nullptr;
    data::Field* sg_dim_riduzione2 = nullptr;
    data::Field* n_ordinamento_categoria = nullptr;
    data::Field* fg_accetta_categorie_doppie = nullptr;
    data::Field* fg_non_obbligatorio = nullptr;
    data::Field* fg_categoria_a_catalogo = nullptr;
    data::Field* fg_coordinata = nullptr;
    data::Field* fg_coordinata1 = nullptr;
    data::Field* fg_coordinata2 = nullptr;
    data::Field* n_valore_minimo = nullptr;
    data::Field* n_valore_massimo = nullptr;
    data::Field* formato_valore = nullptr;
    data::Field* formato_ds_valore = nullptr;
    data::Field* fg_tipo_gruppo = nullptr;
    data::Field* fg_opzione_standard = nullptr;
    data::Field* fg_significativo = nullptr;
    data::Field* fg_stato_variante = nullptr;
    data::Field* n_R = nullptr;
    data::Field* n_G = nullptr;
    data::Field* n_B = nullptr;
    data::Field* fg_a_catalogo = nullptr;
    data::Field* n_ordinamento_valore = nullptr;
    data::Field* n_ordinamento_sns = nullptr;
    data::Field* c_fornitore = nullptr;
    std::array<data::Field*, 9> c_valore_i{};
    data::Field* c_articolo_produttore = nullptr;
    data::Field* c_articolo_commerciale = nullptr;
    data::Field* c_griglia_varianti = nullptr;
    data::Field* texture = nullptr;
    data::Field* dt_entrata_vigore_da = nullptr;
    data::Field* dt_entrata_vigore_a = nullptr;
    data::Field* dt_da_entrata_vigore = nullptr;
    data::Field* dt_a_entrata_vigore = nullptr;
    data::Field* fg_copia_valori_da_gruppi = nullptr;
    data::Field* fg_copia_valori_da_gruppi_all = nullptr;
    data::Field* fg_ordina_valori_per_stato_variante = nullptr;
    data::Field* fg_raggruppa_valori_per_non_significativo = nullptr;
    data::Field* fg_almeno_un_valore = nullptr;
    data::Field* c_valore_alt = nullptr;
    data::Field* dt_a_partire_da_sv = nullptr;
    data::Field* fg_ditta_obbligatoria = nullptr;

    // The six descriptions, from whichever field exists (empty when none does).
    std::string ds_categoria() const;
    std::string ds_valore() const;
    std::string ds_articolo_produttore_1() const;
    std::string ds_articolo_produttore_2() const;
    std::string ds_articolo_commerciale_1() const;
    std::string ds_articolo_commerciale_2() const;

private:
    enum Descrizione {
        Categoria,
        Valore,
        Produttore1,
        Produttore2,
        Commerciale1,
        Commerciale2,
        NumeroDescrizioni
    };
    std::string Testo(Descrizione PDescrizione) const;
    std::array<data::Field*, NumeroDescrizioni> FDescrizioni{};
};

class Tw9comStoreVestizioneDA : public Tw9comStoreVestizioneBE {
public:
    explicit Tw9comStoreVestizioneDA(TKLGestoreConnessioni* PGestoreConnessioni);
    ~Tw9comStoreVestizioneDA() override;
    Tw9comStoreVestizioneDA(const Tw9comStoreVestizioneDA&) = delete;
    Tw9comStoreVestizioneDA& operator=(const Tw9comStoreVestizioneDA&) = delete;

    TStoredProcW9* Query() const { return FQuery.get(); }
    // The categories and values of the family, model and grid, in dressing order.
    void LoadDati(const std::string& Pc_famiglia, const std::string& Pc_modello,
                  const std::string& Pc_griglia_varianti);

private:
    std::unique_ptr<TStoredProcW9> FQuery;
};

// The categories of a grid for a family and model (columns c_categoria, ds_categoria,
// c_gruppo_categoria, read by name).
class TW9comCategorieDA : public TObjectW9MT {
public:
    explicit TW9comCategorieDA(KLDatabase* PConnessionePrimaria);
    ~TW9comCategorieDA() override;
    TW9comCategorieDA(const TW9comCategorieDA&) = delete;
    TW9comCategorieDA& operator=(const TW9comCategorieDA&) = delete;

    TQueryW9* Query() const { return FQuery.get(); }
    void LoadDati(const std::string& Pc_griglia_varianti, const std::string& Pc_famiglia,
                  const std::string& Pc_modello);

private:
    std::unique_ptr<TQueryW9> FQuery;
};

// The variant values of the earlier rows of a customer order, latest row first.
class Tw9comValoriRighePrecedentiDA : public TObjectW9MT {
public:
    explicit Tw9comValoriRighePrecedentiDA(KLDatabase* PConnessionePrimaria);
    ~Tw9comValoriRighePrecedentiDA() override;
    Tw9comValoriRighePrecedentiDA(const Tw9comValoriRighePrecedentiDA&) = delete;
    Tw9comValoriRighePrecedentiDA& operator=(const Tw9comValoriRighePrecedentiDA&) = delete;

    TQueryW9* Query() const { return FQuery.get(); }
    void LoadDati(int32_t Pn_anno, const std::string& Pc_numeratore, int32_t Pn_ordine);
    // Moves to the first row (from the first) whose category is exactly Pc_categoria; false
    // when there is none or the query is not open.
    bool CercaCategoria(const std::string& Pc_categoria);
    // The value of the current row.
    std::string GetValore() const;

private:
    std::unique_ptr<TQueryW9> FQuery;
};

class TW9comVestizioneImpostazioniBE : public TObjectW9MT {
public:
    explicit TW9comVestizioneImpostazioniBE(KLDatabase* PConnessionePrimaria)
        : TObjectW9MT(PConnessionePrimaria) {}
    void CreaFields(data::Dataset* PDataset);

    data::Field* fg_sconsigliati = nullptr;
    data::Field* fg_non_producibili = nullptr;
    data::Field* fg_fuori_produzione = nullptr;
    data::Field* fg_a_catalogo = nullptr;
};

class TW9comVestizioneImpostazioniDA : public TW9comVestizioneImpostazioniBE {
public:
    explicit TW9comVestizioneImpostazioniDA(KLDatabase* PConnessionePrimaria);
    ~TW9comVestizioneImpostazioniDA() override;
    TW9comVestizioneImpostazioniDA(const TW9comVestizioneImpostazioniDA&) = delete;
    TW9comVestizioneImpostazioniDA& operator=(const TW9comVestizioneImpostazioniDA&) = delete;

    TQueryW9* Query() const { return FQuery.get(); }
    // The display settings of the user, the user group and the channel, highest priority first.
    void LoadDati(const std::string& Pc_utente, const std::string& Pc_gruppo_utenti,
                  const std::string& Pc_canale);

private:
    std::unique_ptr<TQueryW9> FQuery;
};

class TKLFascePrezzoBE : public TObjectW9MT {
public:
    explicit TKLFascePrezzoBE(KLDatabase* PConnessionePrimaria) : TObjectW9MT(PConnessionePrimaria) {}
    void CreaFields(data::Dataset* PDataset);

    data::Field* c_categoria = nullptr;
    data::Field* c_gruppo_categoria = nullptr;
    data::Field* c_valore = nullptr;
    data::Field* n_inc_esc_dim = nullptr;
    data::Field* n_inc_esc_var = nullptr;
};

class TKLFascePrezzoDA : public TKLFascePrezzoBE {
public:
    explicit TKLFascePrezzoDA(KLDatabase* PConnessionePrimaria);
    ~TKLFascePrezzoDA() override;
    TKLFascePrezzoDA(const TKLFascePrezzoDA&) = delete;
    TKLFascePrezzoDA& operator=(const TKLFascePrezzoDA&) = delete;

    TQueryW9* Query() const { return FQuery.get(); }
    // The band values of the price list for the article or its alias.
    void LoadDati(const std::string& Pc_listino, const std::string& Pc_articolo,
                  const std::string& Pc_articolo_alias);
    // The band values of the price list for set-ups (any article).
    void LoadDatiAllestimento(const std::string& Pc_listino);

private:
    std::unique_ptr<TQueryW9> FQuery;
};

class TW9ComValoriDittaBE : public TObjectW9MT {
public:
    explicit TW9ComValoriDittaBE(KLDatabase* PConnessionePrimaria) : TObjectW9MT(PConnessionePrimaria) {}
    void CreaFields(data::Dataset* PDataset);

    data::Field* c_valore = nullptr;
    data::Field* c_ditta = nullptr;
    data::Field* dt_entrata_vigore_da = nullptr;
    data::Field* dt_entrata_vigore_a = nullptr;
    data::Field* c_valore_alt = nullptr;
    data::Field* fg_a_catalogo = nullptr;
    data::Field* dt_a_partire_da_sv = nullptr;
    data::Field* fg_stato_variante = nullptr;
};

class TW9ComValoriDittaDA : public TW9ComValoriDittaBE {
public:
    explicit TW9ComValoriDittaDA(KLDatabase* PConnessionePrimaria);
    ~TW9ComValoriDittaDA() override;
    TW9ComValoriDittaDA(const TW9ComValoriDittaDA&) = delete;
    TW9ComValoriDittaDA& operator=(const TW9ComValoriDittaDA&) = delete;

    TQueryW9* Query() const { return FQuery.get(); }
    // The company rows of the group's values, by value and company.
    void LoadDati(const std::string& Pc_gruppo_categoria);

private:
    std::unique_ptr<TQueryW9> FQuery;
};
