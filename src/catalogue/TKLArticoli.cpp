#include "catalogue/TKLArticoli.h"

#include "catalogue/TKLArtListaMisura.h"
#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/TDMDBLeggiDatiArticoli.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "core/TdtmStoreProcedure.h"
#include "platform/data/SqlCatalog.h"

namespace {

constexpr const char* Neutro = "*";

// A text column the result may lack: empty then (a null reads as empty too).
std::string TestoSePresente(const data::Field* PCampo) {
    return PCampo == nullptr ? std::string() : PCampo->AsString();
}

} // namespace

// What the warehouse-article operations read of the view.
class TKLArticoli::Vista : public TKLVistaArticoloMagazzino {
public:
    explicit Vista(TKLArticoli& PVista) : v(PVista) {}
    std::string NomeClasse() const override { return v.NomeClasse(); }
    std::string Articolo() const override { return v.Articolo(); }
    std::string Scheda() const override { return v.Scheda(); }
    int n_id_gestionali() const override { return v.n_id_gestionali(); }
    int fg_apertura_magazzino() const override { return v.fg_apertura_magazzino(); }
    std::string ds_estesa() const override { return v.FDati.ds_estesa; }
    std::string ds_aggiuntiva() const override { return v.FDati.ds_aggiuntiva; }
    std::string ds_aggiuntiva_gestionale() const override { return v.FDati.ds_aggiuntiva_gestionale; }
    std::string c_piano_codifica() const override { return v.FDati.c_piano_codifica; }
    std::string c_griglia_varianti() const override { return v.FDati.c_griglia_varianti; }
    std::string c_categoria_preferenziale() const override { return v.FDati.c_categoria_preferenziale; }
    std::string c_categoria_preferenziale_1() const override { return v.FDati.c_categoria_preferenziale_1; }
    std::string radice() const override { return v.FDati.radice; }
    int fg_coord_venatura(int N) const override {
        return N == 1   ? v.FDati.fg_coord_venatura_1
               : N == 2 ? v.FDati.fg_coord_venatura_2
               : N == 3 ? v.FDati.fg_coord_venatura_3
                        : 0;
    }
    double n_dim_scheda(int N) const override {
        return N == 1 ? v.n_dim1_scheda() : N == 2 ? v.n_dim2_scheda() : N == 3 ? v.n_dim3_scheda() : 0;
    }
    double n_dim(int N) const override {
        return N == 1 ? v.n_dim1() : N == 2 ? v.n_dim2() : N == 3 ? v.n_dim3() : 0;
    }
    void DimensioniArticoloScheda(double& Dim1, double& Dim2, double& Dim3) const override {
        v.DimensioniArticoloScheda(Dim1, Dim2, Dim3);
    }
    void DimensioniArticoloXYZ(double& Dimx, double& Dimy, double& Dimz) const override {
        v.DimensioniArticoloXYZ(Dimx, Dimy, Dimz);
    }
    void RicavaInfoDaGestionaliMisure(const std::string& ps_Articolo, const std::string& ps_Scheda,
                                      const std::string& ps_Magazzino, std::string& ls_file_disegno_mag,
                                      std::string& ls_revisione_mag) override {
        v.RicavaInfoDaGestionaliMisure(ps_Articolo, ps_Scheda, ps_Magazzino, ls_file_disegno_mag,
                                       ls_revisione_mag);
    }

private:
    TKLArticoli& v;
};

TKLArticoli::TKLArticoli(TKLGestoreConnessioni* PGestoreConnessioni)
    : TKLArticoliBase(PGestoreConnessioni), FVista(std::make_unique<Vista>(*this)) {}

TKLArticoli::~TKLArticoli() = default;

// ---------------------------------------------------------------- data operations of the full pair

void TKLArticoli::LeggiArticolo() {
    FGestoreConnessioni->dtmStoreProcedure()->stpLeggiDatiArticoli->LoadDati(FArticolo, FScheda);
}

void TKLArticoli::LeggiArticoloMagazzino(const std::string& Magazzino) {
    FGestoreConnessioni->dtmStoreProcedure()->stpLeggiDatiMagArt->LoadDati(FArticolo, FScheda, Magazzino);
}

bool TKLArticoli::ArticoloTrovato() {
    const TStoredProcW9* q = FGestoreConnessioni->dtmStoreProcedure()->stpLeggiDatiArticoli->Query();
    return q != nullptr && q->Active() && !q->Eof();
}

