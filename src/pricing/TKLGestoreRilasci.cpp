#include "pricing/TKLGestoreRilasci.h"

#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/TKLGestoreConnessioni.h"
#include "platform/data/SqlCatalog.h"

#include <algorithm>
#include <utility>

namespace {

const char* const SqlRilasci =
    KL_SQL("SELECT c_listino, dt_rilascio_editoriale, dt_rilascio_listino, dt_rilascio_edt_passato_1, "
           "dt_rilascio_lst_passato_1, dt_rilascio_edt_passato_2, dt_rilascio_lst_passato_2, "
           "dt_rilascio_edt_passato_3, dt_rilascio_lst_passato_3, dt_rilascio_edt_passato_4, "
           "dt_rilascio_lst_passato_4, dt_rilascio_edt_passato_5, dt_rilascio_lst_passato_5, "
           "dt_rilascio_edt_passato_6, dt_rilascio_lst_passato_6, fg_tipo_rilascio, ds_rilascio, "
           "ds_rilascio_passato_1, ds_rilascio_passato_2, ds_rilascio_passato_3, ds_rilascio_passato_4, "
           "ds_rilascio_passato_5, ds_rilascio_passato_6, c_famiglia, c_modello, fg_rilascio_completo FROM "
           "rilasci_listino WHERE c_listino = :c_listino ");

const char* const SqlListinoFiglio = KL_SQL(
    "SELECT c_famiglia, c_modello, fg_tipo_listino, dt_listino FROM listino_figlio_stato WHERE c_listino = "
    ":c_listino");

// The editorial date columns: the current release, then the six past ones.
const char* const ColonneEditoriali[] = {"dt_rilascio_editoriale",    "dt_rilascio_edt_passato_1",
                                         "dt_rilascio_edt_passato_2", "dt_rilascio_edt_passato_3",
                                         "dt_rilascio_edt_passato_4", "dt_rilascio_edt_passato_5",
                                         "dt_rilascio_edt_passato_6"};

// Releases of the delta points (type 2 are the coefficients').
constexpr int32_t TipoRilascioDeltaPunti = 1;

} // namespace

TKLGestoreRilasci::TKLGestoreRilasci(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni),
      FQryRilasci(NewQuery(PGestoreConnessioni->ConnessionePrimaria(), SqlRilasci)) {}

TKLGestoreRilasci::~TKLGestoreRilasci() = default;

void TKLGestoreRilasci::CaricaRilasci(const std::string& Pc_listino) {
    if (FRilasciCaricati && Fc_listino_old == Pc_listino) return;
    // The rows go to the held ones only once the whole read succeeded.
    FRilasciCaricati = false;
    std::vector<Rilascio> letti;
    FQryRilasci->Close();
    FQryRilasci->ParamByName("c_listino")->SetAsAnsiString(Pc_listino);
    PerOgniRecord(*FQryRilasci, [&](CampiRecord& campi) {
        Rilascio r;
        r.c_famiglia = campi.Text("c_famiglia");
        r.c_modello = campi.Text("c_modello");
        r.fg_tipo_rilascio = campi.Integer("fg_tipo_rilascio");
        r.fg_rilascio_completo = campi.Integer("fg_rilascio_completo");
        for (std::size_t i = 0; i < r.dt_editoriale.size(); ++i)
            r.dt_editoriale[i] = campi(ColonneEditoriali[i]).AsDateTime();
        letti.push_back(std::move(r));
    });
    FRilasci = std::move(letti);
    Fc_listino_old = Pc_listino;
    FRilasciCaricati = true;
}

int TKLGestoreRilasci::Eta(const std::string& Pc_famiglia, const std::string& Pc_modello,
                           int32_t Pfg_rilascio_completo, rtl::TDateTime Pdt) const {
    const auto r = std::find_if(FRilasci.begin(), FRilasci.end(), [&](const Rilascio& x) {
        return x.c_famiglia == Pc_famiglia && x.c_modello == Pc_modello &&
               x.fg_tipo_rilascio == TipoRilascioDeltaPunti &&
               x.fg_rilascio_completo == Pfg_rilascio_completo;
    });
    if (r == FRilasci.end()) return 0;
    int eta = 0;
    for (int n = 1; n <= PastSlotCount; ++n)
        if (r->dt_editoriale[n] <= Pdt && Pdt < r->dt_editoriale[n - 1]) eta = n;
    return eta;
}

TKLtyDeltaPunti TKLGestoreRilasci::GetStatoListino(const std::string& Pc_listino, rtl::TDateTime Pdt_listino,
                                                   const std::string& Pc_famiglia,
                                                   const std::string& Pc_modello) {
    if (Pdt_listino == 0) return dpFuturo;
    CaricaRilasci(Pc_listino);
    const int eta = Eta(Pc_famiglia, Pc_modello, 0, Pdt_listino) + Eta("*", "*", 1, Pdt_listino);
    if (eta == 0) return dpAttuale;
    if (eta > PastSlotCount)
        throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(),
                      ClassName, 111962);
    return PastSlot(eta);
}

rtl::TDateTime TKLGestoreRilasci::GetDtListino(const std::string& Pc_listino,
                                               rtl::TDateTime Pdt_listino_testata,
                                               const std::string& Pc_famiglia,
                                               const std::string& Pc_modello) {
    auto query = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlListinoFiglio);
    query->ParamByName("c_listino")->SetAsAnsiString(Pc_listino);
    bool famigliaModello = false;
    bool principale = false;
    rtl::TDateTime dataFamigliaModello = 0;
    rtl::TDateTime dataPrincipale = 0;
    PerOgniRecord(*query, [&](CampiRecord& campi) {
        const std::string famiglia = campi.Text("c_famiglia");
        const std::string modello = campi.Text("c_modello");
        const int32_t tipo = campi.Integer("fg_tipo_listino");
        const rtl::TDateTime data = campi("dt_listino").AsDateTime();
        if (!famigliaModello && famiglia == Pc_famiglia && modello == Pc_modello) {
            famigliaModello = true;
            dataFamigliaModello = data;
        }
        if (!principale && tipo == 1) {
            principale = true;
            dataPrincipale = data;
        }
    });
    if (!famigliaModello && !principale) return Pdt_listino_testata;
    const rtl::TDateTime data = famigliaModello ? dataFamigliaModello : dataPrincipale;
    return std::min(data, Pdt_listino_testata);
}
