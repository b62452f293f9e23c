#pragma once
// Value substitution rules (RS): a rule number names atomic rules, each giving a child
// category (with its group) a value: a fixed value when the parent's sheet is in the rule's
// scope and its conditions on the parent's values hold, the parent's own value for a "*"
// child value taken from a "*" condition, or the result of a formula (a value code, or a
// number for a numeric group, whose value is found or created). Rules are read once per
// number and kept as the other link rules are (TKLIEVGestore.h).
#include "core/TObjectDictionaryW9MT.h"
#include "core/TObjectW9.h"
#include "platform/rtl/ObjectDictionary.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class BomExplosionContext;
class TKLdmSchedaTecnica;
class TKLDistintaBaseNodo;
class TKLListaSchedaTecnicaCategorie;
class TKLRDGestoreVariantiTecniche;

// A condition on a value of the parent's sheet, as the atoms of TKLIEVGestore.
class TKLRSAtomicaRiga : public TObjectW9 {
public:
    int n_sostituzione_atomica = 0;
    std::string c_categoria_padre;
    std::string c_gruppo_categoria_padre;
    std::string c_valore_padre;
    int fg_significativo = 0;
    int fg_operatore_not = 0;
    int fg_tecnico = 0;
};

using TKLRSListaAtomicaRiga = std::vector<std::unique_ptr<TKLRSAtomicaRiga>>;

class TKLRSAtomicaTesta : public TObjectW9 {
public:
    int n_sostituzione_atomica = 0;
    int n_sostituzione = 0;
    std::string c_famiglia_sostituzione;
    std::string c_modello_sostituzione;
    std::string c_categoria_figlio;
    std::string c_gruppo_categoria_figlio;
    std::string c_valore_figlio;
    // c_valore_1_figlio .. c_valore_8_figlio: the further values of the child value.
    std::array<std::string, 8> c_valore_n_figlio;
    int fg_tipo_regola = 0; // 3 formula, 1 conditions on the parent's values, else unconditional
    std::string formula;
    int fg_tipo_gruppo = 0; // the child group's kind: 0 ordinary, else numeric
    TKLRSListaAtomicaRiga ListaAtomiRiga;
};

// The atomic rules of a rule in load order, under "n_sostituzione-n_sostituzione_atomica".
class TKLRSListaRiga : public rtl::ObjectDictionary<std::string, TKLRSAtomicaTesta> {};

class TKLRSTesta : public TObjectW9 {
public:
    int n_sostituzione = 0;
    std::string ds_sostituzione;
    TKLRSListaRiga ListaRiga;
};

class TKLRSListaTesta : public TObjectDictionaryW9MTEst<int, TKLRSTesta> {
public:
    explicit TKLRSListaTesta(TKLGestoreConnessioni* PGestoreConnessioni)
        : TObjectDictionaryW9MTEst(rtl::doOwnsValues, PGestoreConnessioni) {}
};

class TKLRSGestore : public TObjectW9MTest {
public:
    // PGestoreVT answers the technical and non-significant values; it must outlive this one.
    TKLRSGestore(TKLGestoreConnessioni* PGestoreConnessioni, TKLRDGestoreVariantiTecniche* PGestoreVT);
    TKLRSGestore(const TKLRSGestore&) = delete;
    TKLRSGestore& operator=(const TKLRSGestore&) = delete;

    // The rule of that number, read on first use.
    const TKLRSTesta& CaricaRegolaSostituzione(int Pn_sostituzione);
    // Changes the values of PListaVarianti (the child's) by rule Pn_sostituzione, walking
    // its atomic rules in order; every one that applies gives the first item of its child
    // category and group (none is added) its value, number text and further values, so a
    // later one overwrites an earlier one. A formula rule always applies and is evaluated by
    // PDistinta in the context of PNodoDistinta; any other applies when PobjSchedaPadre is
    // in its scope and its conditions hold there with grid Pc_griglia_varianti. Rule 0 does
    // nothing. Failures of the formula, of the value creation and of the queries reach the
    // caller; the items changed before stay changed.
    void SostituisciValori(int Pn_sostituzione, const std::string& Pc_griglia_varianti,
                           const TKLdmSchedaTecnica& PobjSchedaPadre,
                           TKLListaSchedaTecnicaCategorie& PListaVarianti, BomExplosionContext* PDistinta,
                           TKLDistintaBaseNodo* PNodoDistinta, bool PEsplosionePerGrafica);

    TKLRSListaTesta& ListaTesta() { return FRegole; }

private:
    TKLRDGestoreVariantiTecniche* FGestoreVT;
    TKLRSListaTesta FRegole;
};