bool TKLArticoli::ArticoloMagazzinoTrovato() {
    const TStoredProcW9* q = FGestoreConnessioni->dtmStoreProcedure()->stpLeggiDatiMagArt->Query();
    return q != nullptr && q->Active() && !q->Eof();
}

void TKLArticoli::CopiaDatiArticolo() {
    const TDMDBLeggiDatiArticoli& r = *FGestoreConnessioni->dtmStoreProcedure()->stpLeggiDatiArticoli;
    FDati.ReadFrom(r);
    CopiaCampiBase(r);
}

void TKLArticoli::CopiaDatiArticoloMagazzino() {
    const TDMDBLeggiDatiMagArt& r = *FGestoreConnessioni->dtmStoreProcedure()->stpLeggiDatiMagArt;
    // The warehouse reader's copy keeps these two as the article-level copy left them.
    const int collificazione = FDati.fg_collificazione_unitaria;
    const std::string categoriaSpedizione = FDati.c_categoria_spedizione;
    FDati.ReadFrom(r);
    FDati.fg_collificazione_unitaria = collificazione;
    FDati.c_categoria_spedizione = categoriaSpedizione;
    CopiaCampiBase(r);
}

// ---------------------------------------------------------------- further lookups

bool TKLArticoli::CercaArticoloGenerali() {
    TQueryW9 q;
    q.SetConnection(FGestoreConnessioni->ConnessionePrimaria());
    q.SQL.Add(KL_SQL(
        " SELECT A.c_griglia_varianti, A.c_categoria_preferenziale, A.immagine, A.ds_estesa, A.c_magazzino, "
        "A.fg_calcolo_prezzo_vendita, A.ds_aggiuntiva, A.fg_prodotto_finito, A.annullato, A.c_pianificatore, "
        "A.fg_articolo_phantom,A.fg_articolo_alias, fg_calcolo_da_esploso, A.c_categoria_preferenziale_1, "
        "A.c_piano_codifica, A.fg_apertura_magazzino, A.radice, A.c_compratore, A.fg_multilivello "
        ",A.fg_invisibile_multilivello , A.fg_elabora_costi  FROM art_generali A  WHERE A.c_articolo = "
        ":c_articolo"));
    q.ParamByName("c_articolo")->SetAsAnsiString(FArticolo);
    q.Open();
    if (q.IsEmpty()) {
        FMessaggio = Messaggio(100649, FArticolo);
        return false;
    }
    FDati.ReadByName(q);
    Ffg_calcolo_da_esploso = q.FieldByName("fg_calcolo_da_esploso")->AsInteger();
    F_fg_apertura_magazzino = q.FieldByName("fg_apertura_magazzino")->AsInteger();
    F_c_magazzino = q.FieldByName("c_magazzino")->AsString();
    F_c_magazzino_anagrafica = F_c_magazzino;
    return true;
}

