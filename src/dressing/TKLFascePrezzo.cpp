#include "dressing/TKLFascePrezzo.h"

#include "core/KLDatabase.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "core/tstringlistW9.h"
#include "dressing/TKLGestoreRegoleValori.h"
#include "dressing/TKLIEDValGestore.h"
#include "dressing/TKLIEVValGestore.h"
#include "dressing/TW9comVestizioneCST.h"
#include "dressing/Tw9comStoreVestizioneDA.h"

TKLFascePrezzo::TKLFascePrezzo(TKLGestoreConnessioni* PGestoreConnessioni,
                               TKLGestoreRegoleValori* PGestoreRegoleValori)
    : TObjectW9MTest(PGestoreConnessioni), FGestoreRegoleValori(PGestoreRegoleValori) {}

TKLFascePrezzo::~TKLFascePrezzo() = default;

void TKLFascePrezzo::CaricaFascePrezzo(const std::string& Pc_listino, const std::string& Pc_griglia,
                                       bool Pfg_allestimento, rtl::TDateTime Pdt_oggi,
                                       rtl::TDateTime Pdt_listino, const std::string& Pc_articolo_alias,
                                       const std::string& Pc_articolo, const std::string& Pc_modello,
                                       const std::string& Pc_famiglia) {
    Fc_listino = Pc_listino;
    Fc_griglia = Pc_griglia;
    Ffg_allestimento = Pfg_allestimento;
    Fdt_oggi = Pdt_oggi;
    Fdt_listino = Pdt_listino;
    Fc_articolo_alias = Pc_articolo_alias;
    Fc_articolo = Pc_articolo;
    Fc_modello = Pc_modello;
    Fc_famiglia = Pc_famiglia;
    TKLFascePrezzoDA da(FGestoreConnessioni->ConnessionePrimaria());
    if (Pfg_allestimento)
        da.LoadDatiAllestimento(Pc_listino);
    else
        da.LoadDati(Pc_listino, Pc_articolo, Pc_articolo_alias);
    TQueryW9& q = *da.Query();
    q.Open();
    TKLIEVValGestore* regole = FGestoreRegoleValori->GOBJGestoreIEV();
    for (; !q.Eof(); q.Next()) {
        const int32_t regolaValore = da.n_inc_esc_var->AsInteger();
        if (regolaValore == 0) continue;
        Fesistono_fasce_prezzo = true;
        auto banda = std::make_unique<TKLFascePrezzoVariante>();
        banda->Fc_categoria = da.c_categoria->AsString();
        banda->Fc_gruppo_categoria = da.c_gruppo_categoria->AsString();
        banda->Fc_valore = da.c_valore->AsString();
        banda->Fn_inc_esc_dim = da.n_inc_esc_dim->AsInteger();
        banda->Fn_inc_esc_var = regolaValore;
        FListaVarianti.push_back(std::move(banda));
        tstringlistW9 categorie;
        tstringlistW9 gruppi;
        regole->CategoriaDipendeDa(regolaValore, categorie, gruppi);
        for (int i = 0; i < categorie.Count(); ++i)
            FListaCategorieDaCuiDipendo.insert(categorie.Strings(i));
        for (int i = 0; i < gruppi.Count(); ++i)
            FListaGruppiCategorieDaCuiDipendo.insert(gruppi.Strings(i));
    }
    q.Close();
}

bool TKLFascePrezzo::DipendeDaFasciaPrezzo(const std::string& Pc_categoria,
                                           const std::string& Pc_gruppo_categoria) const {
    if (!Fesistono_fasce_prezzo) return false;
    return FListaCategorieDaCuiDipendo.count(Pc_categoria) != 0 ||
           FListaGruppiCategorieDaCuiDipendo.count(Pc_gruppo_categoria) != 0;
}

const TKLFascePrezzoVariante* TKLFascePrezzo::GetFasciaPrezzoValore(const TW9comCategoriaCST* POBJCategoria,
                                                                    const TW9comvalore* PValore,
                                                                    double Pn_dim_x, double Pn_dim_y,
                                                                    double Pn_dim_z) {
    for (const auto& banda : FListaVarianti) {
        if (!Ffg_allestimento && !FGestoreRegoleValori->GOBJGestoreIED()->RegolaInclusa(
                                     banda->Fn_inc_esc_dim, Fc_articolo, Fc_griglia, Fc_famiglia, Fc_modello,
                                     Fdt_listino, Pn_dim_x, Pn_dim_y, Pn_dim_z))
            continue;
        if (FGestoreRegoleValori->GOBJGestoreIEV()->VarianteInclusaInRegola(
                banda->Fn_inc_esc_var, POBJCategoria->c_categoria(), PValore->c_valore(),
                PValore->c_valore_non_sign(), Fc_articolo, Fc_griglia, Fc_famiglia, Fc_modello, Fdt_listino,
                Ffg_allestimento, "*"))
            return banda.get();
    }
    return nullptr;
}
