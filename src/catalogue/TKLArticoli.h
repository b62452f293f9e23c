#pragma once
// The full article view: everything the ERP knows of an article with a technical sheet in a
// warehouse (general, managed, administrative, shipping and warehouse data, the validated
// warehouse code), read by the full reader pair (w9_sp_leggi_dati_articolo,
// w9_sp_leggi_dati_mag_art) with the lookup order of TKLArticoliBase. Its data are the
// reader's columns, named as the columns (Dati(); the few the system names otherwise have
// accessors: c_sigla_dim1.. for SDim1Gs.., c_sigla_dim1_sp.. for SDim1Sp.., n_dim1_spedizione..
// for n_dim_1_spedizione..). A warehouse-level lookup does not copy fg_collificazione_unitaria
// and c_categoria_spedizione: they keep what the last article-level copy left.
//
// It also looks up the general data alone (CercaArticoloGenerali), the managed data the
// article rules choose for a family, model and variant values without a sheet
// (CercaArticoloGestionali), the drawing file of the article's first valid dimension triple
// (RicavaInfoDaGestionaliMisure), and opens the warehouse article (NuovoArticoloGestionaleMagazzino,
// EstraiCodiceMagazzino, through TKLArticoloGestionaleMagazzino).
#include "catalogue/TKLArticoliBase.h"
#include "catalogue/TKLArticoloGestionaleMagazzino.h"
#include "catalogue/TKLDatiArticolo.h"

#include <memory>
#include <string>

class TKLArticoli : public TKLArticoliBase {
public:
    static constexpr const char* ClassName = "TKLArticoli";

    explicit TKLArticoli(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLArticoli() override;
    const char* NomeClasse() const override { return ClassName; }

    bool CercaArticolo() override { return TKLArticoliBase::CercaArticolo(); }
    bool CercaArticoloInMagazzino(const std::string& Magazzino) override {
        return TKLArticoliBase::CercaArticoloInMagazzino(Magazzino);
    }

    // The reader's columns of the last copy.
    const KLDatiArticoli& Dati() const { return FDati; }
    const std::string& c_sigla_dim1() const { return FDati.SDim1Gs; }
    const std::string& c_sigla_dim2() const { return FDati.SDim2Gs; }
    const std::string& c_sigla_dim3() const { return FDati.SDim3Gs; }
    const std::string& c_sigla_dim1_sp() const { return FDati.SDim1Sp; }
    const std::string& c_sigla_dim2_sp() const { return FDati.SDim2Sp; }
    const std::string& c_sigla_dim3_sp() const { return FDati.SDim3Sp; }
    double n_dim1_spedizione() const { return FDati.n_dim_1_spedizione; }
    double n_dim2_spedizione() const { return FDati.n_dim_2_spedizione; }
    double n_dim3_spedizione() const { return FDati.n_dim_3_spedizione; }
    // Filled only by CercaArticoloGenerali.
    int fg_calcolo_da_esploso() const { return Ffg_calcolo_da_esploso; }

    // The general data alone (art_generali); false with message 100649 when the article
    // does not exist. Nothing is written.
    bool CercaArticoloGenerali();
    // With a sheet: CercaArticoloInMagazzino (Magazzino). Without: the managed row the rules
    // choose for Magazzino, Famiglia, Modello, the pairs Categorie/Valori and the dimensions,
    // read with w9_sp_leggi_art_gest (managed, then general columns). False with message
    // 100651 (article) whichever step failed.
    bool CercaArticoloGestionali(const std::string& Magazzino, const std::string& Famiglia,
                                 const std::string& Modello, const tstringlistW9* Categorie,
                                 const tstringlistW9* Valori, bool PDimDaScheda, double Dim1, double Dim2,
                                 double Dim3);
    // The drawing file and revision of the first valid triple of the article's managed row
    // for the sheet in the warehouse (triples up to state 2); both empty when there is none.
    void RicavaInfoDaGestionaliMisure(const std::string& ps_Articolo, const std::string& ps_Scheda,
                                      const std::string& ps_Magazzino, std::string& ls_file_disegno_mag,
                                      std::string& ls_revisione_mag);
    // See TKLArticoloGestionaleMagazzino.
    void NuovoArticoloGestionaleMagazzino(const std::string& Magazzino, bool PCreaAGM,
                                          bool PCreaCodiceMagazzino);
    void EstraiCodiceMagazzino(std::string& CodiceMagazzino, std::string& DesEstesaMag,
                               std::string& DesAggiuntivaMag, TKLtyAggiornaCodiceMagazzino PTipo);
    // Whether the coding plan lets the automatic opening create this view's warehouse article.
    bool AperturaAutomaticaConsentita(bool PNuovaModalita);

    // An auxiliary view of the automatic opening (it never opens automatically itself).
    void SegnaAperturaAutomatica() { FInAperturaAutomaticaArtGesMag = true; }
    bool NuovaModalitaAperturaAutoArtGesMag() const { return FNuovaModalitaAperturaAutoArtGesMag; }

protected:
    void CopiaDatiArticolo() override;
    void CopiaDatiArticoloMagazzino() override;
    void LeggiArticolo() override;
    void LeggiArticoloMagazzino(const std::string& Magazzino) override;
    bool ArticoloTrovato() override;
    bool ArticoloMagazzinoTrovato() override;

private:
    class Vista;
    KLDatiArticoli FDati;
    int Ffg_calcolo_da_esploso = 0;
    std::unique_ptr<Vista> FVista;
};
