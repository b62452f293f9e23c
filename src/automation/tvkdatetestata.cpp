/*
 * Lets automation callers set the inputs of a date calculation, add elements by id and ask for the
 * delivery date. All state lives in the target object, so wrappers over the same object see each
 * other's changes.
 */
#include "automation/tvkdatetestata.h"

#include "automation/TVKKLGestioneDate.h"

tvkdatetestata::tvkdatetestata(automation::Target<TVKKLGestioneDate> PGestioneDate)
    : FOBJGestioneDate(std::move(PGestioneDate)) {}

// Each handler locks the target anew, and the temporary pointer holds the object until the
// handler's expression ends. Two successive calls are therefore independent: the first may succeed
// and the second throw if the object was freed in between.
const com::HandlerTable<tvkdatetestata>& tvkdatetestata::Handlers() {
    namespace M = ivkdatetestata_members;
    using W = tvkdatetestata&;
    using S = const std::string&;
    static const com::HandlerTable<tvkdatetestata> table =
        com::HandlerTable<tvkdatetestata>(com::InterfaceTraits<ivkdatetestata>::Desc())
            .On<M::get_c_cliente>([](W w) { return w.GestioneDate()->c_cliente(); })
            .On<M::put_c_cliente>([](W w, std::int32_t v) { w.GestioneDate()->Setc_cliente(v); })
            .On<M::get_dt_partenza_calcolo>([](W w) { return w.GestioneDate()->dt_partenza(); })
            .On<M::put_dt_partenza_calcolo>([](W w, double v) { w.GestioneDate()->Setdt_partenza(v); })
            .On<M::get_log_calcolo>([](W w) { return w.GestioneDate()->log_calcolo(); })
            .On<M::put_log_calcolo>([](W w, S v) { w.GestioneDate()->Setlog_calcolo(v); })
            .On<M::Clear>([](W w) { w.GestioneDate()->Clear(); })
            .On<M::AddElemento>([](W w, std::int32_t id) { w.GestioneDate()->AddElemento(id); })
            .On<M::Getdt_consegna>([](W w) { return w.GestioneDate()->Getdt_consegna(); })
            .On<M::get_c_marchio>([](W w) { return w.GestioneDate()->c_marchio(); })
            .On<M::put_c_marchio>([](W w, S v) { w.GestioneDate()->Setc_marchio(v); });
    return table;
}
