/*
 * Holds an article with its alias, technical sheet, dimensions and dressing groups, and tells
 * whether any of what the signature covers has changed. The article setters all end in one private
 * method that reads the groups before it stores anything, so article, alias and groups change
 * together. The signature is built afresh from the current state on each request, so changes made
 * directly to the sheet or the public dimensions are noticed too.
 */
#include "dressing/TW9ComContenitore.h"

#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/TKLGestoreConnessioni.h"
#include "dressing/TW9comGruppoVestizioneDA.h"
#include "platform/rtl/Format.h"

#include <utility>

namespace {

// Sorting keeps the group text in the signature independent of the order in which the groups were
// read, and a group found for both article and alias is kept once.
tstringlistW9 ListaOrdinata() {
    tstringlistW9 lista;
    lista.SetSorted(true);
    lista.SetDuplicates(rtl::StringList::Duplicates::Ignore);
    return lista;
}

} // namespace

TW9ComContenitore::TW9ComContenitore(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni),
      FSchedaTecnica(std::make_unique<TKLdmSchedaTecnica>(PGestoreConnessioni)),
      FListaGruppiVestizione(ListaOrdinata()) {}

// Defined here because the header only declares TKLdmSchedaTecnica, and the unique_ptr needs the
// complete type to delete it.
TW9ComContenitore::~TW9ComContenitore() = default;

void TW9ComContenitore::Setc_articolo(const std::string& Value) {
    // On a new container, setting "A" gives article "A" and alias "A"; setting "B" afterwards
    // changes the article only, as the alias is no longer empty.
    CambiaArticolo(Value, Fc_articolo_alias.empty() ? Value : Fc_articolo_alias);
}

void TW9ComContenitore::Setc_articolo_alias(const std::string& Value) {
    CambiaArticolo(Fc_articolo.empty() ? Value : Fc_articolo, Value);
}

void TW9ComContenitore::SetArticoloEAlias(const std::string& Pc_articolo,
                                          const std::string& Pc_articolo_alias) {
    CambiaArticolo(Pc_articolo.empty() ? Pc_articolo_alias : Pc_articolo, Pc_articolo_alias);
}

void TW9ComContenitore::CambiaArticolo(const std::string& Pc_articolo, const std::string& Pc_articolo_alias) {
    const bool cambiato = Pc_articolo != Fc_articolo || Pc_articolo_alias != Fc_articolo_alias;
    if (!cambiato) return;
    // Read first: a failed read leaves the container as it was.
    tstringlistW9 gruppi = ListaOrdinata();
    LeggiGruppiVestizione(Pc_articolo, Pc_articolo_alias, gruppi);
    Fc_articolo = Pc_articolo;
    Fc_articolo_alias = Pc_articolo_alias;
    FListaGruppiVestizione = std::move(gruppi);
}

void TW9ComContenitore::LeggiGruppiVestizione(const std::string& Pc_articolo,
                                              const std::string& Pc_articolo_alias, tstringlistW9& PGruppi) {
    LeggiGruppiVestizioneArticolo(FGestoreConnessioni->ConnessionePrimaria(), Pc_articolo, Pc_articolo_alias,
                                  PGruppi);
}

void TW9ComContenitore::SetSchedaTecnica(std::unique_ptr<TKLdmSchedaTecnica> Value) {
    // A null is ignored and the old sheet stays, because the accessors dereference FSchedaTecnica
    // without a test. A real replacement destroys the old sheet, so references taken from it
    // become invalid.
    if (Value) FSchedaTecnica = std::move(Value);
}

const std::string& TW9ComContenitore::c_famiglia() const {
    return FSchedaTecnica->GetFamiglia();
}

const std::string& TW9ComContenitore::c_modello() const {
    return FSchedaTecnica->GetModello();
}

const TKLListaSchedaTecnicaCategorie& TW9ComContenitore::ValoriScheda() const {
    return FSchedaTecnica->SchedaTecnicaCategorie();
}

std::string TW9ComContenitore::GetFirma() const {
    // Dimensions count to four decimals: 100.00001 and 100.00004 both give "100.0000" and so no
    // change. n_idx is left out, so moving a container to another position does not alter its
    // signature.
    const TKLListaSchedaTecnicaCategorie& valori = ValoriScheda();
    return "A:<" + Fc_articolo + ">AA:<" + Fc_articolo_alias + ">G:<" + c_griglia_varianti + ">X:<" +
           rtl::Format("%.4f", {n_dim_x}) + ">Y:<" + rtl::Format("%.4f", {n_dim_y}) + ">Z:<" +
           rtl::Format("%.4f", {n_dim_z}) + ">F:<" + c_famiglia() + ">M:<" + c_modello() + ">C:<" +
           valori.GetCategorie().Text() + ">V:<" + valori.GetValori().Text() + ">GV:<" +
           FListaGruppiVestizione.Text() + ">";
}

bool TW9ComContenitore::FirmaDiversa() {
    std::string firma = GetFirma();
    // The flag makes the first call true whatever the signature is. Each call uses up the change:
    // a second call with nothing altered in between returns false, so callers on one container
    // share a single answer.
    const bool diversa = !FFirmaCalcolata || firma != FFirma;
    FFirma = std::move(firma);
    FFirmaCalcolata = true;
    return diversa;
}
