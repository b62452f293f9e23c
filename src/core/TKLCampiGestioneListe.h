#pragma once
// Lists of the database fields that a data-entry form of the ERP handles, and the loader of a
// form's mandatory fields (table campi_obbligatori). A field is a name with a value; the lists
// own their fields and the group list its groups, and each frees them when it goes.
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"
#include "platform/rtl/Variant.h"

#include <string>

class TKLCampoDB : public TObjectW9 {
public:
    explicit TKLCampoDB(std::string Pc_campo) : Fc_campo(std::move(Pc_campo)) {}

    const std::string& c_campo() const { return Fc_campo; }
    const rtl::Variant& Valore() const { return FValore; }
    void SetValore(rtl::Variant PValore) { FValore = std::move(PValore); }

private:
    std::string Fc_campo;
    rtl::Variant FValore;
};

// Fields keyed by name, duplicates allowed, in the order they were added.
class TKLListaCampiDB : public TKLObjectListW9 {
public:
    TKLListaCampiDB() = default;
    ~TKLListaCampiDB() override { LiberaOggetti(); }
    TKLListaCampiDB(const TKLListaCampiDB&) = delete;
    TKLListaCampiDB& operator=(const TKLListaCampiDB&) = delete;

    // Appends a new field of that name and returns it.
    TKLCampoDB* AddCampo(const std::string& Pc_campo);
    TKLCampoDB* Campo(int index) const { return static_cast<TKLCampoDB*>(Objects(index)); }
};

class TKLGruppoCampiDB : public TObjectW9 {
public:
    tstringlistW9& ListaCampiNelGruppo() { return FListaCampiNelGruppo; }

private:
    tstringlistW9 FListaCampiNelGruppo;
};

class TKLListaGruppiCampiDB : public TKLObjectListW9 {
public:
    TKLListaGruppiCampiDB() = default;
    ~TKLListaGruppiCampiDB() override { LiberaOggetti(); }
    TKLListaGruppiCampiDB(const TKLListaGruppiCampiDB&) = delete;
    TKLListaGruppiCampiDB& operator=(const TKLListaGruppiCampiDB&) = delete;
};

// The field lists of one form.
class TKLCampiGestioneListe : public TObjectW9MTest {
public:
    explicit TKLCampiGestioneListe(TKLGestoreConnessioni* PGestoreConnessioni)
        : TObjectW9MTest(PGestoreConnessioni) {}
    TKLCampiGestioneListe(const TKLCampiGestioneListe&) = delete;
    TKLCampiGestioneListe& operator=(const TKLCampiGestioneListe&) = delete;

    // Keeps the form's name and empties the four field lists (their fields are freed).
    virtual void LoadCampi(const std::string& Pc_form);

    TKLListaCampiDB& ListaCampi() { return FListaCampi; }
    TKLListaCampiDB& ListaCampiCampoPers() { return FListaCampiCampoPers; }
    TKLListaCampiDB& ListaCampiTabPers() { return FListaCampiTabPers; }
    TKLListaCampiDB& ListaCampiTotali() { return FListaCampiTotali; }
    tstringlistW9& ListaCampiNonUtilizzabili() { return FListaCampiNonUtilizzabili; }
    TKLListaGruppiCampiDB& ListaGruppi() { return FListaGruppi; }
    const std::string& c_form() const { return Fc_form; }

private:
    TKLListaCampiDB FListaCampi;
    TKLListaCampiDB FListaCampiCampoPers;
    TKLListaCampiDB FListaCampiTabPers;
    TKLListaCampiDB FListaCampiTotali;
    tstringlistW9 FListaCampiNonUtilizzabili;
    TKLListaGruppiCampiDB FListaGruppi;
    std::string Fc_form;
};

// The mandatory fields of a form, read from campi_obbligatori in their order: kind 1 is a field
// of the form's table (ListaCampi), 3 a custom field (ListaCampiCampoPers), 2 a field of a custom
// table (ListaCampiTabPers); every row, whatever its kind, is also in ListaCampiTotali.
class TKLCampiObbligatori : public TKLCampiGestioneListe {
public:
    using TKLCampiGestioneListe::TKLCampiGestioneListe;

    // The lists of the form. A failed read raises the database's error and leaves the form and
    // the lists as they were.
    void LoadCampi(const std::string& Pc_form) override;
};
