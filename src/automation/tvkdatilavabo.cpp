/*
 * Answers automation reads of sink, handle and cooktop data by mapping interface members to fields
 * of the hub's own records. A wrapper holds nothing but targets: the handler chosen for a member
 * locks the target and copies the field out as the answer. The sink list is the one class that
 * creates others, joining its sink with one recess in a fresh tvkdatilavabo. Since the record is
 * locked anew for each read, a wrapper shows its current contents, and a record that is gone is
 * noticed at the lock.
 */
#include "automation/tvkdatilavabo.h"

#include "automation/TW9comdatiLavabo.h"
#include "platform/rtl/Exception.h"

using automation::Target;

// Sink and recess come as two targets because the gets are split between the two records. The
// caller has to pass a recess of that same sink: the pair is taken as given, and a mismatched one
// would answer with the measures of one sink and the recess data of another.
tvkdatilavabo::tvkdatilavabo(Target<TW9comdatiLavabo> PDatoLavabo,
                             Target<const TW9comdatiLavaboPos> PDatoLavaboPos)
    : FOBJDatoLavabo(std::move(PDatoLavabo)), FOBJDatoLavaboPos(std::move(PDatoLavaboPos)) {}

// One table serves all wrappers of the class, since the handlers capture nothing and get the
// wrapper as their argument w. A new entry must pick the accessor by the record that has the
// field, not by its neighbours: LARGFORO is read from the sink through Lavabo(), though ANGOLORUB
// and FORORUBTIPO just before it come from the recess through Posizione().
const com::HandlerTable<tvkdatilavabo>& tvkdatilavabo::Handlers() {
    namespace M = ivkdatilavabo_members;
    using W = tvkdatilavabo&;
    // Built on the first call and kept until the program ends, so a reference to it can be
    // returned; concurrent first calls wait for the one construction. The lambdas declare no
    // return type and so return a copy: a field such as marca is copied before the temporary
    // shared_ptr from Lavabo() goes away. Declaring a reference result would leave the caller
    // pointing into a record that may be freed by then.
    static const com::HandlerTable<tvkdatilavabo> table =
        com::HandlerTable<tvkdatilavabo>(com::InterfaceTraits<ivkdatilavabo>::Desc())
            .On<M::get_forma_scasso>([](W w) { return w.Lavabo()->forma_scasso; })
            .On<M::get_tipo>([](W w) { return w.Lavabo()->tipo; })
            .On<M::get_marca>([](W w) { return w.Lavabo()->marca; })
            .On<M::get_descrizione_breve>([](W w) { return w.Lavabo()->descrizione_breve; })
            .On<M::get_descrizione_estesa>([](W w) { return w.Lavabo()->descrizione_estesa; })
            .On<M::get_x_reale>([](W w) { return w.Lavabo()->x_reale; })
            .On<M::get_y_reale>([](W w) { return w.Lavabo()->y_reale; })
            .On<M::get_z_reale>([](W w) { return w.Lavabo()->z_reale; })
            .On<M::get_x_nominale>([](W w) { return w.Lavabo()->x_nominale; })
            .On<M::get_y_nominale>([](W w) { return w.Lavabo()->y_nominale; })
            .On<M::get_z_nominale>([](W w) { return w.Lavabo()->z_nominale; })
            .On<M::get_codice_lavorazione>([](W w) { return w.Lavabo()->codice_lavorazione; })
            .On<M::get_file_disegno>([](W w) { return w.Lavabo()->file_disegno; })
            .On<M::get_file_disegno_sat>([](W w) { return w.Lavabo()->file_disegno_sat; })
            .On<M::get_file_disegno_sat_stil>([](W w) { return w.Lavabo()->file_disegno_sat_stil; })
            .On<M::get_c_articolo_commerciale>([](W w) { return w.Lavabo()->c_articolo_commerciale; })
            .On<M::get_ds_articolo_commerciale_1>([](W w) { return w.Lavabo()->ds_articolo_commerciale_1; })
            .On<M::get_ds_articolo_commerciale_2>([](W w) { return w.Lavabo()->ds_articolo_commerciale_2; })
            .On<M::get_ALTINCVAS>([](W w) { return w.Lavabo()->ALTINCVAS; })
            .On<M::get_PROFINCVA>([](W w) { return w.Lavabo()->PROFINCVA; })
            .On<M::get_LARGHIN>([](W w) { return w.Lavabo()->LARGHIN; })
            .On<M::get_RIENTLATVAS>([](W w) { return w.Lavabo()->RIENTLATVAS; })
            .On<M::get_RIENINCVAS>([](W w) { return w.Lavabo()->RIENINCVAS; })
            .On<M::get_LARGHATT>([](W w) { return w.Lavabo()->LARGHATT; })
            .On<M::get_RIENTLATATT>([](W w) { return w.Lavabo()->RIENTLATATT; })
            .On<M::get_RIENTATT>([](W w) { return w.Lavabo()->RIENTATT; })
            .On<M::get_ALTINCATT>([](W w) { return w.Lavabo()->ALTINCATT; })
            .On<M::get_DMFOROASP>([](W w) { return w.Lavabo()->DMFOROASP; })
            .On<M::get_ANGOLORUB>([](W w) { return w.Posizione()->ANGOLORUB; })
            .On<M::get_FORORUBTIPO>([](W w) { return w.Posizione()->FORORUBTIPO; })
            .On<M::get_LARGFORO>([](W w) { return w.Lavabo()->LARGFORO; })
            .On<M::get_PROFFORO>([](W w) { return w.Lavabo()->PROFFORO; })
            .On<M::get_RIENINCFORO>([](W w) { return w.Lavabo()->RIENINCFORO; })
            .On<M::get_RIENTLATFOR>([](W w) { return w.Lavabo()->RIENTLATFOR; })
            .On<M::get_TPFOROINC>([](W w) { return w.Lavabo()->TPFOROINC; })
            .On<M::get_QUOTACENTRALE>([](W w) { return w.Lavabo()->QUOTACENTRALE; })
            .On<M::get_VASCA>([](W w) { return w.Lavabo()->VASCA; })
            .On<M::get_FileImmagineStampa>([](W w) { return w.Lavabo()->FileImmagineStampa; })
            .On<M::get_FORORUBLAT1>([](W w) { return w.Posizione()->FORORUBLAT1; })
            .On<M::get_FORORUBLAT2>([](W w) { return w.Posizione()->FORORUBLAT2; })
            .On<M::get_FORORUBLAT3>([](W w) { return w.Posizione()->FORORUBLAT3; })
            .On<M::get_FORORUBRET1>([](W w) { return w.Posizione()->FORORUBRET1; })
            .On<M::get_FORORUBRET2>([](W w) { return w.Posizione()->FORORUBRET2; })
            .On<M::get_RIENLAVAB>([](W w) { return w.Posizione()->RIENLAVAB; })
            .On<M::get_POSLAV>([](W w) { return w.Posizione()->POSLAV; })
            .On<M::get_POS3STAFPFS>([](W w) { return w.Posizione()->POS3STAFPFS; })
            .On<M::get_c_valore_1>([](W w) { return w.Lavabo()->c_valore_1; })
            .On<M::get_c_valore_2>([](W w) { return w.Lavabo()->c_valore_2; })
            .On<M::get_c_valore_3>([](W w) { return w.Lavabo()->c_valore_3; })
            .On<M::get_c_valore_4>([](W w) { return w.Lavabo()->c_valore_4; })
            .On<M::get_c_valore_5>([](W w) { return w.Lavabo()->c_valore_5; })
            .On<M::get_c_valore_6>([](W w) { return w.Lavabo()->c_valore_6; })
            .On<M::get_c_valore_7>([](W w) { return w.Lavabo()->c_valore_7; })
            .On<M::get_c_valore_8>([](W w) { return w.Lavabo()->c_valore_8; })
            .On<M::get_POSRUB>([](W w) { return w.Posizione()->POSRUB; })
            .On<M::get_POS_X_RUBLAT>([](W w) { return w.Posizione()->POS_X_RUBLAT; })
            .On<M::get_POS_Y_RUBLAT>([](W w) { return w.Posizione()->POS_Y_RUBLAT; })
            .On<M::get_POS_Z_RUBLAT>([](W w) { return w.Posizione()->POS_Z_RUBLAT; })
            .On<M::get_REGOLA>([](W w) { return w.Posizione()->REGOLA; })
            .On<M::get_CHIAVE>([](W w) { return w.Posizione()->CHIAVE; })
            .On<M::get_c_valore_9>([](W w) { return w.Lavabo()->c_valore_9; })
            .On<M::get_RAGGIOINT>([](W w) { return w.Lavabo()->RAGGIOINT; })
            .On<M::get_RAGGIOEST>([](W w) { return w.Lavabo()->RAGGIOEST; });
    return table;
}

