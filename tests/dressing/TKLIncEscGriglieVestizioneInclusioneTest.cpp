// Inclusion and exclusion of a value by the INCESC rows of a grid: one case table, run once
// with the grid filled from memory and once through the rule procedures of the embedded
// database.
#include "dressing/RegoleVestizioneProva.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using regoleprova::CondizioneCategoria;
using regoleprova::ContenitoreDati;
using regoleprova::Fonte;
using regoleprova::GrigliaProva;
using regoleprova::RegolaIncEsc;
using regoleprova::Scenario;

DressingRuleRecord Con(DressingRuleRecord r, const std::function<void(DressingRuleRecord&)>& modifica) {
    modifica(r);
    return r;
}

RuleConditionRecord SulContenitore(RuleConditionRecord c) {
    c.fg_proprieta_regola = 1;
    return c;
}

struct Caso {
    Caso(const char* n, std::vector<DressingRuleRecord> r, std::vector<RuleConditionRecord> c, std::string v,
         bool a)
        : nome(n), regole(std::move(r)), condizioni(std::move(c)), valore(std::move(v)), attesa(a) {}
    Caso&& Debug(int32_t id) && {
        debug = id;
        return std::move(*this);
    }
    Caso&& Scheda(std::vector<std::array<std::string, 3>> v) && {
        scheda = std::move(v);
        return std::move(*this);
    }
    Caso&& Gruppi(std::vector<std::string> g) && {
        gruppi = std::move(g);
        return std::move(*this);
    }
    Caso&& Contenitori(std::vector<ContenitoreDati> c) && {
        contenitori = std::move(c);
        return std::move(*this);
    }
    Caso&& Spente(std::vector<int32_t> ids) && {
        spente = std::move(ids);
        return std::move(*this);
    }
    Caso&& Articolo(std::string a) && {
        articolo = std::move(a);
        return std::move(*this);
    }

    const char* nome;
    std::vector<DressingRuleRecord> regole;
    std::vector<RuleConditionRecord> condizioni;
    std::string valore; // judged in category MAN (group GMAN), its own non-significant value
    bool attesa;
    int32_t debug = 0; // n_id of the deciding row (0: not checked)
    std::vector<std::array<std::string, 3>> scheda = {{"COL", "GCOL", "BIA"}};
    std::vector<std::string> gruppi;                         // the element's dressing groups
    std::optional<std::vector<ContenitoreDati>> contenitori; // none: no container list
    std::vector<int32_t> spente;                             // switched-off ids
    std::string articolo = "ART";
};

const ContenitoreDati ContenitoreFC1{"CA", "FC1", "MC1", "GC1", {"GV9"}, {{"FIN", "GFIN", "ROV"}}};
const ContenitoreDati ContenitoreFC2{"CB", "FC2", "MC2", "GC2", {}, {{"FIN", "GFIN", "NOC"}}};

