#pragma once
// The technical sheets met during one explosion, so a built sheet equal to one met before takes
// its code without a database search. An entry is a sheet code with the sheet object it came
// from (a node's sheet, not owned) and that sheet's content as it was when the entry was added:
// family, model, the three dimensions and the category values (category, group, value) in
// order. Entries are found by content through a hash of that content, in the order added among
// equal contents, so a search costs the same however many sheets the explosion met; a sheet
// object that changes after it was listed (a node given its reduced dimensions) keeps its
// earlier entry under the earlier content and code.
#include <string>
#include <unordered_map>
#include <vector>

class TKLdmSchedaTecnica;

class KLElencoSchedeEsplose {
public:
    // Lists the sheet object under the code with its current content.
    void Aggiungi(const std::string& Pc_scheda, const TKLdmSchedaTecnica* PScheda);
    // The code of the first entry, in the order added, whose content equals the sheet's
    // (the equality of TKLdmSchedaTecnica::SonoSchedeUguali); empty when none.
    std::string Cerca(const TKLdmSchedaTecnica& PScheda) const;
    // Removes every entry of that sheet object.
    void Rimuovi(const TKLdmSchedaTecnica* PScheda);
    // Entries held.
    int Count() const { return FCount; }
    void Clear();

    // The content a search compares, as one text.
    static std::string Contenuto(const TKLdmSchedaTecnica& PScheda);

private:
    struct Voce {
        std::string codice;
        const TKLdmSchedaTecnica* scheda;
    };
    std::unordered_map<std::string, std::vector<Voce>> FPerContenuto;
    std::unordered_multimap<const TKLdmSchedaTecnica*, std::string> FContenutiPerScheda;
    int FCount = 0;
};
