/*
 * Checks who owns and frees what among the base objects, string lists and dictionaries. Tracked
 * objects write their name or number into a shared register when they die, so a test can compare
 * both the set and the order of deaths. The lists free their objects only through LiberaOggetti,
 * Libera or the KLLibera functions, whereas a dictionary made with doOwnsValues frees its values
 * on removal, replacement, clearing and destruction. Connections and managers are merely referred
 * to.
 */
#include "core/TObjectW9.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/TObjectDictionaryW9MT.h"
#include "core/tstringlistW9.h"
#include "fixtures/AllocationCount.h"
#include "platform/rtl/Exception.h"

namespace {

// Records the order in which objects die, to tell what frees what.
struct Registro {
    std::vector<std::string> morti;
};

// Reports its death to the register it was given. It holds a reference, so the register must be
// declared before the object or list and outlive it.
class Tracciato : public TObjectW9 {
public:
    Tracciato(Registro& registro, std::string nome) : registro_(registro), nome_(std::move(nome)) {}
    ~Tracciato() override { registro_.morti.push_back(nome_); }

private:
    Registro& registro_;
    std::string nome_;
};

// A subclass of a base with no own data: deleting it through the base must run its destructor.
class TracciatoDerivato : public Tracciato {
public:
    using Tracciato::Tracciato;
};

// Made-up addresses that are only stored and compared. Nothing may dereference them, so code that
// starts using the connection or manager in a constructor would crash these tests.
KLDatabase* const kConnessione = reinterpret_cast<KLDatabase*>(0x1000);
TKLGestoreConnessioni* const kGestore = reinterpret_cast<TKLGestoreConnessioni*>(0x2000);

// Counts how many times LiberaOggetti ran through the virtual call.
class ListaConOverride : public TKLObjectListW9MTEst {
public:
    ListaConOverride(int& chiamate) : TKLObjectListW9MTEst(kGestore), chiamate_(chiamate) {}
    // Counts the call and then does the real work in the base; without that second step the
    // objects would leak.
    void LiberaOggetti() override {
        ++chiamate_;
        TKLObjectListW9MTEst::LiberaOggetti();
    }

private:
    int& chiamate_;
};

} // namespace

TEST(TObjectW9, BaseObjectsKeepWhatTheyAreGiven) {
    const TObjectW9MT mt(kConnessione);
    const TObjectW9MTest mtest(kGestore);
    EXPECT_EQ(mt.ConnessionePrimaria(), kConnessione);
    EXPECT_EQ(mtest.GestoreConnessioni(), kGestore);
    EXPECT_EQ(TObjectW9MT(nullptr).ConnessionePrimaria(), nullptr);
    EXPECT_EQ(TKLObjectListW9MT(kConnessione).ConnessionePrimaria(), kConnessione);
    EXPECT_EQ(TKLObjectListW9MTEst(kGestore).GestoreConnessioni(), kGestore);
}

TEST(tstringlistW9, KeysDifferingInCaseAreDistinctEntries) {
    tstringlistW9 lista;
    EXPECT_TRUE(lista.CaseSensitive());
    lista.Add("Codice");
    lista.Add("CODICE");
    EXPECT_EQ(lista.Count(), 2);
    // The search is exact: CODICE is found at its own position 1, and codice, which matches
    // neither entry, gives -1.
    EXPECT_EQ(lista.IndexOf("CODICE"), 1);
    EXPECT_EQ(lista.IndexOf("codice"), -1);
    TKLObjectListW9MT owning(nullptr);
    EXPECT_TRUE(owning.CaseSensitive());
}