std::vector<Caso> Casi() {
    const auto esclusioneCon = [](const std::function<void(DressingRuleRecord&)>& m) {
        return Con(RegolaIncEsc(1, 0), m);
    };
    const auto inclusioneCon = [](const std::function<void(DressingRuleRecord&)>& m) {
        return Con(RegolaIncEsc(1, 1), m);
    };
    const auto colRos = CondizioneCategoria(1, "COL", "GCOL", "ROS");
    const std::vector<std::array<std::string, 3>> ros = {{"COL", "GCOL", "ROS"}};
    const auto elenco = [](int32_t incluso) {
        return [incluso](DressingRuleRecord& r) {
            r.c_valore = "*";
            r.elenco_valori = "M01       M03";
            r.fg_elenco_valori_incluso = incluso;
        };
    };
    const auto perArticolo = [](const char* articolo, int32_t fg) {
        return [articolo, fg](DressingRuleRecord& r) {
            r.c_articolo = articolo;
            r.fg_articolo = fg;
        };
    };
    const auto perGruppo = [](int32_t fg) {
        return [fg](DressingRuleRecord& r) {
            r.c_gruppo_vestizione = "GV1";
            r.fg_gruppo = fg;
        };
    };
    const auto nelContenitoreFC1 = [](DressingRuleRecord& r) {
        r.fg_proprieta_contesto = 1;
        r.c_famiglia_contenitore = "FC1";
    };
    std::vector<Caso> casi;
    casi.push_back(Caso("no rows", {}, {}, "M02", true));
    casi.push_back(Caso("inclusion row, no conditions", {RegolaIncEsc(1, 1)}, {}, "M02", true));
    casi.push_back(Caso("inclusion row of M02 leaves M01 alone", {RegolaIncEsc(1, 1)}, {}, "M01", true));
    casi.push_back(
        Caso("inclusion row whose conditions fail excludes", {RegolaIncEsc(1, 1)}, {colRos}, "M02", false)
            .Debug(1));
    casi.push_back(
        Caso("inclusion row whose conditions hold includes", {RegolaIncEsc(1, 1)}, {colRos}, "M02", true)
            .Scheda(ros));
    casi.push_back(
        Caso("exclusion row whose conditions hold excludes", {RegolaIncEsc(1, 0)}, {colRos}, "M02", false)
            .Debug(1)
            .Scheda(ros));
    casi.push_back(Caso("exclusion row whose conditions fail leaves it included", {RegolaIncEsc(1, 0)},
                        {colRos}, "M02", true));
    casi.push_back(Caso("no sheet values: conditions never hold", {RegolaIncEsc(1, 1)}, {}, "M02", false)
                       .Debug(1)
                       .Scheda({}));
    // fg_elenco_valori_incluso 0 without a list: every other value of the category.
    casi.push_back(Caso("list 0, no list: the other values are concerned",
                        {inclusioneCon([](auto& r) { r.fg_elenco_valori_incluso = 0; })}, {colRos}, "M01",
                        false)
                       .Debug(1));
    casi.push_back(Caso("list 0, no list: the row's own value is not",
                        {inclusioneCon([](auto& r) { r.fg_elenco_valori_incluso = 0; })}, {colRos}, "M02",
                        true));
    casi.push_back(
        Caso("list 1: a listed value is concerned", {inclusioneCon(elenco(1))}, {colRos}, "M03", false)
            .Debug(1));
    casi.push_back(
        Caso("list 1: an unlisted value is not", {inclusioneCon(elenco(1))}, {colRos}, "M02", true));
    casi.push_back(
        Caso("list 0: an unlisted value is concerned", {inclusioneCon(elenco(0))}, {colRos}, "M02", false)
            .Debug(1));
    casi.push_back(Caso("list 0: a listed value is not", {inclusioneCon(elenco(0))}, {colRos}, "M01", true));
    // Article rows.
    casi.push_back(Caso("an exclusion row of the article wins over an any-article inclusion",
                        {esclusioneCon(perArticolo("ART", 0)), RegolaIncEsc(2, 1)}, {}, "M02", false)
                       .Debug(1));
    casi.push_back(Caso("an inclusion row of the article whose conditions fail excludes",
                        {inclusioneCon(perArticolo("ART", 0))}, {colRos}, "M02", false)
                       .Debug(1));
    casi.push_back(Caso("fg_articolo 2: another article's valid inclusion row excludes",
                        {inclusioneCon(perArticolo("Y", 2))}, {}, "M02", false)
                       .Debug(1));
    casi.push_back(Caso("fg_articolo 2: another article's valid exclusion row includes",
                        {esclusioneCon(perArticolo("Y", 2))}, {}, "M02", true));
    casi.push_back(Caso("fg_articolo 0: another article's row has no effect",
                        {inclusioneCon(perArticolo("Y", 0))}, {}, "M02", true));
    casi.push_back(Caso("fg_articolo 2: the row's own article is judged by it",
                        {inclusioneCon(perArticolo("Y", 2))}, {colRos}, "M02", false)
                       .Debug(1)
                       .Articolo("Y"));
    casi.push_back(Caso("fg_articolo 1: every other article, conditions failing",
                        {inclusioneCon(perArticolo("Y", 1))}, {colRos}, "M02", false)
                       .Debug(1));
    casi.push_back(Caso("fg_articolo 1: not for the named article", {inclusioneCon(perArticolo("ART", 1))},
                        {colRos}, "M02", true));
    // Dressing groups.
    casi.push_back(Caso("fg_gruppo 2: outside the group an inclusion row excludes",
                        {inclusioneCon(perGruppo(2))}, {}, "M02", false)
                       .Debug(1)
                       .Gruppi({"GV2"}));
    casi.push_back(Caso("fg_gruppo 2: outside the group an exclusion row includes",
                        {esclusioneCon(perGruppo(2))}, {}, "M02", true)
                       .Debug(1)
                       .Gruppi({"GV2"}));
    casi.push_back(
        Caso("fg_gruppo 2: inside the group the row applies", {esclusioneCon(perGruppo(2))}, {}, "M02", false)
            .Debug(1)
            .Gruppi({"GV1"}));
    casi.push_back(Caso("fg_gruppo 0: outside the group the row does nothing", {esclusioneCon(perGruppo(0))},
                        {}, "M02", true)
                       .Gruppi({"GV2"}));
    casi.push_back(Caso("fg_gruppo 1: the row applies outside its group", {esclusioneCon(perGruppo(1))}, {},
                        "M02", false)
                       .Debug(1)
                       .Gruppi({"GV2"}));
    casi.push_back(Caso("fg_gruppo 0 without dressing groups: out of scope", {esclusioneCon(perGruppo(0))},
                        {}, "M02", true));
    // Containers.
    casi.push_back(Caso("container row, no containers: out of scope", {esclusioneCon(nelContenitoreFC1)}, {},
                        "M02", true));
    casi.push_back(Caso("container row, its container", {esclusioneCon(nelContenitoreFC1)}, {}, "M02", false)
                       .Debug(1)
                       .Contenitori({ContenitoreFC1}));
    casi.push_back(
        Caso("container row, another container", {esclusioneCon(nelContenitoreFC1)}, {}, "M02", true)
            .Contenitori({ContenitoreFC2}));
    casi.push_back(
        Caso("two containers: excluded by the second", {esclusioneCon(nelContenitoreFC1)}, {}, "M02", false)
            .Debug(1)
            .Contenitori({ContenitoreFC2, ContenitoreFC1}));
    casi.push_back(
        Caso("an empty container list includes", {RegolaIncEsc(1, 0)}, {}, "M02", true).Contenitori({}));
    casi.push_back(Caso("fg_proprieta_contesto 2 never applies",
                        {esclusioneCon([](auto& r) { r.fg_proprieta_contesto = 2; })}, {}, "M02", true)
                       .Contenitori({ContenitoreFC1}));
    casi.push_back(Caso("container article: the container's own",
                        {esclusioneCon([](auto& r) { r.c_articolo_contenitore = "CA"; })}, {}, "M02", false)
                       .Debug(1)
                       .Contenitori({ContenitoreFC1}));
    casi.push_back(Caso("container article 2: outside it an inclusion row excludes",
                        {inclusioneCon([](auto& r) {
                            r.c_articolo_contenitore = "CA";
                            r.fg_articolo_contenitore = 2;
                        })},
                        {}, "M02", false)
                       .Debug(1)
                       .Contenitori({ContenitoreFC2}));
    casi.push_back(Caso("container group: the container's group",
                        {esclusioneCon([](auto& r) { r.c_gruppo_vestizione_contenitore = "GV9"; })}, {},
                        "M02", false)
                       .Debug(1)
                       .Contenitori({ContenitoreFC1}));
    casi.push_back(Caso("container group 1: not the container's group", {esclusioneCon([](auto& r) {
                            r.c_gruppo_vestizione_contenitore = "GV9";
                            r.fg_gruppo_contenitore = 1;
                        })},
                        {}, "M02", true)
                       .Contenitori({ContenitoreFC1}));
    casi.push_back(Caso("a condition on the container's sheet", {RegolaIncEsc(1, 0)},
                        {SulContenitore(CondizioneCategoria(1, "FIN", "GFIN", "ROV"))}, "M02", false)
                       .Debug(1)
                       .Contenitori({ContenitoreFC1}));
    casi.push_back(Caso("a condition on a container without containers fails", {RegolaIncEsc(1, 0)},
                        {SulContenitore(CondizioneCategoria(1, "FIN", "GFIN", "ROV"))}, "M02", true));
    // Switched-off ids.
    casi.push_back(
        Caso("a switched-off exclusion row is skipped", {RegolaIncEsc(7, 0)}, {}, "M02", true).Spente({7}));
    casi.push_back(Caso("another id switched off changes nothing", {RegolaIncEsc(7, 0)}, {}, "M02", false)
                       .Debug(7)
                       .Spente({8}));
    // Other values of the category.
    casi.push_back(Caso("other values: a valid inclusion row of M02 excludes M01",
                        {inclusioneCon([](auto& r) { r.fg_su_altri_valori = 1; })}, {}, "M01", false)
                       .Debug(1));
    casi.push_back(Caso("other values: the row's own value stays included",
                        {inclusioneCon([](auto& r) { r.fg_su_altri_valori = 1; })}, {}, "M02", true));
    casi.push_back(Caso("other values: an earlier exclusion row of the kind cancels it",
                        {Con(RegolaIncEsc(2, 0, "M03"), [](auto& r) { r.fg_su_altri_valori = 1; }),
                         inclusioneCon([](auto& r) { r.fg_su_altri_valori = 1; })},
                        {}, "M01", true));
    // Rule kinds: each keeps its own outcome.
    casi.push_back(Caso("an inclusion of one kind does not cancel a failed inclusion of another",
                        {Con(RegolaIncEsc(1, 1), [](auto& r) { r.c_tipo_regola = "A"; }),
                         Con(RegolaIncEsc(2, 1), [](auto& r) { r.c_tipo_regola = "B"; })},
                        {CondizioneCategoria(2, "COL", "GCOL", "ROS")}, "M02", false)
                       .Debug(2));
    casi.push_back(Caso("within one kind a valid inclusion is enough",
                        {RegolaIncEsc(1, 1), RegolaIncEsc(2, 1)},
                        {CondizioneCategoria(2, "COL", "GCOL", "ROS")}, "M02", true));
    // Kinds are visited in the order they were first met: the outcome may depend on it, but
    // never on anything else.
    const DressingRuleRecord altriValoriA = Con(RegolaIncEsc(1, 1), [](auto& r) {
        r.c_tipo_regola = "A";
        r.fg_su_altri_valori = 1;
    });
    const DressingRuleRecord complementareB = Con(RegolaIncEsc(2, 0, "M01"), [](auto& r) {
        r.c_tipo_regola = "B";
        r.c_gruppo_vestizione = "GV1";
        r.fg_gruppo = 2;
    });
    casi.push_back(Caso("kinds in order A, B", {altriValoriA, complementareB}, {}, "M01", true)
                       .Debug(2)
                       .Gruppi({"GV2"}));
    casi.push_back(Caso("kinds in order B, A", {complementareB, altriValoriA}, {}, "M01", false)
                       .Debug(1)
                       .Gruppi({"GV2"}));
    return casi;
}

