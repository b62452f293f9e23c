#pragma once
// A container article of an element: the article the element is placed in, with its own
// technical sheet (family, model and category values), dimensions, variant grid and dressing
// groups. The configured element creates and fills its containers and hands them to the
// dressing, whose rules and conditions read them; the dressing notices changes through the
// signature.
//
// Setting the article (or the alias) reads the article's dressing groups again when it
// changed (art_gruppo_vestizione, for the article and its alias); an empty alias takes the
// article, an empty article the alias. When that read fails, article, alias and groups stay
// as they were and the error reaches the caller.
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TKLdmSchedaTecnica;
class TKLListaSchedaTecnicaCategorie;

class TW9ComContenitore : public TObjectW9MTest {
public:
    // Empty article and alias, a new empty sheet, an empty group list.
    explicit TW9ComContenitore(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TW9ComContenitore() override;
    TW9ComContenitore(const TW9ComContenitore&) = delete;
    TW9ComContenitore& operator=(const TW9ComContenitore&) = delete;

    const std::string& c_articolo() const { return Fc_articolo; }
    void Setc_articolo(const std::string& Value);
    const std::string& c_articolo_alias() const { return Fc_articolo_alias; }
    void Setc_articolo_alias(const std::string& Value);
    // Article and alias at once, with one read of the groups: a failure leaves both as they
    // were. An empty article takes the alias.
    void SetArticoloEAlias(const std::string& Pc_articolo, const std::string& Pc_articolo_alias);

    // The container's technical sheet (owned); its family, model and category values are
    // those of the container.
    TKLdmSchedaTecnica& SchedaTecnica() { return *FSchedaTecnica; }
    const TKLdmSchedaTecnica& SchedaTecnica() const { return *FSchedaTecnica; }
    // Replaces the sheet (the container owns the new one).
    void SetSchedaTecnica(std::unique_ptr<TKLdmSchedaTecnica> Value);
    const std::string& c_famiglia() const;
    const std::string& c_modello() const;
    const TKLListaSchedaTecnicaCategorie& ValoriScheda() const;

    // The article's dressing groups, sorted, without repeats.
    const tstringlistW9& ListaGruppiVestizione() const { return FListaGruppiVestizione; }

    double n_dim_x = 0;
    double n_dim_y = 0;
    double n_dim_z = 0;
    std::string c_griglia_varianti;
    // The container's position, kept for the caller.
    int32_t n_idx = 0;

    // "A:<article>AA:<alias>G:<grid>X:<x>Y:<y>Z:<z>F:<family>M:<model>C:<categories>V:<values>GV:<groups>",
    // dimensions with four decimals, each list as its items each followed by a line break.
    std::string GetFirma() const;
    // Whether the signature differs from the one the previous call stored (the first call:
    // true); stores the new one.
    bool FirmaDiversa();

protected:
    // Fills PGruppi with the dressing groups of the article or its alias.
    virtual void LeggiGruppiVestizione(const std::string& Pc_articolo, const std::string& Pc_articolo_alias,
                                       tstringlistW9& PGruppi);

private:
    void CambiaArticolo(const std::string& Pc_articolo, const std::string& Pc_articolo_alias);

    std::string FFirma;
    bool FFirmaCalcolata = false;
    std::string Fc_articolo;
    std::string Fc_articolo_alias;
    std::unique_ptr<TKLdmSchedaTecnica> FSchedaTecnica;
    tstringlistW9 FListaGruppiVestizione;
};

// The containers of an element, in order (not owned).
using TW9ComListaContenitori = std::vector<TW9ComContenitore*>;