// The list is const, so the wrapper can count and read the recesses but not add or remove them.
// Its elements are plain pointers that carry no ownership, which is why the sink's target is kept
// beside it: ItemAt needs the sink both as data for the new wrapper and as the owner to tie the
// recess to.
Tvklistadatilavabo::Tvklistadatilavabo(Target<TW9comdatiLavabo> PDatoLavabo,
                                       Target<const std::vector<TW9comdatiLavaboPos*>> PListaDatoLavaboPos)
    : FOBJDatoLavabo(std::move(PDatoLavabo)), FOBJListaDatoLavaboPos(std::move(PListaDatoLavaboPos)) {}

// The count is taken at the moment of the call and not remembered. A caller loops from 0 to the
// count less one: 3 recesses give the positions 0, 1 and 2, and an empty list gives 0 and has no
// valid position.
std::int32_t Tvklistadatilavabo::ItemCount() const {
    // The locked pointer is a temporary that lasts to the end of this statement, long enough for
    // size() to be read. The cast turns size_t into the 32-bit signed type that ItemAt takes as
    // its index.
    return static_cast<std::int32_t>(FOBJListaDatoLavaboPos.Lock()->size());
}

// Makes a new wrapper at each call, so asking twice for position 0 gives two objects over the same
// sink and recess; they hold targets of their own and don't need the list wrapper afterwards. The
// recess pointer is built with the shared_ptr constructor that shares the sink's ownership while
// pointing at the recess, so the recess counts as alive exactly as long as its sink. A shared_ptr
// made from the plain pointer alone would delete the recess when it went out of scope.
com::ComPtr<ivkdatilavabo> Tvklistadatilavabo::ItemAt(std::int32_t Pn_idx) const {
    // Both targets are locked before the index is looked at, so a freed sink or list shows up as
    // that and not as a range error. The two locals also hold the objects until the new wrapper is
    // made, so the list can't vanish between the check and the read.
    const std::shared_ptr<TW9comdatiLavabo> lavabo = FOBJDatoLavabo.Lock();
    const std::shared_ptr<const std::vector<TW9comdatiLavaboPos*>> lista = FOBJListaDatoLavaboPos.Lock();
    // The sign is tested before the cast, because -1 turned into size_t becomes a huge number.
    // With 3 recesses the positions 0 to 2 pass, while -1 and 3 raise EListError, the latter
    // ending in "(3)"; with an empty list even 0 is refused. The indexing below does no check of
    // its own, so this test has to stay in front of it.
    if (Pn_idx < 0 || static_cast<std::size_t>(Pn_idx) >= lista->size())
        throw rtl::EListError("List index out of bounds (" + std::to_string(Pn_idx) + ")");
    // The recess belongs to the sink, as the list does.
    return com::MakeObject<tvkdatilavabo>(
        Target<TW9comdatiLavabo>(lavabo),
        Target<const TW9comdatiLavaboPos>(
            std::shared_ptr<const TW9comdatiLavaboPos>(lavabo, (*lista)[Pn_idx])));
}

