#include "dressing/Tw9comRegoleRigaVestizioneDA.h"

#include "core/KLDatabase.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Exception.h"

#include <cctype>

namespace {

const char* const SqlDichiara = KL_SQL_PART("DECLARE @n_id RegolaRigaTableType");
const char* const SqlNoCountOn = KL_SQL_PART("SET NOCOUNT ON");
const char* const SqlInserisci = KL_SQL_PART("INSERT INTO @n_id VALUES ");
const char* const SqlNoCountOff = KL_SQL_PART("SET NOCOUNT OFF");
const char* const SqlEsegui = KL_SQL_PART("EXEC dbo.w9_sp_leggi_regole_vestizione_contentitore_riga @n_id");
KL_SQL_SAMPLE("DECLARE @n_id RegolaRigaTableType\n"
              "SET NOCOUNT ON\n"
              "INSERT INTO @n_id VALUES (1),(2),(3) INSERT INTO @n_id VALUES (4)\n"
              "SET NOCOUNT OFF\n"
              "EXEC dbo.w9_sp_leggi_regole_vestizione_contentitore_riga @n_id");

const std::string Marcatore = "<insert>";
const char* const InserisciMarcatore = KL_SQL_PART("INSERT INTO @n_id VALUES");

// The id text with each marker replaced, or an exception when it holds anything but
// "(integer)" rows separated by commas or markers.
std::string TestoIds(const std::string& Pn_ids) {
    std::string out;
    bool almenoUno = false;
    std::size_t i = 0;
    const std::size_t n = Pn_ids.size();
    const auto errore = [&] {
        return rtl::Exception("Dressing rule conditions: the id list is not a list of (integer) rows: " +
                              Pn_ids.substr(0, 200));
    };
    const auto spazi = [&] {
        while (i < n && Pn_ids[i] == ' ')
            ++i;
    };
    spazi();
    for (;;) {
        if (i >= n || Pn_ids[i] != '(') throw errore();
        std::size_t chiusa = Pn_ids.find(')', i);
        if (chiusa == std::string::npos) throw errore();
        std::size_t c = i + 1;
        if (c < chiusa && Pn_ids[c] == '-') ++c;
        if (c == chiusa) throw errore();
        for (; c < chiusa; ++c)
            if (!std::isdigit(static_cast<unsigned char>(Pn_ids[c]))) throw errore();
        out.append(Pn_ids, i, chiusa + 1 - i);
        almenoUno = true;
        i = chiusa + 1;
        spazi();
        if (i == n) break;
        if (Pn_ids[i] == ',') {
            out += ',';
            ++i;
        } else if (Pn_ids.compare(i, Marcatore.size(), Marcatore) == 0) {
            out += std::string(" ") + InserisciMarcatore + " ";
            i += Marcatore.size();
        } else {
            throw errore();
        }
        spazi();
    }
    if (!almenoUno) throw errore();
    return out;
}

} // namespace

Tw9comRegoleRigaVestizioneDA::Tw9comRegoleRigaVestizioneDA(KLDatabase* PConnessionePrimaria)
    : Tw9comRegoleRigaVestizioneBE(PConnessionePrimaria), FQuery(std::make_unique<TQueryW9>()) {
    FQuery->SetConnection(PConnessionePrimaria);
}

Tw9comRegoleRigaVestizioneDA::~Tw9comRegoleRigaVestizioneDA() = default;

void Tw9comRegoleRigaVestizioneDA::LoadDati(const std::string& Pn_ids) {
    const std::string ids = TestoIds(Pn_ids);
    FQuery->Close();
    FQuery->SQL.Clear();
    FQuery->SQL.Add(SqlDichiara);
    FQuery->SQL.Add(SqlNoCountOn);
    FQuery->SQL.Add(SqlInserisci + ids);
    FQuery->SQL.Add(SqlNoCountOff);
    FQuery->SQL.Add(SqlEsegui);
    if (n_id == nullptr) CreaFields(FQuery.get());
}