TEST(TKLObjectListW9, LiberaOggettiFreesLastToFirstAndLeavesAUsableList) {
    Registro r;
    TKLObjectListW9 lista;
    lista.AddObject("a", new Tracciato(r, "a"));
    // An entry without an object must be skipped when freeing, wherever it stands in the list.
    lista.Add("senza oggetto");
    lista.AddObject("b", new TracciatoDerivato(r, "b"));
    lista.AddObject("c", static_cast<TObjectW9*>(new Tracciato(r, "c")));
    // Freeing runs from the last entry to the first and also empties the list, which can then be
    // filled again.
    lista.LiberaOggetti();
    EXPECT_EQ(r.morti, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(lista.Count(), 0);
    lista.AddObject("d", new Tracciato(r, "d"));
    EXPECT_EQ(lista.Count(), 1);
    lista.LiberaOggetti();
    EXPECT_EQ(r.morti.size(), 4u);
}

TEST(TKLObjectListW9, PlainDestructorClearAndDeleteFreeNothing) {
    Registro r;
    Tracciato* a = new Tracciato(r, "a");
    Tracciato* b = new Tracciato(r, "b");
    {
        // The list takes objects without owning them: deleting an entry, clearing the list and
        // letting it go out of scope all leave a and b alive, so the test has to delete them
        // itself.
        TKLObjectListW9MT lista(kConnessione);
        lista.AddObject("a", a);
        lista.AddObject("b", b);
        lista.Delete(0);
        lista.Clear();
        lista.AddObject("b", b);
    }
    EXPECT_TRUE(r.morti.empty());
    delete a;
    delete b;
    EXPECT_EQ(r.morti.size(), 2u);
}

TEST(TKLObjectListW9, LiberaFreesObjectsThenTheListThroughTheOverride) {
    Registro r;
    int chiamate = 0;
    // The list must be on the heap, because Libera deletes the list itself after its objects. The
    // pointer is not valid after that call.
    auto* lista = new ListaConOverride(chiamate);
    lista->AddObject("x", new Tracciato(r, "x"));
    lista->Libera(); // the list is gone: the sanitizer reports a leak otherwise
    EXPECT_EQ(chiamate, 1);
    EXPECT_EQ(r.morti, (std::vector<std::string>{"x"}));
}

TEST(KLLiberaLista, NullListsDoNothingAndPlainListsAreFreedWithTheirObjects) {
    EXPECT_NO_THROW(KLLiberaOggetti(nullptr));
    EXPECT_NO_THROW(KLLiberaLista(nullptr));
    Registro r;
    auto* lista = new tstringlistW9;
    lista->AddObject("m1", new Tracciato(r, "m1"));
    lista->AddObject("m2", new Tracciato(r, "m2"));
    // KLLiberaLista frees the objects, last first, and then the list, even for a plain
    // tstringlistW9 that has no freeing method of its own in use here.
    KLLiberaLista(lista);
    EXPECT_EQ(r.morti, (std::vector<std::string>{"m2", "m1"}));
}

TEST(KLLiberaOggetti, AnObjectInTwoEntriesIsFreedOnce) {
    Registro r;
    tstringlistW9 lista;
    // The same pointer sits under two keys, so freeing entry by entry without looking for repeats
    // would delete it twice.
    auto* doppio = new Tracciato(r, "doppio");
    lista.AddObject("uno", doppio);
    lista.AddObject("due", doppio);
    KLLiberaOggetti(&lista);
    EXPECT_EQ(r.morti, (std::vector<std::string>{"doppio"}));
    EXPECT_EQ(lista.Count(), 0);
}

namespace {

// An object that writes its number into a list of the dead when it dies (without taking memory
// while the list has room).
class Numerato : public TObjectW9 {
public:
    Numerato(std::vector<int>& morti, int numero) : morti_(morti), numero_(numero) {}
    ~Numerato() override { morti_.push_back(numero_); }

private:
    std::vector<int>& morti_;
    int numero_;
};

} // namespace

// Lists of lengths on both sides of the one up to which freeing takes no memory, where the last
// quarter of the entries repeat objects of the first entries and one entry has no object. Each object is
// freed once, where it last appears, the last entry first; a list of up to 32 entries is freed without taking
// memory, a longer one with one block at most.
TEST(KLLiberaOggetti, EachObjectIsFreedOnceLastEntryFirstAndShortListsTakeNoMemory) {
    for (const int voci : {2, 9, 31, 32, 1000}) {
        SCOPED_TRACE(voci);
        // With 9 entries there are 9 - 2 = 7 objects, so entries 7 and 8 repeat objects 0 and 1.
        // Going backwards and keeping first sightings gives 1, 0, 6, 5, 4, 3, 2, which is the
        // expected order of deaths.
        const int oggetti = voci - voci / 4;
        std::vector<int> morti;
        // The room is reserved beforehand so that recording a death takes no memory; a growing
        // vector would be counted against the function under test.
        morti.reserve(static_cast<std::size_t>(oggetti));
        std::vector<Numerato*> creati;
        for (int k = 0; k < oggetti; ++k)
            creati.push_back(new Numerato(morti, k));
        tstringlistW9 lista;
        for (int i = 0; i < voci; ++i)
            lista.AddObject(std::to_string(i), creati[static_cast<std::size_t>(i % oggetti)]);
        lista.Add("senza oggetto");
        std::vector<int> attesi;
        for (int i = voci - 1; i >= 0; --i)
            if (std::find(attesi.begin(), attesi.end(), i % oggetti) == attesi.end())
                attesi.push_back(i % oggetti);

        const std::uint64_t allocazioni = fixtures::CountAllocations([&] { KLLiberaOggetti(&lista); });
        EXPECT_EQ(morti, attesi);
        EXPECT_EQ(lista.Count(), 0);
        if (fixtures::AllocationsCounted()) {
            // The entry without an object counts too: 31 entries plus it make 32 and must take no
            // memory, while 32 plus it make 33 and may take one block.
            EXPECT_LE(allocazioni, voci + 1 <= 32 ? 0u : 1u);
        }
    }
}

TEST(TObjectDictionaryW9MT, OwnsItsValuesInInsertionOrder) {
    Registro r;
    {
        TObjectDictionaryW9MT<std::string, Tracciato> d(rtl::doOwnsValues, kConnessione);
        EXPECT_EQ(d.ConnessionePrimaria(), kConnessione);
        d.Add("z", new Tracciato(r, "z"));
        d.Add("a", new Tracciato(r, "a"));
        d.Add("m", new Tracciato(r, "m"));
        d.Add("Z", new Tracciato(r, "Z"));
        std::vector<std::string> chiavi;
        for (const auto& [k, v] : d)
            chiavi.push_back(k);
        EXPECT_EQ(chiavi, (std::vector<std::string>{"z", "a", "m", "Z"}));
        // A duplicate key raises; the owning dictionary already took (and freed) the value.
        EXPECT_THROW(d.Add("a", new Tracciato(r, "a-dup")), rtl::EListError);
        // The value offered under the duplicate key is already dead, so the caller must not delete
        // it after the exception. The entry stored earlier under that key is untouched.
        EXPECT_EQ(r.morti, (std::vector<std::string>{"a-dup"}));
        d.Remove("a");
        // Replacing a value frees the old m at once.
        d.AddOrSetValue("m", new Tracciato(r, "m2"));
        EXPECT_EQ(r.morti, (std::vector<std::string>{"a-dup", "a", "m"}));
        // Extract removes the entry without freeing it and hands ownership to the caller, hence
        // the delete below.
        Tracciato* estratto = d.Extract("Z");
        Tracciato* trovato = nullptr;
        EXPECT_TRUE(d.TryGetValue("z", trovato));
        EXPECT_NE(trovato, nullptr);
        EXPECT_FALSE(d.TryGetValue("a", trovato));
        // A failed look-up resets the output to null, so a pointer from an earlier success does
        // not linger.
        EXPECT_EQ(trovato, nullptr);
        EXPECT_THROW(d.Items("a"), rtl::EListError);
        EXPECT_EQ(d.Count(), 2);
        delete estratto;
    }
    // Z was deleted by the test itself; the two values still held, z and m2, die with the
    // dictionary.
    EXPECT_EQ(r.morti, (std::vector<std::string>{"a-dup", "a", "m", "Z", "z", "m2"}));
}

TEST(TObjectDictionaryW9MTEst, DestroyingFreesValuesButNotTheManager) {
    Registro r;
    Registro gestore;
    // The manager is a tracked object with its own register, passed under a cast pointer. The
    // empty register after the block shows that the dictionary did not free it.
    auto* manager = new Tracciato(gestore, "gestore");
    {
        TObjectDictionaryW9MTEst<std::string, Tracciato> d(rtl::doOwnsValues,
                                                           reinterpret_cast<TKLGestoreConnessioni*>(manager));
        d.Add("k", new Tracciato(r, "v"));
        d.Clear();
        EXPECT_EQ(r.morti, (std::vector<std::string>{"v"}));
        d.Add("k", new Tracciato(r, "w"));
    }
    EXPECT_EQ(r.morti, (std::vector<std::string>{"v", "w"}));
    EXPECT_TRUE(gestore.morti.empty());
    delete manager;
}

TEST(TObjectDictionaryW9MT, WithoutOwnedValuesNothingIsFreed) {
    Registro r;
    // The object lives on the stack, so a dictionary that freed it would break the program. With
    // ownership flags 0 a duplicate key still raises, but removal and destruction leave the value
    // alone.
    Tracciato a(r, "a");
    {
        TObjectDictionaryW9MT<int, Tracciato> d(0, nullptr);
        d.Add(1, &a);
        EXPECT_THROW(d.Add(1, &a), rtl::EListError);
        d.Remove(1);
        d.Add(2, &a);
    }
    EXPECT_TRUE(r.morti.empty());
}