// Both handlers go through the private methods, as neither answer is a plain field. GetDatiLavabo
// passes Pn_idx on unchanged, so callers count from 0 and ItemAt alone decides on the range.
const com::HandlerTable<Tvklistadatilavabo>& Tvklistadatilavabo::Handlers() {
    namespace M = ivklistadatilavabo_members;
    using W = Tvklistadatilavabo&;
    // An EListError raised by ItemAt isn't caught in the handler; it travels on to whoever invoked
    // the table entry.
    static const com::HandlerTable<Tvklistadatilavabo> table =
        com::HandlerTable<Tvklistadatilavabo>(com::InterfaceTraits<ivklistadatilavabo>::Desc())
            .On<M::get_Count>([](W w) { return w.ItemCount(); })
            .On<M::GetDatiLavabo>([](W w, std::int32_t Pn_idx) { return w.ItemAt(Pn_idx); });
    return table;
}

// The target is taken by value and moved into place, which saves a second copy of it. The handle
// record itself is not copied, so later changes to it show through the wrapper.
tvkdatimaniglia::tvkdatimaniglia(Target<TW9comdatiManiglia> PDatoManiglia)
    : FOBJDatoManiglia(std::move(PDatoManiglia)) {}

// The members ending in 1, 2 and 3 form three parallel sets of six fields, with X, Y, Z and pers
// outside them. Only the spelling in an entry ties a member such as get_n_G2 to the field n_G2; a
// wrong digit in a copied line can compile and would quietly answer with another set's value, so
// compare both names when adding or moving entries.
const com::HandlerTable<tvkdatimaniglia>& tvkdatimaniglia::Handlers() {
    namespace M = ivkdatimaniglia_members;
    using W = tvkdatimaniglia&;
    // A set is returned as it stands in the record. No handler tests whether set 2 or 3 is filled
    // in, so the caller has to judge that from the values.
    static const com::HandlerTable<tvkdatimaniglia> table =
        com::HandlerTable<tvkdatimaniglia>(com::InterfaceTraits<ivkdatimaniglia>::Desc())
            .On<M::get_X>([](W w) { return w.Maniglia()->X; })
            .On<M::get_Y>([](W w) { return w.Maniglia()->Y; })
            .On<M::get_Z>([](W w) { return w.Maniglia()->Z; })
            .On<M::get_SAT1>([](W w) { return w.Maniglia()->SAT1; })
            .On<M::get_n_R1>([](W w) { return w.Maniglia()->n_R1; })
            .On<M::get_n_G1>([](W w) { return w.Maniglia()->n_G1; })
            .On<M::get_n_B1>([](W w) { return w.Maniglia()->n_B1; })
            .On<M::get_texture1>([](W w) { return w.Maniglia()->texture1; })
            .On<M::get_materiale1>([](W w) { return w.Maniglia()->materiale1; })
            .On<M::get_SAT2>([](W w) { return w.Maniglia()->SAT2; })
            .On<M::get_n_R2>([](W w) { return w.Maniglia()->n_R2; })
            .On<M::get_n_G2>([](W w) { return w.Maniglia()->n_G2; })
            .On<M::get_n_B2>([](W w) { return w.Maniglia()->n_B2; })
            .On<M::get_texture2>([](W w) { return w.Maniglia()->texture2; })
            .On<M::get_materiale2>([](W w) { return w.Maniglia()->materiale2; })
            .On<M::get_SAT3>([](W w) { return w.Maniglia()->SAT3; })
            .On<M::get_n_R3>([](W w) { return w.Maniglia()->n_R3; })
            .On<M::get_n_G3>([](W w) { return w.Maniglia()->n_G3; })
            .On<M::get_n_B3>([](W w) { return w.Maniglia()->n_B3; })
            .On<M::get_texture3>([](W w) { return w.Maniglia()->texture3; })
            .On<M::get_materiale3>([](W w) { return w.Maniglia()->materiale3; })
            .On<M::get_pers>([](W w) { return w.Maniglia()->pers; });
    return table;
}

