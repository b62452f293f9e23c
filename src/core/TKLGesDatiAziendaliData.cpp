// The server's date.
#include "core/TKLGesDatiAziendali.h"

#include "core/KLDatabase.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

// Returns the server's day from memory while the computer's date is the one seen at the last
// query, and asks the server again once that date differs.
rtl::TDateTime TKLGesDatiAziendali::DataOdierna() {
    const rtl::TDateTime oggi = rtl::Today();
    if (oggi != FDataComputer) {
        TQueryW9 q;
        q.SetConnection(FDatabase);
        q.SQL.Add(KL_SQL("SELECT YEAR(GETDATE()) AS anno, MONTH (GETDATE()) as mese, "
                         "DAY(GETDATE()) as giorno"));
        q.Open();
        FDataOdierna = rtl::EncodeDate(q.FieldByName("anno")->AsInteger(), q.FieldByName("mese")->AsInteger(),
                                       q.FieldByName("giorno")->AsInteger());
        // Stored only after the query succeeds, so a failure leaves the next call to ask again.
        FDataComputer = oggi;
    }
    return FDataOdierna;
}
