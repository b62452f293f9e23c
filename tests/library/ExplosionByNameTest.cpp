// The explosion end to end as a scripting host reaches it: the library loaded with dlopen, every
// object reached and every member called by name (GetIDsOfNames + Invoke) on a fresh copy of the
// demo database. The demo's base cabinet BASE60 (600 x 580 x 720) explodes into two sides, the
// bottom, the back, the shelf and the door (their sizes formulas of the cabinet's), two hinges, the
// handle its dressing chose (a link rule per bar handle; none for the handle-less opening) and the
// hardware of a phantom kit collapsed into the cabinet: sixteen screws and four shelf supports.
#include "ByName.h"

#include <string>
#include <vector>

namespace {

using bynametest::I4;
using bynametest::Object;
using bynametest::Outcome;
using bynametest::R8;
using bynametest::Text;

class ExplosionByName : public bynametest::LibraryByName {
protected:
    // The children of an element, one line each in pre-order, indented by depth:
    // "FIANCO 2 580x720x18".
    static void Tree(const Object& element, const std::string& indent, std::vector<std::string>& lines) {
        Object children = element.CallObject("ListaElementiFigli", DISPATCH_PROPERTYGET);
        const std::int32_t count = children.GetInteger("Count");
        for (std::int32_t i = 0; i < count; ++i) {
            Object child = children.CallObject("GetElemento", DISPATCH_METHOD, {I4(i)});
            char line[160];
            std::snprintf(line, sizeof line, "%s%s %g %gx%gx%g", indent.c_str(),
                          child.GetText("c_articolo").c_str(), child.GetReal("n_qta"),
                          child.GetReal("n_dim_1"), child.GetReal("n_dim_2"), child.GetReal("n_dim_3"));
            lines.push_back(line);
            Tree(child, indent + "  ", lines);
        }
    }
    static std::vector<std::string> Exploded(const Object& element) {
        element.Call("EsplosioneScalare");
        std::vector<std::string> lines;
        Tree(element, "", lines);
        return lines;
    }
    // The panels at a cabinet width W: bottom W - 36, back W - 2, shelf W - 38, door W - 4.
    static std::vector<std::string> Cabinet(double width, const std::string& handle) {
        auto line = [](const char* article, double qty, double x, double y, double z) {
            char text[96];
            std::snprintf(text, sizeof text, "%s %g %gx%gx%g", article, qty, x, y, z);
            return std::string(text);
        };
        std::vector<std::string> lines{
            line("FIANCO", 2, 580, 720, 18),       line("FONDO", 1, width - 36, 580, 18),
            line("SCHIENA", 1, width - 2, 702, 4), line("RIPIANO", 1, width - 38, 560, 18),
            line("ANTA", 1, width - 4, 716, 20),   line("CERNIERA", 2, 0, 0, 0)};
        if (!handle.empty()) lines.push_back(line(handle.c_str(), 1, 0, 0, 0));
        lines.push_back(line("VITE", 16, 0, 0, 0));
        lines.push_back(line("REGGIRIP", 4, 0, 0, 0));
        return lines;
    }
    static void ExpectFreed(const Object& object, const std::string& name) {
        Outcome o = object.Invoke(name, DISPATCH_PROPERTYGET);
        EXPECT_EQ(o.hr, DISP_E_EXCEPTION) << name;
        EXPECT_EQ(o.scode, E_UNEXPECTED) << name;
        EXPECT_EQ(o.description.rfind("Oggetto liberato", 0), 0u) << name << ": " << o.description;
        VariantClear(&o.result);
    }
};

TEST_F(ExplosionByName, TheCabinetExplodesIntoItsPanelsAndHardwareWhoseSizesFollowItsWidth) {
    Object element = BaseCabinet();
    EXPECT_EQ(Exploded(element), Cabinet(600, "MAN128"));

    // The children are elements of the root object: registered, a child of the cabinet, of the
    // bill of materials (fg_tipo_elemento 0), with the key of the link that brought them.
    Object children = element.CallObject("ListaElementiFigli", DISPATCH_PROPERTYGET);
    Object door = children.CallObject("GetElemento", DISPATCH_METHOD, {I4(4)});
    EXPECT_EQ(door.GetText("c_articolo"), "ANTA");
    EXPECT_EQ(door.GetInteger("n_id"), element.GetInteger("n_id") + 5) << "ids in pre-order";
    EXPECT_EQ(door.GetInteger("fg_tipo_elemento"), 0);
    EXPECT_EQ(door.GetText("id_nodo_distinta").substr(0, 8), "APBASE60");
    EXPECT_EQ(door.GetText("c_um_dimensioni"), "MM");
    EXPECT_EQ(door.GetText("c_sigla_dim_1") + door.GetText("c_sigla_dim_2"), "LH");
    EXPECT_EQ(door.GetReal("n_dim_x"), 596);
    Object found = root_.CallObject("GetElemento", DISPATCH_METHOD, {I4(door.GetInteger("n_id"))});
    EXPECT_EQ(found.GetText("c_articolo"), "ANTA");

    // 800 wide: the bottom, the back, the shelf and the door follow; a new tree of new elements.
    ASSERT_EQ(element.Put("n_dim_x", R8(800)).hr, S_OK);
    EXPECT_EQ(Exploded(element), Cabinet(800, "MAN128"));
    Object again = element.CallObject("ListaElementiFigli", DISPATCH_PROPERTYGET)
                       .CallObject("GetElemento", DISPATCH_METHOD, {I4(0)});
    EXPECT_GT(again.GetInteger("n_id"), door.GetInteger("n_id"));
    EXPECT_EQ(door.GetText("c_articolo"), "ANTA") << "the earlier children stay in the root object";
}

TEST_F(ExplosionByName, TheHandleFollowsTheChosenValue) {
    Object element = BaseCabinet();
    const struct {
        const char* value;
        const char* article; // empty: the handle-less opening has no handle
    } handles[] = {{"B160", "MAN160"}, {"GOLA", ""}, {"B128", "MAN128"}};
    for (const auto& h : handles) {
        SCOPED_TRACE(h.value);
        ASSERT_EQ(Category(element, "MANIGLIA").Put("c_valore_impostato", Text(h.value)).hr, S_OK);
        EXPECT_EQ(Exploded(element), Cabinet(600, h.article));
    }
}

TEST_F(ExplosionByName, ChildrenOfAnExplosionFreedByTheRootObjectReportItThroughTheirWrappers) {
    for (const char* reset : {"ResetOrdine", "Reset"}) {
        SCOPED_TRACE(reset);
        Object element = BaseCabinet();
        element.Call("EsplosioneScalare");
        Object children = element.CallObject("ListaElementiFigli", DISPATCH_PROPERTYGET);
        Object side = children.CallObject("GetElemento", DISPATCH_METHOD, {I4(0)});
        ASSERT_EQ(side.GetText("c_articolo"), "FIANCO");
        root_.Call(reset);
        ExpectFreed(side, "c_articolo");
        ExpectFreed(side, "n_dim_1");
        ExpectFreed(children, "Count");
        ExpectFreed(element, "ListaElementiFigli");
    }
}

// The exploded tree stored under a new alias, read back from the stored-explosion table in the
// order of its sequence; each child element names its row.
TEST_F(ExplosionByName, TheExplodedTreeIsStoredUnderANewAliasAndReadBack) {
    Object element = BaseCabinet();
    Outcome none = element.Invoke("SalvaEsploso", DISPATCH_METHOD);
    EXPECT_EQ(none.hr, DISP_E_EXCEPTION);
    EXPECT_NE(none.description.find("eseguire prima un'esplosione"), std::string::npos) << none.description;
    VariantClear(&none.result);
    element.Call("EsplosioneScalare");
    element.Call("SalvaEsploso");
    const std::string alias = element.GetText("c_alias_distinta");
    ASSERT_FALSE(alias.empty());
    EXPECT_EQ(db_.Scalar("SELECT group_concat(c_articolo_componente, ' ') FROM (SELECT c_articolo_componente "
                         "FROM distinte_basi_esploso WHERE c_alias = '" +
                         alias + "' ORDER BY n_sequenza_esploso)")
                  .AsString(),
              "BASE60 FIANCO FONDO SCHIENA RIPIANO ANTA CERNIERA MAN128 VITE REGGIRIP");
    Object children = element.CallObject("ListaElementiFigli", DISPATCH_PROPERTYGET);
    for (std::int32_t i = 0; i < children.GetInteger("Count"); ++i) {
        Object child = children.CallObject("GetElemento", DISPATCH_METHOD, {I4(i)});
        EXPECT_EQ(
            db_.Scalar("SELECT c_articolo_componente FROM distinte_basi_esploso WHERE c_alias = '" + alias +
                       "' AND n_sequenza_esploso = " + std::to_string(child.GetInteger("n_sequenza_esploso")))
                .AsString(),
            child.GetText("c_articolo"));
    }
}

// A link formula that fails deep in the tree: the explosion fails with its message and makes no
// child; once the formula is mended the next explosion is whole.
TEST_F(ExplosionByName, AFailingFormulaFailsTheExplosionAndTheNextOneIsWhole) {
    db_.Exec("UPDATE distinte_basi SET formula_dim_x = 'ret = B4 -' WHERE c_articolo_componente = 'ANTA'");
    Object element = BaseCabinet();
    Outcome o = element.Invoke("EsplosioneScalare", DISPATCH_METHOD);
    EXPECT_EQ(o.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(o.scode, E_UNEXPECTED);
    EXPECT_EQ(o.description.rfind("ERRORE IN ESPLOSIONE SCALARE DISTINTA BASE60", 0), 0u) << o.description;
    VariantClear(&o.result);
    EXPECT_EQ(element.CallObject("ListaElementiFigli", DISPATCH_PROPERTYGET).GetInteger("Count"), 0);
    // The partial tree is refused with a clear message and nothing is stored.
    Outcome salva = element.Invoke("SalvaEsploso", DISPATCH_METHOD);
    EXPECT_EQ(salva.hr, DISP_E_EXCEPTION);
    EXPECT_NE(salva.description.find("non si e' conclusa"), std::string::npos) << salva.description;
    VariantClear(&salva.result);
    EXPECT_EQ(element.GetText("c_alias_distinta"), "");
    EXPECT_EQ(db_.Count("distinte_basi_esploso"), 0);
    db_.Exec("UPDATE distinte_basi SET formula_dim_x = 'ret = B4 - 4' WHERE c_articolo_componente = 'ANTA'");
    EXPECT_EQ(Exploded(element), Cabinet(600, "MAN128"));
}

} // namespace