// A position wrapper stands alone, without a link to the tvkdatimaniglia of its handle; a caller
// that needs both shape and position has to hold both wrappers.
tvkdatimanigliapos::tvkdatimanigliapos(Target<TW9comdatiManigliaPos> PDatoManigliaPos)
    : FOBJDatoManigliaPos(std::move(PDatoManigliaPos)) {}

// get_pers exists here and for tvkdatimaniglia, but here it reads the position record and there
// the handle record. The alias M keeps them apart, since each Handlers binds it to the members of
// its own interface.
const com::HandlerTable<tvkdatimanigliapos>& tvkdatimanigliapos::Handlers() {
    namespace M = ivkdatimanigliapos_members;
    using W = tvkdatimanigliapos&;
    static const com::HandlerTable<tvkdatimanigliapos> table =
        com::HandlerTable<tvkdatimanigliapos>(com::InterfaceTraits<ivkdatimanigliapos>::Desc())
            .On<M::get_DX_Man>([](W w) { return w.Posizione()->DX_Man; })
            .On<M::get_DY_Man>([](W w) { return w.Posizione()->DY_Man; })
            .On<M::get_pers>([](W w) { return w.Posizione()->pers; })
            .On<M::get_orientamento>([](W w) { return w.Posizione()->orientamento; })
            .On<M::get_posizione>([](W w) { return w.Posizione()->posizione; });
    return table;
}

// One target is enough: unlike the sink, whose gets are split over two records, the cooktop has
// its measures, flags and connection points in a single one.
tvkdatipianocottura::tvkdatipianocottura(Target<TW9comdatiPianoCottura> PDatoPianoCottura)
    : FOBJDatoPianoCottura(std::move(PDatoPianoCottura)) {}

