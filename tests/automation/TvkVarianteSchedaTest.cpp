// The wrappers of a technical sheet's category values and of family-model pairs, over lists
// owned as an element owns them: the members, positions outside the list, and the wrapper of an
// entry the list freed when it was filled again (the list wrapper shows the new entries).
#include "automation/WrapperProva.h"

#include "automation/TvkFamigliaModello.h"
#include "automation/TvkVarianteScheda.h"
#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "dressing/TW9comListaFamiglieModelli.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using automation::Target;
using namespace wrappertest;

// The wrapper man is taken at position 1 before the refill and used again after it. The refill
// leaves a single entry, so the check on man cannot be satisfied by looking up position 1 in the
// list again.
TEST(SheetValueWrapper, EntriesInOrderAndOneFreedByARefill) {
    auto sheet = std::make_shared<TKLListaSchedaTecnicaCategorie>();
    sheet->AddValore("COL", "GCOL", "BIA");
    sheet->AddValore("MAN", "GMAN", "M01");
    com::ComPtr<ivklistavariantescheda> list =
        com::MakeObject<TvkListaVarianteScheda>(Target<TKLListaSchedaTecnicaCategorie>(sheet));
    EXPECT_EQ(Number(list.get(), &ivklistavariantescheda::get_Count), 2);
    com::ComPtr<ivkvariantescheda> man = Item(list.get(), &ivklistavariantescheda::GetVarianteScheda, 1);
    EXPECT_EQ(Text(man.get(), &ivkvariantescheda::get_c_categoria), "MAN");
    EXPECT_EQ(Text(man.get(), &ivkvariantescheda::get_c_gruppo_categoria), "GMAN");
    EXPECT_EQ(Text(man.get(), &ivkvariantescheda::get_c_valore), "M01");

    // Two entries make 0 and 1 the valid positions, so -1 and 2 are the nearest ones outside at
    // either end.
    for (LONG outside : {-1, 2}) {
        // A junk pointer that is never dereferenced: finding nullptr afterwards proves that the
        // failing call cleared the out parameter, where a null start would prove nothing.
        ivkvariantescheda* entry = reinterpret_cast<ivkvariantescheda*>(0x1);
        EXPECT_EQ(list->GetVarianteScheda(outside, &entry), E_UNEXPECTED);
        EXPECT_EQ(entry, nullptr);
        EXPECT_EQ(TakeError().description, "List index out of bounds (" + std::to_string(outside) + ")\r\n");
    }

    // The sheet is filled again (its entries freed); the old memory is held so that the new
    // entries cannot take the old addresses.
    sheet->LiberaOggetti();
    // One block for each freed entry, each the size of an entry. They must outlive the checks on
    // man, so the vector stands in the scope of the test and not in the loop.
    std::vector<std::unique_ptr<char[]>> held;
    for (int i = 0; i < 2; ++i)
        held.push_back(std::make_unique<char[]>(sizeof(TKLSchedaTecnicaCategorie)));
    sheet->AddValore("COL", "GCOL", "ROS");
    BSTR text = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(man->get_c_valore(&text), E_UNEXPECTED);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
    // The same list wrapper that counted 2 entries now counts 1: it reads the sheet at each call
    // and keeps no count of its own.
    EXPECT_EQ(Number(list.get(), &ivklistavariantescheda::get_Count), 1);
    EXPECT_EQ(Text(Item(list.get(), &ivklistavariantescheda::GetVarianteScheda, 0).get(),
                   &ivkvariantescheda::get_c_valore),
              "ROS");

    // Once the test gives up its pointer the list wrapper fails, so a Target must not keep the
    // sheet alive.
    sheet.reset();
    LONG n = 0;
    EXPECT_EQ(list->get_Count(&n), E_UNEXPECTED);
    // The error carries the IID of the interface whose member failed, here that of the list.
    EXPECT_EQ(TakeError().guid, IID_ivklistavariantescheda);
}

TEST(FamilyModelWrapper, PairsInOrderAndOneFreedByARefill) {
    auto pairs = std::make_shared<TW9comListaFamiglieModelli>();
    // The two pairs differ in all four texts, so a getter that mixed up code and description,
    // family and model, or the two entries would show below.
    pairs->Add("F1", "Famiglia 1", "M1", "Modello 1", 0, 0, 0, 0, 1);
    pairs->Add("F2", "Famiglia 2", "M2", "Modello 2", 0, 0, 0, 0, 1);
    com::ComPtr<ivklistafamigliamodello> list =
        com::MakeObject<TvkListaFamigliaModello>(Target<TW9comListaFamiglieModelli>(pairs));
    EXPECT_EQ(Number(list.get(), &ivklistafamigliamodello::get_Count), 2);
    com::ComPtr<ivkfamigliamodello> second =
        Item(list.get(), &ivklistafamigliamodello::GetFamigliaModello, 1);
    EXPECT_EQ(Text(second.get(), &ivkfamigliamodello::get_c_famiglia), "F2");
    EXPECT_EQ(Text(second.get(), &ivkfamigliamodello::get_ds_famiglia), "Famiglia 2");
    EXPECT_EQ(Text(second.get(), &ivkfamigliamodello::get_c_modello), "M2");
    EXPECT_EQ(Text(second.get(), &ivkfamigliamodello::get_ds_modello), "Modello 2");
    // Position 2 equals the count and is the first one past the end; the junk start value again
    // shows that the failing call writes null.
    ivkfamigliamodello* outside = reinterpret_cast<ivkfamigliamodello*>(0x1);
    EXPECT_EQ(list->GetFamigliaModello(2, &outside), E_UNEXPECTED);
    EXPECT_EQ(outside, nullptr);

    pairs->LiberaOggetti();
    std::vector<std::unique_ptr<char[]>> held;
    for (int i = 0; i < 2; ++i)
        held.push_back(std::make_unique<char[]>(sizeof(TW9comFamigliaModello)));
    pairs->Add("F3", "Famiglia 3", "M3", "Modello 3", 0, 0, 0, 0, 1);
    BSTR text = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(second->get_c_famiglia(&text), E_UNEXPECTED);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
    // Position 0 was F1 before the refill. Reading F3 through the old list wrapper shows that it
    // follows the list and that only the entry wrapper went dead.
    EXPECT_EQ(Text(Item(list.get(), &ivklistafamigliamodello::GetFamigliaModello, 0).get(),
                   &ivkfamigliamodello::get_c_famiglia),
              "F3");
}

} // namespace