class Inclusione : public ::testing::TestWithParam<Fonte> {};

TEST_P(Inclusione, CaseTable) {
    cachetest::CacheWorld mondo;
    for (const Caso& caso : Casi()) {
        SCOPED_TRACE(caso.nome);
        Scenario scenario;
        scenario.regole = caso.regole;
        scenario.condizioni = caso.condizioni;
        scenario.articolo = caso.articolo;
        scenario.alias = caso.articolo;
        GrigliaProva prova(GetParam(), scenario, caso.contenitori.value_or(std::vector<ContenitoreDati>{}),
                           &mondo);
        prova.ImpostaContenitori(caso.contenitori.has_value());
        TKLListaSchedaTecnicaCategorie scheda;
        regoleprova::RiempiScheda(scheda, caso.scheda);
        tstringlistW9 gruppi;
        for (const std::string& g : caso.gruppi)
            gruppi.Add(g);
        TKLIncEscRegoleEscluse spente(0);
        std::vector<std::unique_ptr<TKLIncEscRegolaEsclusa>> record;
        for (int32_t id : caso.spente) {
            DressingRuleRecord r;
            r.n_id = id;
            record.push_back(std::make_unique<TKLIncEscRegolaEsclusa>(r));
            spente.Add(id, record.back().get());
        }
        TKLIncEscElencoRegole articolo, neutre;
        prova.Griglia().SetRegoleINCESC(articolo, neutre, "MAN", "GMAN");
        const TKLIncEscCategoria* debug = nullptr;
        const TKLIncEscCategoria* inclusione = nullptr;
        const TKLValoriSecondari secondari{"*", "*", "*", "*", "*", "*", "*", "*", "*"};
        const bool inclusa = prova.Griglia().VarianteInclusaVestizione(
            articolo, neutre, caso.scheda.empty() ? nullptr : &scheda,
            caso.gruppi.empty() ? nullptr : &gruppi, prova.Contenitori(), nullptr, &spente, "MAN",
            caso.valore, caso.valore, "GMAN", secondari, debug, inclusione, 0, 0, 0);
        EXPECT_EQ(inclusa, caso.attesa);
        if (caso.debug != 0) {
            ASSERT_NE(debug, nullptr);
            EXPECT_EQ(debug->n_id_regola(), caso.debug);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fonti, Inclusione, ::testing::Values(Fonte::Memoria, Fonte::Database),
                         [](const auto& info) { return regoleprova::NomeFonte(info.param); });

} // namespace