// Values leave as the record holds them, with nothing converted, rounded or derived. A code and
// its description, such as c_predisposizione_cappa and ds_predisposizione_cappa, are two reads
// with two locks, so a Reset between them lets the first succeed and the second find the cooktop
// gone.
const com::HandlerTable<tvkdatipianocottura>& tvkdatipianocottura::Handlers() {
    namespace M = ivkdatipianocottura_members;
    using W = tvkdatipianocottura&;
    // fg_attivo is merely reported: the other gets answer the same whether it is set or not, so a
    // caller interested in active cooktops has to read it itself.
    static const com::HandlerTable<tvkdatipianocottura> table =
        com::HandlerTable<tvkdatipianocottura>(com::InterfaceTraits<ivkdatipianocottura>::Desc())
            .On<M::get_n_larghezza>([](W w) { return w.Piano()->n_larghezza; })
            .On<M::get_n_profondita>([](W w) { return w.Piano()->n_profondita; })
            .On<M::get_n_altezza_bordo>([](W w) { return w.Piano()->n_altezza_bordo; })
            .On<M::get_n_larghezza_foro>([](W w) { return w.Piano()->n_larghezza_foro; })
            .On<M::get_n_profondita_foro>([](W w) { return w.Piano()->n_profondita_foro; })
            .On<M::get_n_raggio_foro>([](W w) { return w.Piano()->n_raggio_foro; })
            .On<M::get_n_larghezza_invaso>([](W w) { return w.Piano()->n_larghezza_invaso; })
            .On<M::get_n_profondita_invaso>([](W w) { return w.Piano()->n_profondita_invaso; })
            .On<M::get_n_altezza_invaso>([](W w) { return w.Piano()->n_altezza_invaso; })
            .On<M::get_n_rientro_laterale_invaso>([](W w) { return w.Piano()->n_rientro_laterale_invaso; })
            .On<M::get_n_y_fronte_invaso>([](W w) { return w.Piano()->n_y_fronte_invaso; })
            .On<M::get_n_larghezza_scatola>([](W w) { return w.Piano()->n_larghezza_scatola; })
            .On<M::get_n_profondita_scatola>([](W w) { return w.Piano()->n_profondita_scatola; })
            .On<M::get_n_altezza_scatola>([](W w) { return w.Piano()->n_altezza_scatola; })
            .On<M::get_n_rientro_laterale_scatola>([](W w) { return w.Piano()->n_rientro_laterale_scatola; })
            .On<M::get_n_y_fronte_scatola>([](W w) { return w.Piano()->n_y_fronte_scatola; })
            .On<M::get_fg_ganci_laterali>([](W w) { return w.Piano()->fg_ganci_laterali; })
            .On<M::get_fg_ganci_frontali>([](W w) { return w.Piano()->fg_ganci_frontali; })
            .On<M::get_posizione_pipetta_gas>([](W w) { return w.Piano()->posizione_pipetta_gas; })
            .On<M::get_n_posizione_pipetta_gas_x>([](W w) { return w.Piano()->n_posizione_pipetta_gas_x; })
            .On<M::get_n_posizione_pipetta_gas_y>([](W w) { return w.Piano()->n_posizione_pipetta_gas_y; })
            .On<M::get_n_posizione_pipetta_gas_z>([](W w) { return w.Piano()->n_posizione_pipetta_gas_z; })
            .On<M::get_n_posizione_cavo_elettrico_x>(
                [](W w) { return w.Piano()->n_posizione_cavo_elettrico_x; })
            .On<M::get_tipologia_foro>([](W w) { return w.Piano()->tipologia_foro; })
            .On<M::get_codice_cam>([](W w) { return w.Piano()->codice_cam; })
            .On<M::get_n_altezza_areazione>([](W w) { return w.Piano()->n_altezza_areazione; })
            .On<M::get_coperchio>([](W w) { return w.Piano()->coperchio; })
            .On<M::get_fg_attivo>([](W w) { return w.Piano()->fg_attivo; })
            .On<M::get_c_predisposizione_cappa>([](W w) { return w.Piano()->c_predisposizione_cappa; })
            .On<M::get_ds_predisposizione_cappa>([](W w) { return w.Piano()->ds_predisposizione_cappa; });
    return table;
}