bool TKLArticoli::CercaArticoloGestionali(const std::string& Magazzino, const std::string& Famiglia,
                                          const std::string& Modello, const tstringlistW9* Categorie,
                                          const tstringlistW9* Valori, bool PDimDaScheda, double Dim1,
                                          double Dim2, double Dim3) {
    bool trovato = false;
    if (!FScheda.empty()) {
        trovato = CercaArticoloInMagazzino(Magazzino);
    } else {
        int id = -1;
        if (ScegliRegolaSpecificazione(true, false, false, Magazzino, Famiglia, Modello, Categorie, Valori,
                                       nullptr, PDimDaScheda, Dim1, Dim2, Dim3, id)) {
            TKLSPLeggiDatiArticoliDaID& sp = *FGestoreConnessioni->dtmStoreProcedure()->stpLeggidatiGest;
            TStoredProcW9& q = *sp.Query();
            q.Close();
            sp.c_articolo->SetAsAnsiString(FArticolo);
            sp.n_id_interno->SetAsInteger(id);
            try {
                q.Open();
                trovato = !q.IsEmpty();
                if (trovato) {
                    // The managed columns, then the general ones (one row holds both).
                    FDati.ReadByName(q);
                    F_c_um_tecnica = TestoSePresente(q.FindField("c_um_tecnica"));
                    F_c_um_stoccaggio = TestoSePresente(q.FindField("c_um_stoccaggio"));
                    F_c_fattore_conversione = TestoSePresente(q.FindField("c_fattore_conversione"));
                    F_c_griglia_magazzino = TestoSePresente(q.FindField("c_griglia_magazzino"));
                    F_c_raggr_magazzino = TestoSePresente(q.FindField("c_raggr_magazzino"));
                    F_c_scheda_secondaria = TestoSePresente(q.FindField("c_scheda_secondaria"));
                    for (int n = 0; n < 3; ++n) {
                        const std::string s = std::to_string(n + 1);
                        F_n_dim[n] = q.FieldByName("n_dim" + s)->AsFloat();
                        F_fg_coord_spaziale[n] = q.FieldByName("fg_coord_spaziale_" + s)->AsInteger();
                    }
                    F_n_id_gestionali = id;
                    F_esiste_art_magazzino = !q.FieldByName("esiste_art_magazzino")->IsNull();
                    if (q.FieldByName("fg_convalidato")->AsInteger() == 1) {
                        F_c_codice_magazzino = TestoSePresente(q.FindField("c_codice_magazzino"));
                        F_ds_estesa_codice_magazzino = TestoSePresente(q.FindField("ds_estesa_art_mag"));
                    } else {
                        F_c_codice_magazzino.clear();
                        F_ds_estesa_codice_magazzino.clear();
                    }
                    F_fg_apertura_magazzino = q.FieldByName("fg_apertura_magazzino")->AsInteger();
                    F_c_magazzino = TestoSePresente(q.FindField("c_magazzino"));
                    F_c_magazzino_anagrafica = F_c_magazzino;
                }
            } catch (...) {
                q.Close();
                throw;
            }
            q.Close();
        }
    }
    if (!trovato) FMessaggio = Messaggio(100651, FArticolo);
    return trovato;
}

void TKLArticoli::RicavaInfoDaGestionaliMisure(const std::string& ps_Articolo, const std::string& ps_Scheda,
                                               const std::string& ps_Magazzino,
                                               std::string& ls_file_disegno_mag,
                                               std::string& ls_revisione_mag) {
    ls_file_disegno_mag.clear();
    ls_revisione_mag.clear();
    TQueryW9 q;
    q.SetConnection(FGestoreConnessioni->ConnessionePrimaria());
    q.SQL.Add(KL_SQL(
        "SELECT A.n_dim1, A.n_dim2, A.n_dim3, B.n_dim1 n_dim1_ges, B.n_dim2 n_dim2_ges, B.n_dim3 n_dim3_ges, "
        "B.fg_coord_spaziale_1, B.fg_coord_spaziale_2, B.fg_coord_spaziale_3, MR.n_regola_misura, "
        "MR.fg_estremi_n_dim1, MR.n_dim1_min, MR.n_dim1_max, MR.fg_estremi_n_dim2, MR.n_dim2_min, "
        "MR.n_dim2_max, MR.fg_estremi_n_dim3, MR.n_dim3_min, MR.n_dim3_max, ST.n_dim_1, ST.n_dim_2, "
        "ST.n_dim_3, D.formula, D.fg_tipo, A.file_disegno_m, A.revisione_m, D.fg_ruota_misure, "
        "D.fg_metodo_rotazione FROM articolo_scheda_tecnica C INNER JOIN art_gestionali B ON B.n_id_interno "
        "= C.n_id_gestionali INNER JOIN art_gestionali_misure A ON A.n_id_interno = B.n_id_interno AND "
        "A.c_articolo = B.c_articolo LEFT JOIN art_misure_regola MR ON MR.n_regola_misura = "
        "A.n_regola_misura AND MR.fg_stato = 10 INNER JOIN tab_formula_ordinamento_misure D ON D.c_formula "
        "= B.c_formula_ordinamento INNER JOIN schede_tecniche ST ON ST.c_scheda = C.c_scheda WHERE "
        "C.c_magazzino_ast = :c_magazzino AND C.c_articolo = :c_articolo AND C.c_scheda = :c_scheda AND "
        "A.fg_stato_terna <= :fg_stato_terna ORDER BY A.n_dim1, A.n_dim2, A.n_dim3 "));
    q.ParamByName("c_magazzino")->SetAsAnsiString(ps_Magazzino);
    q.ParamByName("c_articolo")->SetAsAnsiString(ps_Articolo);
    q.ParamByName("c_scheda")->SetAsAnsiString(ps_Scheda);
    q.ParamByName("fg_stato_terna")->SetAsInteger(2);
    q.Open();
    if (q.IsEmpty()) return;
    q.First();
    const auto f = [&q](const char* PNome) { return q.FieldByName(PNome)->AsFloat(); };
    const auto i = [&q](const char* PNome) { return q.FieldByName(PNome)->AsInteger(); };
    TKLArtListaMisura lista(
        FGestoreConnessioni, f("n_dim1_ges"), f("n_dim2_ges"), f("n_dim3_ges"), f("n_dim_1"), f("n_dim_2"),
        f("n_dim_3"), i("fg_coord_spaziale_1"), i("fg_coord_spaziale_2"), i("fg_coord_spaziale_3"),
        q.FieldByName("formula")->AsString(), i("fg_tipo"), i("fg_ruota_misure"), i("fg_metodo_rotazione"));
    for (; !q.Eof(); q.Next())
        lista.AddMisura(f("n_dim1"), f("n_dim2"), f("n_dim3"), !q.FieldByName("n_regola_misura")->IsNull(),
                        i("fg_estremi_n_dim1"), f("n_dim1_min"), f("n_dim1_max"), i("fg_estremi_n_dim2"),
                        f("n_dim2_min"), f("n_dim2_max"), i("fg_estremi_n_dim3"), f("n_dim3_min"),
                        f("n_dim3_max"), q.FieldByName("file_disegno_m")->AsString(),
                        q.FieldByName("revisione_m")->AsString());
    if (const TKLMisura* m = lista.GetPrimaTernaValida()) {
        ls_file_disegno_mag = m->file_disegno_m();
        ls_revisione_mag = m->revisione_m();
    }
}

// ---------------------------------------------------------------- warehouse article

void TKLArticoli::NuovoArticoloGestionaleMagazzino(const std::string& Magazzino, bool PCreaAGM,
                                                   bool PCreaCodiceMagazzino) {
    TKLArticoloGestionaleMagazzino(FGestoreConnessioni)
        .NuovoArticoloGestionaleMagazzino(*FVista, Magazzino, PCreaAGM, PCreaCodiceMagazzino);
}

void TKLArticoli::EstraiCodiceMagazzino(std::string& CodiceMagazzino, std::string& DesEstesaMag,
                                        std::string& DesAggiuntivaMag, TKLtyAggiornaCodiceMagazzino PTipo) {
    TKLArticoloGestionaleMagazzino(FGestoreConnessioni)
        .EstraiCodiceMagazzino(*FVista, CodiceMagazzino, DesEstesaMag, DesAggiuntivaMag, PTipo);
}

bool TKLArticoli::AperturaAutomaticaConsentita(bool PNuovaModalita) {
    return TKLArticoloGestionaleMagazzino(FGestoreConnessioni)
        .AperturaAutomaticaConsentita(*FVista, PNuovaModalita);
}

// ---------------------------------------------------------------- automatic opening (of every view)

// Defined here, with the full view it opens the warehouse article through.
void TKLArticoliBase::CreaAperturaAutomaticaAMagazzino() {
    if (FInAperturaAutomaticaArtGesMag || (F_fg_apertura_magazzino != 1 && F_fg_apertura_magazzino != 3) ||
        F_c_magazzino == Neutro || F_esiste_art_magazzino)
        return;
    TKLArticoli V(FGestoreConnessioni);
    V.SegnaAperturaAutomatica();
    V.SetArticolo(FArticolo);
    V.SetScheda(F_c_scheda_secondaria);
    if (!V.CercaArticoloInMagazzino(F_c_magazzino)) Errore(100047, V.GetMessaggio());
    V.SetNuovaModalitaAperturaAutoArtGesMag(FNuovaModalitaAperturaAutoArtGesMag);
    if (V.AperturaAutomaticaConsentita(FNuovaModalitaAperturaAutoArtGesMag))
        V.NuovoArticoloGestionaleMagazzino(F_c_magazzino, true, true);
    if (!V.CercaArticoloInMagazzino(F_c_magazzino)) Errore(100047, V.GetMessaggio());
    F_esiste_art_magazzino = V.esiste_art_magazzino();
    F_c_codice_magazzino = V.c_codice_magazzino();
    F_ds_estesa_codice_magazzino = V.ds_estesa_codice_magazzino();
}
