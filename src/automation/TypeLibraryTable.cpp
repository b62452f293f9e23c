// The type library of the automation interface: every interface with its IID, every member
// in vtable order with its DISPID, kind, parameter names and types, and the coclasses with
// their CLSIDs. This table is the one source of the interface declarations (generated from it
// at build time), of the type information and of IDispatch::Invoke.
#include "automation/TypeLibrary.h"

namespace automation {
namespace {

using com::MemberDesc;
using com::MemberKind;
using com::ParamDesc;

// Marks a value the caller supplies. The flag words are 16 bits wide, the width COM gives to the
// wParamFlags of a PARAMDESC. A parameter list is made up of entries with this flag, followed by
// at most one kRetval entry.
constexpr std::uint16_t kIn = PARAMFLAG_FIN;
// The two bits combine to 0x2 | 0x8 = 0xA. A dual interface member returns an HRESULT, so its real
// result leaves through a pointer parameter, and FRETVAL lets a client language show that
// parameter as the function's value. Automation requires it to be the last parameter, so new
// arguments go before the "Value" entry and never after it.
constexpr std::uint16_t kRetval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;

// Parameter lists shared by many members: the result of a get or a method without arguments,
// and the value of a property put.
constexpr ParamDesc kResult_BOOL[] = {{"Value", VT_BOOL, kRetval, nullptr}};
// Strings come back as a BSTR. By the COM rule for out parameters the callee allocates it and the
// caller frees it, and a null BSTR means the same as an empty string. Besides property gets, the
// method GetNuovoc_collo of ivkkelo uses this list.
constexpr ParamDesc kResult_BSTR[] = {{"Value", VT_BSTR, kRetval, nullptr}};
// A DATE is a double that counts days from 30 December 1899, with the time of day as the fraction:
// 1.5 is 31 December 1899 at noon. The value 0 is therefore a real date and not an empty one. The
// method Getdt_consegna of ivkdatetestata shares this list with the date properties.
constexpr ParamDesc kResult_DATE[] = {{"Value", VT_DATE, kRetval, nullptr}};
// A signed 32-bit integer, used for the Count members, for ids and for many fg_ members. Other fg_
// members use kResult_BOOL, so the prefix does not tell the type; look at the entry before calling
// or implementing one.
constexpr ParamDesc kResult_I4[] = {{"Value", VT_I4, kRetval, nullptr}};
// A double. The prefix n_ is no guide to this type: n_dim_x is R8, n_id is I4, and n_valore is a
// BSTR.
constexpr ParamDesc kResult_R8[] = {{"Value", VT_R8, kRetval, nullptr}};
// For an object result the fourth field names the interface behind the IDispatch pointer, while
// scalar entries leave it nullptr. The name is a plain string, so the compiler does not notice a
// misspelling; it has to match the name of an entry in kInterfaces. The returned pointer carries a
// reference which the caller releases. This list serves a method, NuovoAllestimento of ivkkelo.
constexpr ParamDesc kResult_ivkallestimentotestata[] = {
    {"Value", VT_DISPATCH, kRetval, "ivkallestimentotestata"}};
// Reached through the read-only property ArticoloAlias of ivkelemento. CalcolaArticoloAlias on the
// same interface is a separate member without arguments or result.
constexpr ParamDesc kResult_ivkarticoloalias[] = {{"Value", VT_DISPATCH, kRetval, "ivkarticoloalias"}};
// Result of GestioneDate on ivkkelo. The property has no put, so a client changes the object it
// receives and cannot replace it with another.
constexpr ParamDesc kResult_ivkdatetestata[] = {{"Value", VT_DISPATCH, kRetval, "ivkdatetestata"}};
// Shared by two methods, NuovoElemento of ivkkelo and AddElementoFiglio of ivkelemento. Methods
// that take an id or a code before they return an ivkelemento need lists of their own, because the
// arguments must stand ahead of the result.
constexpr ParamDesc kResult_ivkelemento[] = {{"Value", VT_DISPATCH, kRetval, "ivkelemento"}};
// Result of GestioneStampa on ivkkelo, a property without a put.
constexpr ParamDesc kResult_ivkgestionestampa[] = {{"Value", VT_DISPATCH, kRetval, "ivkgestionestampa"}};
// Result of ListaArticoliListino on ivklistino. It is the list counterpart of GetArticoloListino
// there, which returns a single ivkarticololistino for a code.
constexpr ParamDesc kResult_ivklistaarticololistino[] = {
    {"Value", VT_DISPATCH, kRetval, "ivklistaarticololistino"}};
// Result of ListaModelli on ivkarticololistino. The coclass that goes with this interface is
// spelled tvkalistaarticololistinomodello, with an extra "a", so the coclass name cannot be formed
// from the interface name by swapping the prefix.
constexpr ParamDesc kResult_ivklistaarticololistinomodello[] = {
    {"Value", VT_DISPATCH, kRetval, "ivklistaarticololistinomodello"}};
// Used by three interfaces: ListaCategorieVestizione on both ivkelemento and
// ivkallestimentotestata, and ListaCategorieDaCuiDipendo on ivkcategoria. The last one lets a
// category lead to a further list of categories.
constexpr ParamDesc kResult_ivklistacategoria[] = {{"Value", VT_DISPATCH, kRetval, "ivklistacategoria"}};
// Result of ListaDatiPersonalizzati on ivkelemento. Its list interface offers two lookups, one by
// position and one by table and field.
constexpr ParamDesc kResult_ivklistadatopersonalizzato[] = {
    {"Value", VT_DISPATCH, kRetval, "ivklistadatopersonalizzato"}};
// Used twice on ivkelemento, for ListaElementiFigli and ListaContenitoriPotenziali. Both give
// elements of the same interface, so a client that walks the tree can treat a child just like its
// parent.
constexpr ParamDesc kResult_ivklistaelemento[] = {{"Value", VT_DISPATCH, kRetval, "ivklistaelemento"}};
// Shared by ListaFamigliaModello on ivkelemento and ListaFamiglieModelli on ivkarticoloalias. The
// two member names differ by a plural, which matters to clients that bind by name.
constexpr ParamDesc kResult_ivklistafamigliamodello[] = {
    {"Value", VT_DISPATCH, kRetval, "ivklistafamigliamodello"}};
// Result of ListaGruppiCheFannoPrezzo on ivkprezzi. From here a client goes down in steps:
// GetGruppo gives an ivkgruppoprezzo, its ListaVarianti an ivklistavariante, and GetVariante there
// an ivkvariante.
constexpr ParamDesc kResult_ivklistagruppo[] = {{"Value", VT_DISPATCH, kRetval, "ivklistagruppo"}};
// Used by two properties of ivkcategoria, ListaValoriMultipliScelti and ListaValori. The methods
// of ivkkelo that return the same interface take arguments and so carry their own lists.
constexpr ParamDesc kResult_ivklistavalore[] = {{"Value", VT_DISPATCH, kRetval, "ivklistavalore"}};
// Used by ListaVariabili on ivkkelo, ivkelemento and ivkallestimentotestata. The member has the
// same name on all three but a different DISPID: 0xdb, 0xe9 and 0xd6. A DISPID looked up on one of
// these objects is of no use on another.
constexpr ParamDesc kResult_ivklistavariabili[] = {{"Value", VT_DISPATCH, kRetval, "ivklistavariabili"}};
// Result of ListaVarianti on ivkgruppoprezzo. A member of the same name on ivkarticoloalias
// returns ivklistavariantescheda instead, and the items of the two lists have different members.
constexpr ParamDesc kResult_ivklistavariante[] = {{"Value", VT_DISPATCH, kRetval, "ivklistavariante"}};
// Shared by ListaVarianteScheda on ivkelemento and ListaVarianti on ivkarticoloalias. Its items
// carry c_gruppo_categoria, which the items of ivklistavariante do not have.
constexpr ParamDesc kResult_ivklistavariantescheda[] = {
    {"Value", VT_DISPATCH, kRetval, "ivklistavariantescheda"}};
// One interface serves two owners: the property prezzi of ivkkelo and the property prezzo of
// ivkelemento. A change to ivkprezzi therefore reaches both.
constexpr ParamDesc kResult_ivkprezzi[] = {{"Value", VT_DISPATCH, kRetval, "ivkprezzi"}};
// Used by ValoreNonSignificativo, which sits on ivkvalore itself, so a value can lead to another
// value. The name string makes this self-reference possible without any order of declaration
// between the tables.
constexpr ParamDesc kResult_ivkvalore[] = {{"Value", VT_DISPATCH, kRetval, "ivkvalore"}};
// The new value of a BOOL property. A VARIANT_BOOL is 16 bits wide and true is -1 with all bits
// set, so code that compares the incoming value with 1 misses it. Three properties use this list
// for their put: DisattivaChacheEsplosione, ReportMemoryLeaks and fg_allestimento.
constexpr ParamDesc kValue_BOOL[] = {{"Value", VT_BOOL, kIn, nullptr}};
// An incoming BSTR stays the property of the caller, so an implementation that wants to keep the
// text has to copy it. A null pointer is a valid empty string here and must not be taken for a
// failure.
constexpr ParamDesc kValue_BSTR[] = {{"Value", VT_BSTR, kIn, nullptr}};
// The same day count as in kResult_DATE, passed by value. Dates before 30 December 1899 are
// negative, and the fraction then still counts forward within the day: -1.25 is 29 December 1899
// at six in the morning.
constexpr ParamDesc kValue_DATE[] = {{"Value", VT_DATE, kIn, nullptr}};
// A property put keeps the kIn flag and has no result, so its parameter count is 1, just like that
// of the matching get. The kind field tells the two apart and not the count.
constexpr ParamDesc kValue_I4[] = {{"Value", VT_I4, kIn, nullptr}};
// In a call through IDispatch::Invoke the new value of a put arrives as a named argument with
// DISPID_PROPERTYPUT (-3). The name "Value" is there for the declaration and the type information.
constexpr ParamDesc kValue_R8[] = {{"Value", VT_R8, kIn, nullptr}};

// ivkprezzi
constexpr ParamDesc k_ivkprezzi_AddVariante[] = {
    {"Pc_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
};
// Fields are name, DISPID, kind, parameter count with the result included, and parameter list.
// Position and DISPID are independent: AddVariante has DISPID 0x7 but is the 22nd entry, so it
// takes vtable slot 7 + 21 = 28, the first seven belonging to IUnknown and IDispatch. A get and
// its put share a DISPID and take two slots, which is how 58 entries give 38 DISPIDs. 0xe and 0x1b
// to 0x1d are unused. Moving an entry breaks clients bound to the vtable.
constexpr MemberDesc k_ivkprezzi[] = {
    {"c_listino", 0x1, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_listino", 0x1, MemberKind::PropPut, 1, kValue_BSTR},
    {"c_area_listino", 0x2, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_area_listino", 0x2, MemberKind::PropPut, 1, kValue_BSTR},
    {"CalcolaPrezzo", 0x3, MemberKind::Method, 0, nullptr},
    {"c_marchio", 0x4, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_marchio", 0x4, MemberKind::PropPut, 1, kValue_BSTR},
    {"c_cliente", 0x5, MemberKind::PropGet, 1, kResult_I4},
    {"c_cliente", 0x5, MemberKind::PropPut, 1, kValue_I4},
    {"c_modello", 0x6, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_modello", 0x6, MemberKind::PropPut, 1, kValue_BSTR},
    {"c_articolo", 0x8, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_articolo", 0x8, MemberKind::PropPut, 1, kValue_BSTR},
    {"c_articolo_alias", 0x9, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_articolo_alias", 0x9, MemberKind::PropPut, 1, kValue_BSTR},
    {"c_valuta", 0xa, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valuta", 0xa, MemberKind::PropPut, 1, kValue_BSTR},
    {"dt_listino", 0xb, MemberKind::PropGet, 1, kResult_DATE},
    {"dt_listino", 0xb, MemberKind::PropPut, 1, kValue_DATE},
    {"n_prezzo_listino", 0xc, MemberKind::PropGet, 1, kResult_R8},
    {"n_sovrapprezzo_listino", 0xd, MemberKind::PropGet, 1, kResult_R8},
    {"AddVariante", 0x7, MemberKind::Method, 3, k_ivkprezzi_AddVariante},
    {"c_famiglia", 0xf, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_famiglia", 0xf, MemberKind::PropPut, 1, kValue_BSTR},
    {"Init", 0x10, MemberKind::Method, 0, nullptr},
    {"ListaGruppiCheFannoPrezzo", 0x11, MemberKind::PropGet, 1, kResult_ivklistagruppo},
    {"n_dim_x", 0x12, MemberKind::PropGet, 1, kResult_R8},
    {"n_dim_x", 0x12, MemberKind::PropPut, 1, kValue_R8},
    {"n_dim_y", 0x13, MemberKind::PropGet, 1, kResult_R8},
    {"n_dim_y", 0x13, MemberKind::PropPut, 1, kValue_R8},
    {"n_dim_z", 0x14, MemberKind::PropGet, 1, kResult_R8},
    {"n_dim_z", 0x14, MemberKind::PropPut, 1, kValue_R8},
    {"n_dim_x_originale", 0x15, MemberKind::PropGet, 1, kResult_R8},
    {"n_dim_x_originale", 0x15, MemberKind::PropPut, 1, kValue_R8},
    {"n_dim_y_originale", 0x16, MemberKind::PropGet, 1, kResult_R8},
    {"n_dim_y_originale", 0x16, MemberKind::PropPut, 1, kValue_R8},
    {"n_dim_z_originale", 0x17, MemberKind::PropGet, 1, kResult_R8},
    {"n_dim_z_originale", 0x17, MemberKind::PropPut, 1, kValue_R8},
    {"dt_acquisizione", 0x18, MemberKind::PropGet, 1, kResult_DATE},
    {"dt_acquisizione", 0x18, MemberKind::PropPut, 1, kValue_DATE},
    {"c_scheda", 0x19, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_prezzo_listino_escluso", 0x1a, MemberKind::PropGet, 1, kResult_I4},
    {"dt_listino_testata", 0x1e, MemberKind::PropGet, 1, kResult_DATE},
    {"dt_listino_testata", 0x1e, MemberKind::PropPut, 1, kValue_DATE},
    {"CalcolaDataListino", 0x1f, MemberKind::Method, 0, nullptr},
    {"CalcolaPrezzoInComposizione", 0xc9, MemberKind::Method, 0, nullptr},
    {"fg_tipo_delta_punti", 0xca, MemberKind::PropGet, 1, kResult_I4},
    {"fg_tipo_delta_punti", 0xca, MemberKind::PropPut, 1, kValue_I4},
    {"fg_tipo_delta_punti_usato", 0xcb, MemberKind::PropGet, 1, kResult_I4},
    {"n_sovrapprezzo_fuori_misura", 0xcc, MemberKind::PropGet, 1, kResult_R8},
    {"n_sovrapprezzo_fuori_misura", 0xcc, MemberKind::PropPut, 1, kValue_R8},
    {"fg_calcolo_in_sostituzione", 0xcd, MemberKind::PropGet, 1, kResult_I4},
    {"n_coefficente_listino", 0xce, MemberKind::PropGet, 1, kResult_R8},
    {"c_sconto_1", 0xcf, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_sconto_2", 0xd0, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_sconto_3", 0xd1, MemberKind::PropGet, 1, kResult_BSTR},
    {"n_cambio_listino", 0xd2, MemberKind::PropGet, 1, kResult_R8},
    {"c_formula_arrotondamento", 0xd3, MemberKind::PropGet, 1, kResult_BSTR},
};

// ivkgruppoprezzo
constexpr MemberDesc k_ivkgruppoprezzo[] = {
    {"n_prezzo_listino", 0x1, MemberKind::PropGet, 1, kResult_R8},
    {"n_sovrapprezzo_listino", 0x2, MemberKind::PropGet, 1, kResult_R8},
    {"ListaVarianti", 0x3, MemberKind::PropGet, 1, kResult_ivklistavariante},
    {"fg_tipo_gruppo", 0x4, MemberKind::PropGet, 1, kResult_I4},
    {"fg_gruppo_percentuale", 0x5, MemberKind::PropGet, 1, kResult_BOOL},
    {"fg_escludi_in_calcolo_percentuale", 0x6, MemberKind::PropGet, 1, kResult_BOOL},
    {"fg_gruppo_sovrapprezzo", 0x7, MemberKind::PropGet, 1, kResult_BOOL},
};

// ivkvariante
constexpr MemberDesc k_ivkvariante[] = {
    {"c_categoria", 0x1, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_categoria", 0x2, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valore", 0x3, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_valore", 0x4, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valore_scheda", 0xc9, MemberKind::PropGet, 1, kResult_BSTR},
};

// ivklistagruppo
constexpr ParamDesc k_ivklistagruppo_GetGruppo[] = {
    {"Pn_idx", VT_I4, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkgruppoprezzo"},
};
// GetGruppo has a count of 2, although a script passes one argument, because the count includes
// the result. The list has no member with DISPID_VALUE (0) or DISPID_NEWENUM (-4), so it offers
// neither a default item nor an enumerator, and clients loop over Count and ask for the items by
// index.
constexpr MemberDesc k_ivklistagruppo[] = {
    {"Count", 0x1, MemberKind::PropGet, 1, kResult_I4},
    {"GetGruppo", 0x2, MemberKind::Method, 2, k_ivklistagruppo_GetGruppo},
};

// ivklistavariante
constexpr ParamDesc k_ivklistavariante_GetVariante[] = {
    {"Pn_idx", VT_I4, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkvariante"},
};
// Same shape and same DISPIDs as ivklistagruppo, 0x1 for Count and 0x2 for the item. The item
// method has its own name in each list, though, so a client that binds by name cannot use one loop
// for both.
constexpr MemberDesc k_ivklistavariante[] = {
    {"Count", 0x1, MemberKind::PropGet, 1, kResult_I4},
    {"GetVariante", 0x2, MemberKind::Method, 2, k_ivklistavariante_GetVariante},
};

// ivkkelo
constexpr ParamDesc k_ivkkelo_ConnettiDaParametri[] = {
    {"Server", VT_BSTR, kIn, nullptr},   {"Database", VT_BSTR, kIn, nullptr},
    {"User", VT_BSTR, kIn, nullptr},     {"Password", VT_BSTR, kIn, nullptr},
    {"PacketSize", VT_I4, kIn, nullptr}, {"Trusted", VT_BOOL, kIn, nullptr},
};
// Two entries, one in and one out, give the count 2 in the member table. The parameter array
// decays to a pointer there and loses its length, so array and count have to be changed together.
constexpr ParamDesc k_ivkkelo_GetDesCategoriaInLingua[] = {
    {"Pc_categoria", VT_BSTR, kIn, nullptr},
    {"Value", VT_BSTR, kRetval, nullptr},
};
// Takes the category group and the value, while GetDesCategoriaInLingua takes the category. Both
// are BSTR, so the compiler does not notice swapped arguments. An Invoke call stores arguments
// last to first: Pc_valore comes at rgvarg[0] and Pc_gruppo_categoria at rgvarg[1], with cArgs 2
// against a count of 3 here.
constexpr ParamDesc k_ivkkelo_GetDesValoreInLingua[] = {
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
    {"Value", VT_BSTR, kRetval, nullptr},
};
// Nothing is shared with kResult lists because an argument precedes the result. The code given
// here can be read back on the new object's interface as c_listino, which has no put there.
constexpr ParamDesc k_ivkkelo_NuovoListino[] = {
    {"Pc_listino", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivklistino"},
};
// One text in, one text out, so whatever the query yields has to reach the client inside a single
// BSTR. Errors travel by the HRESULT, as no parameter is set aside for them.
constexpr ParamDesc k_ivkkelo_GetSQLResult[] = {
    {"PSQLtext", VT_BSTR, kIn, nullptr},
    {"Value", VT_BSTR, kRetval, nullptr},
};
// The argument is an element id, Pn_id, and not a position. A method of the same name on
// ivklistaelemento takes Pn_idx instead; both are VT_I4, so a mix-up goes unnoticed by the type
// check.
constexpr ParamDesc k_ivkkelo_GetElemento[] = {
    {"Pn_id", VT_I4, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkelemento"},
};
// The string in the last entry, "ivkgruppocategoria", is an interface that no property returns.
// This method is the one member in the tables that hands it out.
constexpr ParamDesc k_ivkkelo_GetGruppoCategoria[] = {
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkgruppocategoria"},
};
// Same signature as GetSQLResult, and the result is likewise typed as a BSTR and not as a byte
// array. A BSTR stores its length in front of the data, so it can hold zero bytes that a C string
// would stop at.
constexpr ParamDesc k_ivkkelo_GetSQLResultZipped[] = {
    {"PSQLtext", VT_BSTR, kIn, nullptr},
    {"Value", VT_BSTR, kRetval, nullptr},
};
// There is no kRetval entry, so the method gives no value to test. What a client can learn about
// the outcome of the call itself is in the HRESULT, which scripting languages turn into a runtime
// error.
constexpr ParamDesc k_ivkkelo_AutenticazioneKelo[] = {
    {"Pc_utente", VT_BSTR, kIn, nullptr},
    {"Ppassword", VT_BSTR, kIn, nullptr},
};
// Returns a whole ivklistavalore, not one value, so a client has to read Count before it takes an
// item. Its counterpart GetElencoValoriTecniciDaValore has the same parameters in the same order.
constexpr ParamDesc k_ivkkelo_GetElencoValoriDaValoreTecnico[] = {
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivklistavalore"},
};
// Three inputs follow the pattern of the other lookups, with Pn_dim_z as a double between the
// strings. PCHIAVE is the extra argument compared with GetElencoDatiLavabo, and the result is one
// ivkdatilavabo in place of a list. The same interface has a property CHIAVE.
constexpr ParamDesc k_ivkkelo_GetDatiLavabo[] = {
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
    {"Pn_dim_z", VT_R8, kIn, nullptr},
    {"PCHIAVE", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkdatilavabo"},
};
// Mirror of GetElencoValoriDaValoreTecnico with identical types, so calling the wrong one of the
// two compiles and runs. The member name is the sole thing that tells them apart.
constexpr ParamDesc k_ivkkelo_GetElencoValoriTecniciDaValore[] = {
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivklistavalore"},
};
// Group, value and depth dimension without a key, which is why the count is 4 here and 5 for
// GetDatiLavabo. The items are the same ivkdatilavabo interface that GetDatiLavabo returns
// directly.
constexpr ParamDesc k_ivkkelo_GetElencoDatiLavabo[] = {
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
    {"Pn_dim_z", VT_R8, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivklistadatilavabo"},
};
// A third way from ivkkelo to an ivkelemento: NuovoElemento takes nothing, GetElemento takes an
// integer id, and this one takes a string code. That code corresponds in name to
// c_codice_magazzino on ivkelemento, which is read-only.
constexpr ParamDesc k_ivkkelo_GetElementoDaCodiceMagazzino[] = {
    {"Pc_codice_magazzino", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkelemento"},
};
// Eight strings and a result give the count 9. With so many arguments of one type the order is the
// whole contract: a call by position that leaves one out shifts the others. PCHIAVE closes the
// input here, whereas in GetDatiManigliaPos2 two more arguments follow it.
constexpr ParamDesc k_ivkkelo_GetDatiManigliaPos[] = {
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
    {"Pc_famiglia", VT_BSTR, kIn, nullptr},
    {"Pc_modello", VT_BSTR, kIn, nullptr},
    {"Pc_gruppo_categoria_orientamento", VT_BSTR, kIn, nullptr},
    {"Pc_valore_orientamento", VT_BSTR, kIn, nullptr},
    {"Pc_radice", VT_BSTR, kIn, nullptr},
    {"PCHIAVE", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkdatimanigliapos"},
};
// The first two arguments match GetDatiManigliaPos, after which the lists part: here a second
// group and value pair with the suffix _passo follows, then the key. The result is ivkdatimaniglia
// and not ivkdatimanigliapos, and the two interfaces have just the member name pers in common.
constexpr ParamDesc k_ivkkelo_GetDatiManiglia[] = {
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
    {"Pc_gruppo_categoria_passo", VT_BSTR, kIn, nullptr},
    {"Pc_valore_passo", VT_BSTR, kIn, nullptr},
    {"PCHIAVE", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkdatimaniglia"},
};
// Takes neither a dimension nor a key, unlike GetDatiLavabo, so group and value alone select the
// data.
constexpr ParamDesc k_ivkkelo_GetDatiPianoCottura[] = {
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkdatipianocottura"},
};
// Both arguments are plain input strings and there is no result. Together with Connetti and
// ConnettiDaParametri it forms three members for connecting, which differ in their arguments:
// none, six and two.
constexpr ParamDesc k_ivkkelo_ConnettiLocalDB[] = {
    {"ConnectString", VT_BSTR, kIn, nullptr},
    {"InitialFileName", VT_BSTR, kIn, nullptr},
};
// The first eight arguments repeat GetDatiManigliaPos in the same order, and the pair with the
// suffix _posizione is appended before the result, which makes 10 + 1 = 11. A published signature
// cannot gain arguments without breaking its callers, so the longer form has to be a member of its
// own, with a DISPID and a slot of its own. A change to the shared part belongs in both lists.
constexpr ParamDesc k_ivkkelo_GetDatiManigliaPos2[] = {
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
    {"Pc_famiglia", VT_BSTR, kIn, nullptr},
    {"Pc_modello", VT_BSTR, kIn, nullptr},
    {"Pc_gruppo_categoria_orientamento", VT_BSTR, kIn, nullptr},
    {"Pc_valore_orientamento", VT_BSTR, kIn, nullptr},
    {"Pc_radice", VT_BSTR, kIn, nullptr},
    {"PCHIAVE", VT_BSTR, kIn, nullptr},
    {"Pc_gruppo_categoria_posizione", VT_BSTR, kIn, nullptr},
    {"Pc_valore_posizione", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkdatimanigliapos"},
};
// The 39 entries carry 35 DISPIDs, since c_lingua, c_canale, DisattivaChacheEsplosione and
// ReportMemoryLeaks have a get and a put. NuovoElemento (0x6) stands after Reset (0x7), so their
// slots are 13 and 12, the reverse of their DISPIDs; do not sort the table by number. 0x8 is
// unused, and after 0xc the numbering resumes at 0xc9. Spellings such as DisattivaChacheEsplosione
// are what late-bound clients look up, so they are part of the interface.
constexpr MemberDesc k_ivkkelo[] = {
    {"Connetti", 0x1, MemberKind::Method, 0, nullptr},
    {"ConnettiDaParametri", 0x2, MemberKind::Method, 6, k_ivkkelo_ConnettiDaParametri},
    {"versione_dll", 0x3, MemberKind::PropGet, 1, kResult_BSTR},
    {"versione_db", 0x4, MemberKind::PropGet, 1, kResult_BSTR},
    {"prezzi", 0x5, MemberKind::PropGet, 1, kResult_ivkprezzi},
    {"Reset", 0x7, MemberKind::Method, 0, nullptr},
    {"NuovoElemento", 0x6, MemberKind::Method, 1, kResult_ivkelemento},
    {"c_lingua", 0x9, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_lingua", 0x9, MemberKind::PropPut, 1, kValue_BSTR},
    {"GetDesCategoriaInLingua", 0xa, MemberKind::Method, 2, k_ivkkelo_GetDesCategoriaInLingua},
    {"GetDesValoreInLingua", 0xb, MemberKind::Method, 3, k_ivkkelo_GetDesValoreInLingua},
    {"NuovoListino", 0xc, MemberKind::Method, 2, k_ivkkelo_NuovoListino},
    {"GetSQLResult", 0xc9, MemberKind::Method, 2, k_ivkkelo_GetSQLResult},
    {"GetElemento", 0xca, MemberKind::Method, 2, k_ivkkelo_GetElemento},
    {"GestioneStampa", 0xcb, MemberKind::PropGet, 1, kResult_ivkgestionestampa},
    {"GetGruppoCategoria", 0xcc, MemberKind::Method, 2, k_ivkkelo_GetGruppoCategoria},
    {"GetSQLResultZipped", 0xcd, MemberKind::Method, 2, k_ivkkelo_GetSQLResultZipped},
    {"AutenticazioneKelo", 0xce, MemberKind::Method, 2, k_ivkkelo_AutenticazioneKelo},
    {"c_canale", 0xcf, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_canale", 0xcf, MemberKind::PropPut, 1, kValue_BSTR},
    {"NuovoAllestimento", 0xd0, MemberKind::Method, 1, kResult_ivkallestimentotestata},
    {"GetElencoValoriDaValoreTecnico", 0xd1, MemberKind::Method, 3, k_ivkkelo_GetElencoValoriDaValoreTecnico},
    {"GetDatiLavabo", 0xd2, MemberKind::Method, 5, k_ivkkelo_GetDatiLavabo},
    {"GetElencoValoriTecniciDaValore", 0xd3, MemberKind::Method, 3, k_ivkkelo_GetElencoValoriTecniciDaValore},
    {"GetElencoDatiLavabo", 0xd4, MemberKind::Method, 4, k_ivkkelo_GetElencoDatiLavabo},
    {"GetElementoDaCodiceMagazzino", 0xd5, MemberKind::Method, 2, k_ivkkelo_GetElementoDaCodiceMagazzino},
    {"GetDatiManigliaPos", 0xd6, MemberKind::Method, 9, k_ivkkelo_GetDatiManigliaPos},
    {"GetDatiManiglia", 0xd7, MemberKind::Method, 6, k_ivkkelo_GetDatiManiglia},
    {"ResetOrdine", 0xd8, MemberKind::Method, 0, nullptr},
    {"DisattivaChacheEsplosione", 0xd9, MemberKind::PropGet, 1, kResult_BOOL},
    {"DisattivaChacheEsplosione", 0xd9, MemberKind::PropPut, 1, kValue_BOOL},
    {"GetDatiPianoCottura", 0xda, MemberKind::Method, 3, k_ivkkelo_GetDatiPianoCottura},
    {"ListaVariabili", 0xdb, MemberKind::PropGet, 1, kResult_ivklistavariabili},
    {"ConnettiLocalDB", 0xdc, MemberKind::Method, 2, k_ivkkelo_ConnettiLocalDB},
    {"GetNuovoc_collo", 0xdd, MemberKind::Method, 1, kResult_BSTR},
    {"GestioneDate", 0xde, MemberKind::PropGet, 1, kResult_ivkdatetestata},
    {"GetDatiManigliaPos2", 0xdf, MemberKind::Method, 11, k_ivkkelo_GetDatiManigliaPos2},
    {"ReportMemoryLeaks", 0xe0, MemberKind::PropGet, 1, kResult_BOOL},
    {"ReportMemoryLeaks", 0xe0, MemberKind::PropPut, 1, kValue_BOOL},
};

// ivkelemento
constexpr ParamDesc k_ivkelemento_SetArticolo[] = {
    {"Pc_articolo", VT_BSTR, kIn, nullptr},
};
// The same three strings in the same order as AddVariante of ivkprezzi, but a separate list, so
// the two signatures can change independently. Compare the interface ivkvariantescheda, whose
// three properties follow the same order.
constexpr ParamDesc k_ivkelemento_AddVarianteScheda[] = {
    {"Pc_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
};
// The child is named by an integer id and comes back as an ivkelemento, so a caller can go on
// working with it at once. AddElementoFiglio takes no id and returns the same interface.
constexpr ParamDesc k_ivkelemento_AddElementoFigliodaId[] = {
    {"Pn_id_figlio", VT_I4, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkelemento"},
};
// The name c_gruppo_vetizione lacks the P prefix of the other arguments and is spelled without an
// "s". Parameter names are published in the type information and can be used for named arguments,
// so a corrected spelling would be a change of the interface.
constexpr ParamDesc k_ivkelemento_AddGruppoVestizioneExtra[] = {
    {"c_gruppo_vetizione", VT_BSTR, kIn, nullptr},
};
// Input only: unlike AddElementoFigliodaId this method returns no object for the id it is given.
// The id has the type of the property n_id_contenitore.
constexpr ParamDesc k_ivkelemento_AddContenitoreExtra[] = {
    {"Pn_id_contenitore", VT_I4, kIn, nullptr},
};
// This is the variant of the EsplosioneScalare family that takes arguments; EsplosioneScalare,
// EsplosioneScalarePerPrezzi and EsplosioneScalarePerGrafica have an empty list and a null pointer
// in the table.
constexpr ParamDesc k_ivkelemento_EsplosioneScalarePerMTS[] = {
    {"Pc_articolo", VT_BSTR, kIn, nullptr},
    {"Pc_scheda", VT_BSTR, kIn, nullptr},
};
// The counterpart of AddElementoFigliodaId, with the same argument name and type. Note the capital
// D in DelElementoFiglioDaId against the small one in AddElementoFigliodaId: the names are fixed
// as published, even though IDispatch lookup normally ignores case.
constexpr ParamDesc k_ivkelemento_DelElementoFiglioDaId[] = {
    {"Pn_id_figlio", VT_I4, kIn, nullptr},
};
// Pn_valore is a BSTR in spite of its prefix, which agrees with n_valore on ivkvariabile, also a
// string. A client has to format a number itself, and the decimal separator becomes part of the
// text.
constexpr ParamDesc k_ivkelemento_SetVariabile[] = {
    {"Pc_variabile", VT_BSTR, kIn, nullptr},
    {"Pn_valore", VT_BSTR, kIn, nullptr},
};
// Two output paths in one call, both required by the signature: neither entry has the optional
// flag. A client that wants to leave one out still has to pass a string.
constexpr ParamDesc k_ivkelemento_SalvaDisegno[] = {
    {"Ppath_hsf", VT_BSTR, kIn, nullptr},
    {"Ppath_json", VT_BSTR, kIn, nullptr},
};
// The largest table: 126 entries with 97 DISPIDs, because 29 properties have both a get and a put.
// Numbers run from 0x1 to 0x27 without 0x26, then from 0xc9 to 0x103, so a DISPID here does not
// fit in a byte. Several stand out of sequence: ListaElementiFigli has 0x10 but is the 37th entry,
// which is slot 7 + 36 = 43. A new member goes at the end, after Reset, with a number not used
// before.
constexpr MemberDesc k_ivkelemento[] = {
    {"SetArticolo", 0x1, MemberKind::Method, 1, k_ivkelemento_SetArticolo},
    {"c_articolo", 0x2, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_articolo_alias", 0x3, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_griglia_varianti", 0x4, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_costruzione_griglia", 0x5, MemberKind::PropGet, 1, kResult_I4},
    {"ListaFamigliaModello", 0x6, MemberKind::PropGet, 1, kResult_ivklistafamigliamodello},
    {"ds_estesa", 0x7, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_aggiuntiva", 0x8, MemberKind::PropGet, 1, kResult_BSTR},
    {"CalcolaDati", 0x9, MemberKind::Method, 0, nullptr},
    {"c_um_dimensioni", 0xa, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_sigla_dim_1", 0xb, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_sigla_dim_2", 0xc, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_sigla_dim_3", 0xd, MemberKind::PropGet, 1, kResult_BSTR},
    {"n_dim_1", 0xe, MemberKind::PropGet, 1, kResult_R8},
    {"n_dim_1", 0xe, MemberKind::PropPut, 1, kValue_R8},
    {"n_dim_2", 0xf, MemberKind::PropGet, 1, kResult_R8},
    {"n_dim_2", 0xf, MemberKind::PropPut, 1, kValue_R8},
    {"n_dim_3", 0x11, MemberKind::PropGet, 1, kResult_R8},
    {"n_dim_3", 0x11, MemberKind::PropPut, 1, kValue_R8},
    {"c_listino", 0x12, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_listino", 0x12, MemberKind::PropPut, 1, kValue_BSTR},
    {"dt_listino", 0x13, MemberKind::PropGet, 1, kResult_DATE},
    {"dt_listino", 0x13, MemberKind::PropPut, 1, kValue_DATE},
    {"fg_operazione", 0x14, MemberKind::PropGet, 1, kResult_I4},
    {"fg_operazione", 0x14, MemberKind::PropPut, 1, kValue_I4},
    {"c_famiglia", 0x15, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_famiglia", 0x15, MemberKind::PropPut, 1, kValue_BSTR},
    {"c_modello", 0x16, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_modello", 0x16, MemberKind::PropPut, 1, kValue_BSTR},
    {"fg_a_catalogo", 0x17, MemberKind::PropGet, 1, kResult_I4},
    {"fg_a_catalogo", 0x17, MemberKind::PropPut, 1, kValue_I4},
    {"LeggiVestizione", 0x18, MemberKind::Method, 0, nullptr},
    {"ListaCategorieVestizione", 0x19, MemberKind::PropGet, 1, kResult_ivklistacategoria},
    {"n_qta", 0x1b, MemberKind::PropGet, 1, kResult_R8},
    {"n_qta", 0x1b, MemberKind::PropPut, 1, kValue_R8},
    {"EsplosioneScalare", 0x1c, MemberKind::Method, 0, nullptr},
    {"ListaElementiFigli", 0x10, MemberKind::PropGet, 1, kResult_ivklistaelemento},
    {"ListaVarianteScheda", 0x1a, MemberKind::PropGet, 1, kResult_ivklistavariantescheda},
    {"AddVarianteScheda", 0x1d, MemberKind::Method, 3, k_ivkelemento_AddVarianteScheda},
    {"EsplosioneScalarePerPrezzi", 0x1e, MemberKind::Method, 0, nullptr},
    {"AddElementoFiglio", 0x1f, MemberKind::Method, 1, kResult_ivkelemento},
    {"fg_calcolo_prezzo_vendita", 0x20, MemberKind::PropGet, 1, kResult_I4},
    {"prezzo", 0x21, MemberKind::PropGet, 1, kResult_ivkprezzi},
    {"CalcolaPrezziComposizione", 0x22, MemberKind::Method, 0, nullptr},
    {"n_prezzo_listino_composizione", 0x23, MemberKind::PropGet, 1, kResult_R8},
    {"n_sovrapprezzo_listino_composizione", 0x24, MemberKind::PropGet, 1, kResult_R8},
    {"CalcolaPrezzo", 0x25, MemberKind::Method, 0, nullptr},
    {"c_scheda", 0x27, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_tipo_delta_punti", 0xc9, MemberKind::PropGet, 1, kResult_I4},
    {"fg_tipo_delta_punti", 0xc9, MemberKind::PropPut, 1, kValue_I4},
    {"n_id", 0xca, MemberKind::PropGet, 1, kResult_I4},
    {"n_sovrapprezzo_fuori_misura_composizione", 0xcb, MemberKind::PropGet, 1, kResult_R8},
    {"AddElementoFigliodaId", 0xcc, MemberKind::Method, 2, k_ivkelemento_AddElementoFigliodaId},
    {"AddGruppoVestizioneExtra", 0xcf, MemberKind::Method, 1, k_ivkelemento_AddGruppoVestizioneExtra},
    {"fg_griglia_neutra", 0xd0, MemberKind::PropGet, 1, kResult_I4},
    {"n_id_contenitore", 0xcd, MemberKind::PropGet, 1, kResult_I4},
    {"n_id_contenitore", 0xcd, MemberKind::PropPut, 1, kValue_I4},
    {"fg_sconsigliati", 0xce, MemberKind::PropGet, 1, kResult_I4},
    {"fg_sconsigliati", 0xce, MemberKind::PropPut, 1, kValue_I4},
    {"fg_non_producibili", 0xd1, MemberKind::PropGet, 1, kResult_I4},
    {"fg_non_producibili", 0xd1, MemberKind::PropPut, 1, kValue_I4},
    {"fg_fuori_produzione", 0xd2, MemberKind::PropGet, 1, kResult_I4},
    {"fg_fuori_produzione", 0xd2, MemberKind::PropPut, 1, kValue_I4},
    {"AddContenitoreExtra", 0xd3, MemberKind::Method, 1, k_ivkelemento_AddContenitoreExtra},
    {"fg_famiglie_modelli_da", 0xd4, MemberKind::PropGet, 1, kResult_I4},
    {"fg_famiglie_modelli_da", 0xd4, MemberKind::PropPut, 1, kValue_I4},
    {"EsplosioneScalarePerMTS", 0xd5, MemberKind::Method, 2, k_ivkelemento_EsplosioneScalarePerMTS},
    {"c_codice_magazzino", 0xd6, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_estesa_magazzino", 0xd7, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_aggiuntiva_magazzino", 0xd8, MemberKind::PropGet, 1, kResult_BSTR},
    {"n_id_gestionali", 0xd9, MemberKind::PropGet, 1, kResult_I4},
    {"n_id_amministrativi", 0xda, MemberKind::PropGet, 1, kResult_I4},
    {"n_id_spedizione", 0xdb, MemberKind::PropGet, 1, kResult_I4},
    {"c_radice", 0xdc, MemberKind::PropGet, 1, kResult_BSTR},
    {"EsplosioneScalarePerGrafica", 0xdd, MemberKind::Method, 0, nullptr},
    {"c_um_tecnica", 0xde, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_scheda_secondaria", 0xdf, MemberKind::PropGet, 1, kResult_BSTR},
    {"script_bdm", 0xe0, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_elemento_bdm", 0xe1, MemberKind::PropGet, 1, kResult_BSTR},
    {"DelElementoFiglioDaId", 0xe2, MemberKind::Method, 1, k_ivkelemento_DelElementoFiglioDaId},
    {"DeleteFigli", 0xe3, MemberKind::Method, 0, nullptr},
    {"ArticoloAlias", 0xe4, MemberKind::PropGet, 1, kResult_ivkarticoloalias},
    {"CalcolaArticoloAlias", 0xe5, MemberKind::Method, 0, nullptr},
    {"ListaContenitoriPotenziali", 0xe6, MemberKind::PropGet, 1, kResult_ivklistaelemento},
    {"id_nodo_distinta", 0xe7, MemberKind::PropGet, 1, kResult_BSTR},
    {"SetVariabile", 0xe8, MemberKind::Method, 2, k_ivkelemento_SetVariabile},
    {"ListaVariabili", 0xe9, MemberKind::PropGet, 1, kResult_ivklistavariabili},
    {"fg_riga_ordine_in_esploso", 0xea, MemberKind::PropGet, 1, kResult_I4},
    {"fg_coord_spaziale_1", 0xeb, MemberKind::PropGet, 1, kResult_I4},
    {"fg_coord_spaziale_1", 0xeb, MemberKind::PropPut, 1, kValue_I4},
    {"fg_coord_spaziale_2", 0xec, MemberKind::PropGet, 1, kResult_I4},
    {"fg_coord_spaziale_2", 0xec, MemberKind::PropPut, 1, kValue_I4},
    {"fg_coord_spaziale_3", 0xed, MemberKind::PropGet, 1, kResult_I4},
    {"fg_coord_spaziale_3", 0xed, MemberKind::PropPut, 1, kValue_I4},
    {"n_dim_x", 0xee, MemberKind::PropGet, 1, kResult_R8},
    {"n_dim_x", 0xee, MemberKind::PropPut, 1, kValue_R8},
    {"n_dim_y", 0xef, MemberKind::PropGet, 1, kResult_R8},
    {"n_dim_y", 0xef, MemberKind::PropPut, 1, kValue_R8},
    {"n_dim_z", 0xf0, MemberKind::PropGet, 1, kResult_R8},
    {"n_dim_z", 0xf0, MemberKind::PropPut, 1, kValue_R8},
    {"CompletaEsplosioneScalare", 0xf1, MemberKind::Method, 0, nullptr},
    {"CompletaEsplosioneScalarePerPrezzi", 0xf2, MemberKind::Method, 0, nullptr},
    {"CompletaEsplosioneScalarePerGrafica", 0xf3, MemberKind::Method, 0, nullptr},
    {"fg_tipo_elemento", 0xf4, MemberKind::PropGet, 1, kResult_I4},
    {"fg_tipo_elemento", 0xf4, MemberKind::PropPut, 1, kValue_I4},
    {"CompletaEsplosioneScalareGlobale", 0xf5, MemberKind::Method, 0, nullptr},
    {"c_alias_distinta", 0xf6, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_alias_ciclo", 0xf7, MemberKind::PropGet, 1, kResult_BSTR},
    {"SalvaEsploso", 0xf8, MemberKind::Method, 0, nullptr},
    {"n_sequenza_esploso", 0xf9, MemberKind::PropGet, 1, kResult_I4},
    {"ListaDatiPersonalizzati", 0xfa, MemberKind::PropGet, 1, kResult_ivklistadatopersonalizzato},
    {"LeggiCategorie", 0xfb, MemberKind::Method, 0, nullptr},
    {"SalvaDisegno", 0xfc, MemberKind::Method, 2, k_ivkelemento_SalvaDisegno},
    {"fg_dt_esplosione", 0xfd, MemberKind::PropGet, 1, kResult_I4},
    {"fg_dt_esplosione", 0xfd, MemberKind::PropPut, 1, kValue_I4},
    {"fg_stato", 0xfe, MemberKind::PropGet, 1, kResult_I4},
    {"fg_stato", 0xfe, MemberKind::PropPut, 1, kValue_I4},
    {"dt_regole_vestizione", 0xff, MemberKind::PropGet, 1, kResult_DATE},
    {"dt_regole_vestizione", 0xff, MemberKind::PropPut, 1, kValue_DATE},
    {"c_marchio", 0x100, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_marchio", 0x100, MemberKind::PropPut, 1, kValue_BSTR},
    {"c_cliente", 0x101, MemberKind::PropGet, 1, kResult_I4},
    {"c_cliente", 0x101, MemberKind::PropPut, 1, kValue_I4},
    {"c_magazzino_esplosione", 0x102, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_magazzino_esplosione", 0x102, MemberKind::PropPut, 1, kValue_BSTR},
    {"Reset", 0x103, MemberKind::Method, 0, nullptr},
};

// ivkfamigliamodello
constexpr MemberDesc k_ivkfamigliamodello[] = {
    {"c_famiglia", 0x1, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_famiglia", 0x2, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_modello", 0x3, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_modello", 0x4, MemberKind::PropGet, 1, kResult_BSTR},
};

// ivklistafamigliamodello
constexpr ParamDesc k_ivklistafamigliamodello_GetFamigliaModello[] = {
    {"Pn_idx", VT_I4, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkfamigliamodello"},
};
// Count and item access, numbered like the other lists that start at 0x1. The items are read-only
// pairs of codes and descriptions for family and model.
constexpr MemberDesc k_ivklistafamigliamodello[] = {
    {"Count", 0x1, MemberKind::PropGet, 1, kResult_I4},
    {"GetFamigliaModello", 0x2, MemberKind::Method, 2, k_ivklistafamigliamodello_GetFamigliaModello},
};

// ivkvalore
constexpr MemberDesc k_ivkvalore[] = {
    {"c_valore", 0x1, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valore_non_significativo", 0x2, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_valore", 0x3, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_significativo", 0x4, MemberKind::PropGet, 1, kResult_I4},
    {"n_R", 0x5, MemberKind::PropGet, 1, kResult_I4},
    {"n_G", 0x6, MemberKind::PropGet, 1, kResult_I4},
    {"n_B", 0x7, MemberKind::PropGet, 1, kResult_I4},
    {"texture", 0x8, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_a_catalogo", 0x9, MemberKind::PropGet, 1, kResult_I4},
    {"ValoreNonSignificativo", 0xa, MemberKind::PropGet, 1, kResult_ivkvalore},
    {"fg_stato_variante", 0xc9, MemberKind::PropGet, 1, kResult_I4},
    {"n_valore", 0xca, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_abbr_valore", 0xcb, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_categoria_fp", 0xcc, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_gruppo_categoria_fp", 0xcd, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valore_fp", 0xce, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valore_alt", 0xcf, MemberKind::PropGet, 1, kResult_BSTR},
    {"dt_validita_da_sv", 0xd0, MemberKind::PropGet, 1, kResult_DATE},
};

// ivklistavalore
constexpr ParamDesc k_ivklistavalore_GetValore[] = {
    {"Pn_idx", VT_I4, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkvalore"},
};
// The list behind the value properties of ivkcategoria and the two value lookups of ivkkelo. Its
// item method GetValore returns an object, while GetValoreDaNValore of ivkcategoria returns a
// BSTR.
constexpr MemberDesc k_ivklistavalore[] = {
    {"Count", 0x1, MemberKind::PropGet, 1, kResult_I4},
    {"GetValore", 0x2, MemberKind::Method, 2, k_ivklistavalore_GetValore},
};

// ivkcategoria
constexpr ParamDesc k_ivkcategoria_AggiungiValoreMultiplo[] = {
    {"Pc_valore", VT_BSTR, kIn, nullptr},
};
// Same argument as AggiungiValoreMultiplo: a value is taken out by its code and not by its
// position in ListaValoriMultipliScelti. Neither method returns anything, so a client reads that
// list again to see the effect.
constexpr ParamDesc k_ivkcategoria_RimuoviValoreMultiplo[] = {
    {"Pc_valore", VT_BSTR, kIn, nullptr},
};
// Both sides are strings: Pn_valore goes in as a BSTR and the result is a BSTR, in line with
// c_valore and n_valore on ivkvalore. The result is a code and not an ivkvalore object.
constexpr ParamDesc k_ivkcategoria_GetValoreDaNValore[] = {
    {"Pn_valore", VT_BSTR, kIn, nullptr},
    {"Value", VT_BSTR, kRetval, nullptr},
};
// The result is a VARIANT_BOOL and not an I4 as for the fg_ properties of this interface. True is
// -1, so test it against zero and not for equality with 1.
constexpr ParamDesc k_ivkcategoria_ValorePresente[] = {
    {"Pc_valore", VT_BSTR, kIn, nullptr},
    {"Value", VT_BOOL, kRetval, nullptr},
};
// Of the 29 members just c_valore_impostato can be written, which brings the entries to 30; its
// get and put lie side by side in slots 12 and 13 and share DISPID 0x6. Multiple values go another
// way, through AggiungiValoreMultiplo and RimuoviValoreMultiplo. The limits n_valore_minimo and
// n_valore_massimo are strings, so a comparison as text would put "10" before "9".
constexpr MemberDesc k_ivkcategoria[] = {
    {"c_categoria", 0x1, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_categoria", 0x2, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_gruppo_categoria", 0x3, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_accetta_categorie_doppie", 0x4, MemberKind::PropGet, 1, kResult_I4},
    {"fg_categoria_non_obbligatoria", 0x5, MemberKind::PropGet, 1, kResult_I4},
    {"c_valore_impostato", 0x6, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valore_impostato", 0x6, MemberKind::PropPut, 1, kValue_BSTR},
    {"AggiungiValoreMultiplo", 0x7, MemberKind::Method, 1, k_ivkcategoria_AggiungiValoreMultiplo},
    {"RimuoviValoreMultiplo", 0x8, MemberKind::Method, 1, k_ivkcategoria_RimuoviValoreMultiplo},
    {"ListaValoriMultipliScelti", 0x9, MemberKind::PropGet, 1, kResult_ivklistavalore},
    {"ListaCategorieDaCuiDipendo", 0xa, MemberKind::PropGet, 1, kResult_ivklistacategoria},
    {"ListaValori", 0xb, MemberKind::PropGet, 1, kResult_ivklistavalore},
    {"fg_tipo_gruppo", 0xc, MemberKind::PropGet, 1, kResult_I4},
    {"sg_dim_riduzione", 0xd, MemberKind::PropGet, 1, kResult_BSTR},
    {"sg_dim_riduzione1", 0xe, MemberKind::PropGet, 1, kResult_BSTR},
    {"sg_dim_riduzione2", 0xf, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_coordinata", 0x10, MemberKind::PropGet, 1, kResult_I4},
    {"fg_coordinata1", 0x11, MemberKind::PropGet, 1, kResult_I4},
    {"fg_coordinata2", 0x12, MemberKind::PropGet, 1, kResult_I4},
    {"GetValoreDaNValore", 0xc9, MemberKind::Method, 2, k_ivkcategoria_GetValoreDaNValore},
    {"fg_opzione_standard_valore_impostato", 0xca, MemberKind::PropGet, 1, kResult_I4},
    {"fg_tipo_ricerca", 0xcb, MemberKind::PropGet, 1, kResult_I4},
    {"fg_ordina_valori_per_stato_variante", 0xcc, MemberKind::PropGet, 1, kResult_I4},
    {"fg_raggruppa_valori_per_non_significativo", 0xcd, MemberKind::PropGet, 1, kResult_I4},
    {"ValorePresente", 0xce, MemberKind::Method, 2, k_ivkcategoria_ValorePresente},
    {"fg_almeno_un_valore", 0xcf, MemberKind::PropGet, 1, kResult_I4},
    {"formato_valore", 0xd0, MemberKind::PropGet, 1, kResult_BSTR},
    {"n_valore_minimo", 0xd1, MemberKind::PropGet, 1, kResult_BSTR},
    {"n_valore_massimo", 0xd2, MemberKind::PropGet, 1, kResult_BSTR},
    {"file_disegno", 0xd3, MemberKind::PropGet, 1, kResult_BSTR},
};

// ivklistacategoria
constexpr ParamDesc k_ivklistacategoria_GetCategoria[] = {
    {"Pn_idx", VT_I4, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkcategoria"},
};
// Returns ivkcategoria objects, which in turn have a property that returns this list. A client
// that follows ListaCategorieDaCuiDipendo recursively has to guard against visiting the same
// category twice, as the interface promises no end to the chain.
constexpr MemberDesc k_ivklistacategoria[] = {
    {"Count", 0x1, MemberKind::PropGet, 1, kResult_I4},
    {"GetCategoria", 0x2, MemberKind::Method, 2, k_ivklistacategoria_GetCategoria},
};

// ivklistaelemento
constexpr ParamDesc k_ivklistaelemento_GetElemento[] = {
    {"Pn_idx", VT_I4, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkelemento"},
};
// GetElemento here takes a position, bounded by Count. The DISPID 0x2 belongs to this interface
// alone; the method of the same name on ivkkelo is 0xca.
constexpr MemberDesc k_ivklistaelemento[] = {
    {"Count", 0x1, MemberKind::PropGet, 1, kResult_I4},
    {"GetElemento", 0x2, MemberKind::Method, 2, k_ivklistaelemento_GetElemento},
};

// ivkvariantescheda
constexpr MemberDesc k_ivkvariantescheda[] = {
    {"c_categoria", 0x1, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_gruppo_categoria", 0x2, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valore", 0x3, MemberKind::PropGet, 1, kResult_BSTR},
};

// ivklistavariantescheda
constexpr ParamDesc k_ivklistavariantescheda_GetVarianteScheda[] = {
    {"Pn_idx", VT_I4, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkvariantescheda"},
};
// Items are read-only: a new entry for an element's list goes in through AddVarianteScheda on
// ivkelemento, because the list itself has no method to add or remove.
constexpr MemberDesc k_ivklistavariantescheda[] = {
    {"Count", 0x1, MemberKind::PropGet, 1, kResult_I4},
    {"GetVarianteScheda", 0x2, MemberKind::Method, 2, k_ivklistavariantescheda_GetVarianteScheda},
};

// ivkarticololistino
constexpr MemberDesc k_ivkarticololistino[] = {
    {"c_articolo", 0x1, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_estesa", 0x2, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_aggiuntiva", 0x3, MemberKind::PropGet, 1, kResult_BSTR},
    {"ListaModelli", 0x4, MemberKind::PropGet, 1, kResult_ivklistaarticololistinomodello},
};

// ivklistaarticololistino
constexpr ParamDesc k_ivklistaarticololistino_GetArticoloListino[] = {
    {"Pn_idx", VT_I4, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkarticololistino"},
};
// Its item method has the same name as GetArticoloListino of ivklistino and the same result
// interface, but takes an integer position where the other takes an article code. A late-bound
// call with the wrong kind of argument may therefore be converted instead of refused.
constexpr MemberDesc k_ivklistaarticololistino[] = {
    {"Count", 0x1, MemberKind::PropGet, 1, kResult_I4},
    {"GetArticoloListino", 0x2, MemberKind::Method, 2, k_ivklistaarticololistino_GetArticoloListino},
};

// ivkarticololistinomodello
constexpr ParamDesc k_ivkarticololistinomodello_GetArticoloAttivoAllaData[] = {
    {"PAllaData", VT_DATE, kIn, nullptr},
    {"Value", VT_BOOL, kRetval, nullptr},
};
// GetArticoloAttivoAllaData takes a DATE and answers with a BOOL, so the question of validity can
// be put for any day without writing a property. The dates dt_in_linea and dt_fuori_linea beside
// it are plain values. fg_in_catalogo has DISPID 0xc9 but directly follows messaggio, in slot 7 +
// 8 = 15: a jump in the numbers leaves no hole in the vtable.
constexpr MemberDesc k_ivkarticololistinomodello[] = {
    {"c_famiglia", 0x1, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_modello", 0x2, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_fuori_linea_commerciale", 0x3, MemberKind::PropGet, 1, kResult_I4},
    {"dt_in_linea", 0x4, MemberKind::PropGet, 1, kResult_DATE},
    {"dt_fuori_linea", 0x5, MemberKind::PropGet, 1, kResult_DATE},
    {"fg_annullato", 0x6, MemberKind::PropGet, 1, kResult_I4},
    {"GetArticoloAttivoAllaData", 0x7, MemberKind::Method, 2,
     k_ivkarticololistinomodello_GetArticoloAttivoAllaData},
    {"messaggio", 0x8, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_in_catalogo", 0xc9, MemberKind::PropGet, 1, kResult_I4},
};

// ivklistaarticololistinomodello
constexpr ParamDesc k_ivklistaarticololistinomodello_GetArticoloListinoModello[] = {
    {"Pn_idx", VT_I4, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkarticololistinomodello"},
};
// The last step of the path from ivklistino: ListaArticoliListino, then GetArticoloListino, then
// ListaModelli, then this item method. The parameter list stands on a line of its own because of
// the long names and is still the fifth field of the same entry.
constexpr MemberDesc k_ivklistaarticololistinomodello[] = {
    {"Count", 0x1, MemberKind::PropGet, 1, kResult_I4},
    {"GetArticoloListinoModello", 0x2, MemberKind::Method, 2,
     k_ivklistaarticololistinomodello_GetArticoloListinoModello},
};

// ivklistino
constexpr ParamDesc k_ivklistino_GetArticoloListino[] = {
    {"Pc_articolo", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkarticololistino"},
};
// Adds by code and returns nothing. The table shows AddLineaVendita ahead of LoadDati, but vtable
// order says nothing about the order in which a client has to call them.
constexpr ParamDesc k_ivklistino_AddLineaVendita[] = {
    {"Pc_linea_vendita", VT_BSTR, kIn, nullptr},
};
// The DISPIDs start with 0x2, 0x3 and 0x1, while the slots are 7, 8 and 9. A client bound at
// compile time reaches GetArticoloListino at slot 9, and one that goes through Invoke asks for
// 0x1; both have to end in the same method. c_listino is read-only, its value being the argument
// of NuovoListino on ivkkelo.
constexpr MemberDesc k_ivklistino[] = {
    {"c_listino", 0x2, MemberKind::PropGet, 1, kResult_BSTR},
    {"ListaArticoliListino", 0x3, MemberKind::PropGet, 1, kResult_ivklistaarticololistino},
    {"GetArticoloListino", 0x1, MemberKind::Method, 2, k_ivklistino_GetArticoloListino},
    {"AddLineaVendita", 0xc9, MemberKind::Method, 1, k_ivklistino_AddLineaVendita},
    {"LoadDati", 0xca, MemberKind::Method, 0, nullptr},
};

// ivkgestionestampa
constexpr ParamDesc k_ivkgestionestampa_CategoriaDaStampare[] = {
    {"Pc_categoria", VT_BSTR, kIn, nullptr},
    {"Value", VT_BOOL, kRetval, nullptr},
};
// The answer is an object and not a flag as in CategoriaDaStampare, whose result is a BOOL.
// Whether to print is then read from fg_da_stampare on the returned ivkvariantedastampare, next to
// the text style members.
constexpr ParamDesc k_ivkgestionestampa_VarianteDaStampare[] = {
    {"Pc_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkvariantedastampare"},
};
// The one member here that takes family and model as arguments. The other variant methods have no
// such parameters, while the interface has c_famiglia and c_modello as properties that can be set.
constexpr ParamDesc k_ivkgestionestampa_AddVarianteAllestimento[] = {
    {"Pc_famiglia", VT_BSTR, kIn, nullptr},  {"Pc_modello", VT_BSTR, kIn, nullptr},
    {"Pc_categoria", VT_BSTR, kIn, nullptr}, {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
};
// Puts two flags ahead of the three strings of VarianteDaStampare, so the longer form is not an
// extension at the end: a call cannot be moved from one to the other by appending arguments.
// Pfg_modificata_manualmente is a BOOL in this form.
constexpr ParamDesc k_ivkgestionestampa_VarianteDaStampareEstesa[] = {
    {"Pfg_modificata_manualmente", VT_BOOL, kIn, nullptr},
    {"Pfg_sovrapprezzo", VT_BOOL, kIn, nullptr},
    {"Pc_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkvariantedastampare"},
};
// Differs from VarianteDaStampareEstesa in one type: Pfg_modificata_manualmente is VT_I4 here and
// VT_BOOL there. The difference matters when a caller passes a boolean, since true becomes -1 and
// not 1 when Automation converts it to an integer. Names, order and count of the parameters are
// the same, so copying an entry between the two lists is an easy slip.
constexpr ParamDesc k_ivkgestionestampa_VarianteDaStampareEstesaNuova[] = {
    {"Pfg_modificata_manualmente", VT_I4, kIn, nullptr},
    {"Pfg_sovrapprezzo", VT_BOOL, kIn, nullptr},
    {"Pc_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkvariantedastampare"},
};
// Same strings as VarianteDaStampare, but without a result. ResetVarianteDaStampareTopLevel is the
// matching member without arguments; ResetAllestimento is a different one.
constexpr ParamDesc k_ivkgestionestampa_AddVarianteDaStampareTopLevel[] = {
    {"Pc_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
};
// Inserts Pfg_vostro_disegno_top_level and Pn_livello between the flags and the strings, which
// makes seven inputs and a count of 8. An Invoke call stores the arguments last to first, so
// Pc_valore is at rgvarg[0] and Pfg_modificata_manualmente at rgvarg[6]. The integer flag of
// VarianteDaStampareEstesaNuova is kept.
constexpr ParamDesc k_ivkgestionestampa_VarianteDaStampareEstesaNuova_1[] = {
    {"Pfg_modificata_manualmente", VT_I4, kIn, nullptr},
    {"Pfg_sovrapprezzo", VT_BOOL, kIn, nullptr},
    {"Pfg_vostro_disegno_top_level", VT_BOOL, kIn, nullptr},
    {"Pn_livello", VT_I4, kIn, nullptr},
    {"Pc_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_gruppo_categoria", VT_BSTR, kIn, nullptr},
    {"Pc_valore", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkvariantedastampare"},
};
// Asks about the article as a whole, so no category or value appears and the answer is a BOOL
// instead of an ivkvariantedastampare. The article itself is not an argument; the interface has
// c_articolo and c_articolo_alias as properties that can be set.
constexpr ParamDesc k_ivkgestionestampa_ArticoloDaStampareEstesaNuova_1[] = {
    {"Pfg_stato", VT_I4, kIn, nullptr},
    {"Pfg_con_varianti_da_stampare", VT_BOOL, kIn, nullptr},
    {"Pfg_vostro_disegno_top_level", VT_BOOL, kIn, nullptr},
    {"Pn_livello", VT_I4, kIn, nullptr},
    {"Value", VT_BOOL, kRetval, nullptr},
};
// DISPIDs begin at 0xc9 and fill the range up to 0xda without a gap: 18 numbers, and 8 puts beside
// their gets make 26 entries. AddVarianteAllestimento (0xd4) stands before
// VarianteDaStampareEstesa (0xd3), so their slots 25 and 26 run against the numbers. The four
// VarianteDaStampare forms exist side by side, each with its own DISPID, and removing an older one
// would shift the slots of those after it.
constexpr MemberDesc k_ivkgestionestampa[] = {
    {"c_articolo", 0xc9, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_articolo", 0xc9, MemberKind::PropPut, 1, kValue_BSTR},
    {"c_articolo_alias", 0xca, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_articolo_alias", 0xca, MemberKind::PropPut, 1, kValue_BSTR},
    {"c_famiglia", 0xcb, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_famiglia", 0xcb, MemberKind::PropPut, 1, kValue_BSTR},
    {"c_modello", 0xcc, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_modello", 0xcc, MemberKind::PropPut, 1, kValue_BSTR},
    {"c_documento", 0xcd, MemberKind::PropGet, 1, kResult_I4},
    {"c_documento", 0xcd, MemberKind::PropPut, 1, kValue_I4},
    {"nome_report", 0xce, MemberKind::PropGet, 1, kResult_BSTR},
    {"nome_report", 0xce, MemberKind::PropPut, 1, kValue_BSTR},
    {"fg_gestione", 0xcf, MemberKind::PropGet, 1, kResult_I4},
    {"fg_gestione", 0xcf, MemberKind::PropPut, 1, kValue_I4},
    {"CategoriaDaStampare", 0xd0, MemberKind::Method, 2, k_ivkgestionestampa_CategoriaDaStampare},
    {"VarianteDaStampare", 0xd1, MemberKind::Method, 4, k_ivkgestionestampa_VarianteDaStampare},
    {"fg_allestimento", 0xd2, MemberKind::PropGet, 1, kResult_BOOL},
    {"fg_allestimento", 0xd2, MemberKind::PropPut, 1, kValue_BOOL},
    {"AddVarianteAllestimento", 0xd4, MemberKind::Method, 5, k_ivkgestionestampa_AddVarianteAllestimento},
    {"VarianteDaStampareEstesa", 0xd3, MemberKind::Method, 6, k_ivkgestionestampa_VarianteDaStampareEstesa},
    {"ResetAllestimento", 0xd5, MemberKind::Method, 0, nullptr},
    {"VarianteDaStampareEstesaNuova", 0xd6, MemberKind::Method, 6,
     k_ivkgestionestampa_VarianteDaStampareEstesaNuova},
    {"AddVarianteDaStampareTopLevel", 0xd7, MemberKind::Method, 3,
     k_ivkgestionestampa_AddVarianteDaStampareTopLevel},
    {"VarianteDaStampareEstesaNuova_1", 0xd8, MemberKind::Method, 8,
     k_ivkgestionestampa_VarianteDaStampareEstesaNuova_1},
    {"ArticoloDaStampareEstesaNuova_1", 0xd9, MemberKind::Method, 5,
     k_ivkgestionestampa_ArticoloDaStampareEstesaNuova_1},
    {"ResetVarianteDaStampareTopLevel", 0xda, MemberKind::Method, 0, nullptr},
};

// ivkvariantedastampare
constexpr MemberDesc k_ivkvariantedastampare[] = {
    {"fg_da_stampare", 0xc9, MemberKind::PropGet, 1, kResult_BOOL},
    {"fg_grassetto", 0xca, MemberKind::PropGet, 1, kResult_BOOL},
    {"fg_corsivo", 0xcb, MemberKind::PropGet, 1, kResult_BOOL},
    {"fg_riquadro", 0xcc, MemberKind::PropGet, 1, kResult_BOOL},
    {"n_punti_testo", 0xcd, MemberKind::PropGet, 1, kResult_I4},
    {"fg_oggetto_grafico", 0xce, MemberKind::PropGet, 1, kResult_BOOL},
    {"colore_sfondo_r", 0xcf, MemberKind::PropGet, 1, kResult_I4},
    {"colore_sfondo_g", 0xd0, MemberKind::PropGet, 1, kResult_I4},
    {"colore_sfondo_b", 0xd1, MemberKind::PropGet, 1, kResult_I4},
    {"colore_testo_r", 0xd2, MemberKind::PropGet, 1, kResult_I4},
    {"colore_testo_g", 0xd3, MemberKind::PropGet, 1, kResult_I4},
    {"colore_testo_b", 0xd4, MemberKind::PropGet, 1, kResult_I4},
    {"fg_sottolineato", 0xd5, MemberKind::PropGet, 1, kResult_BOOL},
    {"fg_ombreggiatura", 0xd6, MemberKind::PropGet, 1, kResult_BOOL},
    {"fg_testo_valore", 0xd7, MemberKind::PropGet, 1, kResult_I4},
};

// ivkgruppocategoria
constexpr MemberDesc k_ivkgruppocategoria[] = {
    {"c_gruppo_categoria", 0xc9, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_gruppo_categoria", 0xca, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_tipo_ricerca", 0xcb, MemberKind::PropGet, 1, kResult_I4},
    {"fg_non_significativo_visibile", 0xcc, MemberKind::PropGet, 1, kResult_I4},
    {"fg_fornitore_acquisto_visibile", 0xcd, MemberKind::PropGet, 1, kResult_I4},
    {"fg_articolo_produttore_visibile", 0xce, MemberKind::PropGet, 1, kResult_I4},
    {"fg_tab_valori_1_visibile", 0xcf, MemberKind::PropGet, 1, kResult_I4},
    {"fg_tab_valori_2_visibile", 0xd0, MemberKind::PropGet, 1, kResult_I4},
    {"fg_tab_valori_3_visibile", 0xd1, MemberKind::PropGet, 1, kResult_I4},
    {"fg_tab_valori_4_visibile", 0xd2, MemberKind::PropGet, 1, kResult_I4},
    {"fg_tab_valori_5_visibile", 0xd3, MemberKind::PropGet, 1, kResult_I4},
    {"fg_tab_valori_6_visibile", 0xd4, MemberKind::PropGet, 1, kResult_I4},
    {"fg_tab_valori_7_visibile", 0xd5, MemberKind::PropGet, 1, kResult_I4},
    {"fg_tab_valori_8_visibile", 0xd6, MemberKind::PropGet, 1, kResult_I4},
    {"ds_tab_valori_1", 0xd7, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_tab_valori_2", 0xd8, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_tab_valori_3", 0xd9, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_tab_valori_4", 0xda, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_tab_valori_5", 0xdb, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_tab_valori_6", 0xdc, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_tab_valori_7", 0xdd, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_tab_valori_8", 0xde, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_colore_visibile", 0xdf, MemberKind::PropGet, 1, kResult_I4},
    {"fg_immagine_visibile", 0xe0, MemberKind::PropGet, 1, kResult_I4},
    {"fg_tab_valori_9_visibile", 0xe1, MemberKind::PropGet, 1, kResult_I4},
    {"ds_tab_valori_9", 0xe2, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_valore_visibile", 0xe3, MemberKind::PropGet, 1, kResult_I4},
    {"fg_articolo_commerciale_visibile", 0xe4, MemberKind::PropGet, 1, kResult_I4},
};

// ivkallestimentotestata
constexpr ParamDesc k_ivkallestimentotestata_SetGriglia[] = {
    {"Pc_griglia_varianti", VT_BSTR, kIn, nullptr},
};
// Same names and types as SetVariabile of ivkelemento, but the DISPID is 0xd5 here and 0xe8 there.
// The value is a string in both.
constexpr ParamDesc k_ivkallestimentotestata_SetVariabile[] = {
    {"Pc_variabile", VT_BSTR, kIn, nullptr},
    {"Pn_valore", VT_BSTR, kIn, nullptr},
};
// Many members repeat names of ivkelemento with other numbers: c_listino is 0xc9 here and 0x12
// there. The interfaces are not related by inheritance, so a client cannot use one in place of the
// other except by name. c_griglia_varianti has a get and no put; SetGriglia takes the value under
// a separate name. Nine writable properties bring the 15 DISPIDs to 24 entries.
constexpr MemberDesc k_ivkallestimentotestata[] = {
    {"c_listino", 0xc9, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_listino", 0xc9, MemberKind::PropPut, 1, kValue_BSTR},
    {"dt_listino", 0xca, MemberKind::PropGet, 1, kResult_DATE},
    {"dt_listino", 0xca, MemberKind::PropPut, 1, kValue_DATE},
    {"c_famiglia", 0xcb, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_famiglia", 0xcb, MemberKind::PropPut, 1, kValue_BSTR},
    {"c_modello", 0xcc, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_modello", 0xcc, MemberKind::PropPut, 1, kValue_BSTR},
    {"SetGriglia", 0xcd, MemberKind::Method, 1, k_ivkallestimentotestata_SetGriglia},
    {"LeggiVestizione", 0xce, MemberKind::Method, 0, nullptr},
    {"ListaCategorieVestizione", 0xcf, MemberKind::PropGet, 1, kResult_ivklistacategoria},
    {"fg_a_catalogo", 0xd0, MemberKind::PropGet, 1, kResult_I4},
    {"fg_a_catalogo", 0xd0, MemberKind::PropPut, 1, kValue_I4},
    {"fg_sconsigliati", 0xd1, MemberKind::PropGet, 1, kResult_I4},
    {"fg_sconsigliati", 0xd1, MemberKind::PropPut, 1, kValue_I4},
    {"fg_non_producibili", 0xd2, MemberKind::PropGet, 1, kResult_I4},
    {"fg_non_producibili", 0xd2, MemberKind::PropPut, 1, kValue_I4},
    {"fg_fuori_produzione", 0xd3, MemberKind::PropGet, 1, kResult_I4},
    {"fg_fuori_produzione", 0xd3, MemberKind::PropPut, 1, kValue_I4},
    {"c_griglia_varianti", 0xd4, MemberKind::PropGet, 1, kResult_BSTR},
    {"SetVariabile", 0xd5, MemberKind::Method, 2, k_ivkallestimentotestata_SetVariabile},
    {"ListaVariabili", 0xd6, MemberKind::PropGet, 1, kResult_ivklistavariabili},
    {"c_marchio", 0xd7, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_marchio", 0xd7, MemberKind::PropPut, 1, kValue_BSTR},
};

// ivkdatilavabo
constexpr MemberDesc k_ivkdatilavabo[] = {
    {"forma_scasso", 0xc9, MemberKind::PropGet, 1, kResult_BSTR},
    {"tipo", 0xca, MemberKind::PropGet, 1, kResult_BSTR},
    {"marca", 0xcb, MemberKind::PropGet, 1, kResult_BSTR},
    {"descrizione_breve", 0xcc, MemberKind::PropGet, 1, kResult_BSTR},
    {"descrizione_estesa", 0xcd, MemberKind::PropGet, 1, kResult_BSTR},
    {"x_reale", 0xce, MemberKind::PropGet, 1, kResult_R8},
    {"y_reale", 0xcf, MemberKind::PropGet, 1, kResult_R8},
    {"z_reale", 0xd0, MemberKind::PropGet, 1, kResult_R8},
    {"x_nominale", 0xd1, MemberKind::PropGet, 1, kResult_BSTR},
    {"y_nominale", 0xd2, MemberKind::PropGet, 1, kResult_BSTR},
    {"z_nominale", 0xd3, MemberKind::PropGet, 1, kResult_BSTR},
    {"codice_lavorazione", 0xd4, MemberKind::PropGet, 1, kResult_BSTR},
    {"file_disegno", 0xd5, MemberKind::PropGet, 1, kResult_BSTR},
    {"file_disegno_sat", 0xd6, MemberKind::PropGet, 1, kResult_BSTR},
    {"file_disegno_sat_stil", 0xd7, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_articolo_commerciale", 0xd8, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_articolo_commerciale_1", 0xd9, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_articolo_commerciale_2", 0xda, MemberKind::PropGet, 1, kResult_BSTR},
    {"ALTINCVAS", 0xdb, MemberKind::PropGet, 1, kResult_R8},
    {"PROFINCVA", 0xdc, MemberKind::PropGet, 1, kResult_R8},
    {"LARGHIN", 0xdd, MemberKind::PropGet, 1, kResult_R8},
    {"RIENTLATVAS", 0xde, MemberKind::PropGet, 1, kResult_R8},
    {"RIENINCVAS", 0xdf, MemberKind::PropGet, 1, kResult_R8},
    {"LARGHATT", 0xe0, MemberKind::PropGet, 1, kResult_R8},
    {"RIENTLATATT", 0xe1, MemberKind::PropGet, 1, kResult_R8},
    {"RIENTATT", 0xe2, MemberKind::PropGet, 1, kResult_R8},
    {"ALTINCATT", 0xe3, MemberKind::PropGet, 1, kResult_R8},
    {"DMFOROASP", 0xe4, MemberKind::PropGet, 1, kResult_R8},
    {"ANGOLORUB", 0xe5, MemberKind::PropGet, 1, kResult_R8},
    {"FORORUBTIPO", 0xe6, MemberKind::PropGet, 1, kResult_I4},
    {"LARGFORO", 0xe7, MemberKind::PropGet, 1, kResult_R8},
    {"PROFFORO", 0xe8, MemberKind::PropGet, 1, kResult_R8},
    {"RIENINCFORO", 0xe9, MemberKind::PropGet, 1, kResult_R8},
    {"RIENTLATFOR", 0xea, MemberKind::PropGet, 1, kResult_R8},
    {"TPFOROINC", 0xeb, MemberKind::PropGet, 1, kResult_BSTR},
    {"QUOTACENTRALE", 0xec, MemberKind::PropGet, 1, kResult_R8},
    {"VASCA", 0xed, MemberKind::PropGet, 1, kResult_R8},
    {"FileImmagineStampa", 0xee, MemberKind::PropGet, 1, kResult_BSTR},
    {"FORORUBLAT1", 0xef, MemberKind::PropGet, 1, kResult_R8},
    {"FORORUBLAT2", 0xf0, MemberKind::PropGet, 1, kResult_R8},
    {"FORORUBLAT3", 0xf1, MemberKind::PropGet, 1, kResult_R8},
    {"FORORUBRET1", 0xf2, MemberKind::PropGet, 1, kResult_R8},
    {"FORORUBRET2", 0xf3, MemberKind::PropGet, 1, kResult_R8},
    {"RIENLAVAB", 0xf4, MemberKind::PropGet, 1, kResult_R8},
    {"POSLAV", 0xf5, MemberKind::PropGet, 1, kResult_R8},
    {"POS3STAFPFS", 0xf6, MemberKind::PropGet, 1, kResult_R8},
    {"c_valore_1", 0xf7, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valore_2", 0xf8, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valore_3", 0xf9, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valore_4", 0xfa, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valore_5", 0xfb, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valore_6", 0xfc, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valore_7", 0xfd, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valore_8", 0xfe, MemberKind::PropGet, 1, kResult_BSTR},
    {"POSRUB", 0xff, MemberKind::PropGet, 1, kResult_I4},
    {"POS_X_RUBLAT", 0x100, MemberKind::PropGet, 1, kResult_R8},
    {"POS_Y_RUBLAT", 0x101, MemberKind::PropGet, 1, kResult_R8},
    {"POS_Z_RUBLAT", 0x102, MemberKind::PropGet, 1, kResult_R8},
    {"REGOLA", 0x103, MemberKind::PropGet, 1, kResult_BSTR},
    {"CHIAVE", 0x104, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_valore_9", 0x105, MemberKind::PropGet, 1, kResult_BSTR},
    {"RAGGIOINT", 0x106, MemberKind::PropGet, 1, kResult_R8},
    {"RAGGIOEST", 0x107, MemberKind::PropGet, 1, kResult_R8},
};

// ivklistadatilavabo
constexpr ParamDesc k_ivklistadatilavabo_GetDatiLavabo[] = {
    {"Pn_idx", VT_I4, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkdatilavabo"},
};
// Count is 0xc9 and the item method 0xca, while lists such as ivklistavalore use 0x1 and 0x2. Code
// that stores the DISPID of Count from one list and uses it on another calls a member that does
// not exist there.
constexpr MemberDesc k_ivklistadatilavabo[] = {
    {"Count", 0xc9, MemberKind::PropGet, 1, kResult_I4},
    {"GetDatiLavabo", 0xca, MemberKind::Method, 2, k_ivklistadatilavabo_GetDatiLavabo},
};

// ivkdatimaniglia
constexpr MemberDesc k_ivkdatimaniglia[] = {
    {"X", 0xcd, MemberKind::PropGet, 1, kResult_R8},
    {"Y", 0xce, MemberKind::PropGet, 1, kResult_R8},
    {"Z", 0xcf, MemberKind::PropGet, 1, kResult_R8},
    {"SAT1", 0xd0, MemberKind::PropGet, 1, kResult_BSTR},
    {"n_R1", 0xd1, MemberKind::PropGet, 1, kResult_I4},
    {"n_G1", 0xd2, MemberKind::PropGet, 1, kResult_I4},
    {"n_B1", 0xd3, MemberKind::PropGet, 1, kResult_I4},
    {"texture1", 0xd4, MemberKind::PropGet, 1, kResult_BSTR},
    {"materiale1", 0xd5, MemberKind::PropGet, 1, kResult_BSTR},
    {"SAT2", 0xd6, MemberKind::PropGet, 1, kResult_BSTR},
    {"n_R2", 0xd7, MemberKind::PropGet, 1, kResult_I4},
    {"n_G2", 0xd8, MemberKind::PropGet, 1, kResult_I4},
    {"n_B2", 0xd9, MemberKind::PropGet, 1, kResult_I4},
    {"texture2", 0xda, MemberKind::PropGet, 1, kResult_BSTR},
    {"materiale2", 0xdb, MemberKind::PropGet, 1, kResult_BSTR},
    {"SAT3", 0xdc, MemberKind::PropGet, 1, kResult_BSTR},
    {"n_R3", 0xdd, MemberKind::PropGet, 1, kResult_I4},
    {"n_G3", 0xde, MemberKind::PropGet, 1, kResult_I4},
    {"n_B3", 0xdf, MemberKind::PropGet, 1, kResult_I4},
    {"texture3", 0xe0, MemberKind::PropGet, 1, kResult_BSTR},
    {"materiale3", 0xe1, MemberKind::PropGet, 1, kResult_BSTR},
    {"pers", 0xe2, MemberKind::PropGet, 1, kResult_BSTR},
};

// ivkdatimanigliapos
constexpr MemberDesc k_ivkdatimanigliapos[] = {
    {"DX_Man", 0xc9, MemberKind::PropGet, 1, kResult_R8},
    {"DY_Man", 0xca, MemberKind::PropGet, 1, kResult_R8},
    {"pers", 0xcb, MemberKind::PropGet, 1, kResult_BSTR},
    {"orientamento", 0xcc, MemberKind::PropGet, 1, kResult_BSTR},
    {"posizione", 0xcd, MemberKind::PropGet, 1, kResult_BSTR},
};

// ivkdatipianocottura
constexpr MemberDesc k_ivkdatipianocottura[] = {
    {"n_larghezza", 0xc9, MemberKind::PropGet, 1, kResult_R8},
    {"n_profondita", 0xca, MemberKind::PropGet, 1, kResult_R8},
    {"n_altezza_bordo", 0xcb, MemberKind::PropGet, 1, kResult_R8},
    {"n_larghezza_foro", 0xcc, MemberKind::PropGet, 1, kResult_R8},
    {"n_profondita_foro", 0xcd, MemberKind::PropGet, 1, kResult_R8},
    {"n_raggio_foro", 0xce, MemberKind::PropGet, 1, kResult_R8},
    {"n_larghezza_invaso", 0xcf, MemberKind::PropGet, 1, kResult_R8},
    {"n_profondita_invaso", 0xd0, MemberKind::PropGet, 1, kResult_R8},
    {"n_altezza_invaso", 0xd1, MemberKind::PropGet, 1, kResult_R8},
    {"n_rientro_laterale_invaso", 0xd2, MemberKind::PropGet, 1, kResult_R8},
    {"n_y_fronte_invaso", 0xd3, MemberKind::PropGet, 1, kResult_R8},
    {"n_larghezza_scatola", 0xd4, MemberKind::PropGet, 1, kResult_R8},
    {"n_profondita_scatola", 0xd5, MemberKind::PropGet, 1, kResult_R8},
    {"n_altezza_scatola", 0xd6, MemberKind::PropGet, 1, kResult_R8},
    {"n_rientro_laterale_scatola", 0xd7, MemberKind::PropGet, 1, kResult_R8},
    {"n_y_fronte_scatola", 0xd8, MemberKind::PropGet, 1, kResult_R8},
    {"fg_ganci_laterali", 0xd9, MemberKind::PropGet, 1, kResult_I4},
    {"fg_ganci_frontali", 0xda, MemberKind::PropGet, 1, kResult_I4},
    {"posizione_pipetta_gas", 0xdb, MemberKind::PropGet, 1, kResult_BSTR},
    {"n_posizione_pipetta_gas_x", 0xdc, MemberKind::PropGet, 1, kResult_R8},
    {"n_posizione_pipetta_gas_y", 0xdd, MemberKind::PropGet, 1, kResult_R8},
    {"n_posizione_pipetta_gas_z", 0xde, MemberKind::PropGet, 1, kResult_R8},
    {"n_posizione_cavo_elettrico_x", 0xdf, MemberKind::PropGet, 1, kResult_R8},
    {"tipologia_foro", 0xe0, MemberKind::PropGet, 1, kResult_BSTR},
    {"codice_cam", 0xe1, MemberKind::PropGet, 1, kResult_BSTR},
    {"n_altezza_areazione", 0xe2, MemberKind::PropGet, 1, kResult_R8},
    {"coperchio", 0xe3, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_attivo", 0xe4, MemberKind::PropGet, 1, kResult_I4},
    {"c_predisposizione_cappa", 0xe5, MemberKind::PropGet, 1, kResult_BSTR},
    {"ds_predisposizione_cappa", 0xe6, MemberKind::PropGet, 1, kResult_BSTR},
};

// ivkarticoloalias
constexpr MemberDesc k_ivkarticoloalias[] = {
    {"c_articolo_alias", 0xc9, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_modello", 0xca, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_famiglia", 0xcb, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_articolo", 0xcc, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_incl_escl_modelli", 0xcd, MemberKind::PropGet, 1, kResult_I4},
    {"fg_legame_annullato", 0xce, MemberKind::PropGet, 1, kResult_I4},
    {"n_dim_1", 0xcf, MemberKind::PropGet, 1, kResult_R8},
    {"n_dim_2", 0xd0, MemberKind::PropGet, 1, kResult_R8},
    {"n_dim_3", 0xd1, MemberKind::PropGet, 1, kResult_R8},
    {"ListaVarianti", 0xd2, MemberKind::PropGet, 1, kResult_ivklistavariantescheda},
    {"ListaFamiglieModelli", 0xd3, MemberKind::PropGet, 1, kResult_ivklistafamigliamodello},
};

// ivkvariabile
constexpr MemberDesc k_ivkvariabile[] = {
    {"c_variabile", 0xc9, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_tipo", 0xca, MemberKind::PropGet, 1, kResult_I4},
    {"fg_contesto", 0xcb, MemberKind::PropGet, 1, kResult_I4},
    {"n_valore", 0xcc, MemberKind::PropGet, 1, kResult_BSTR},
    {"n_valore", 0xcc, MemberKind::PropPut, 1, kValue_BSTR},
};

// ivklistavariabili
constexpr ParamDesc k_ivklistavariabili_GetDatiVariabile[] = {
    {"Pn_id", VT_I4, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkvariabile"},
};
// The argument of GetDatiVariabile is called Pn_id, where the item methods of the other lists say
// Pn_idx, so a call with a named argument has to use this spelling. The items are the one place in
// the list interfaces' reach where n_valore can be written as well as read, through the put on
// ivkvariabile.
constexpr MemberDesc k_ivklistavariabili[] = {
    {"Count", 0xc9, MemberKind::PropGet, 1, kResult_I4},
    {"GetDatiVariabile", 0xca, MemberKind::Method, 2, k_ivklistavariabili_GetDatiVariabile},
};

// ivkdatopersonalizzato
constexpr MemberDesc k_ivkdatopersonalizzato[] = {
    {"c_tabella", 0xc9, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_campo", 0xca, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_tipo", 0xcb, MemberKind::PropGet, 1, kResult_I4},
    {"valore", 0xcc, MemberKind::PropGet, 1, kResult_BSTR},
    {"fg_stato", 0xcd, MemberKind::PropGet, 1, kResult_I4},
};

// ivklistadatopersonalizzato
constexpr ParamDesc k_ivklistadatopersonalizzato_GetDatoPersonalizzato[] = {
    {"Pn_idx", VT_I4, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkdatopersonalizzato"},
};
// Looks an item up by table and field name instead of by position. The two arguments correspond to
// c_tabella and c_campo on ivkdatopersonalizzato, in that order.
constexpr ParamDesc k_ivklistadatopersonalizzato_GetDatoPersonalizzatoTabellaCampo[] = {
    {"Pc_tabella", VT_BSTR, kIn, nullptr},
    {"Pc_campo", VT_BSTR, kIn, nullptr},
    {"Value", VT_DISPATCH, kRetval, "ivkdatopersonalizzato"},
};
// The only list interface with a third member: besides the position there is a lookup by key. Both
// lookups return the same item interface, and the counts 2 and 3 follow from one and two inputs
// plus the result.
constexpr MemberDesc k_ivklistadatopersonalizzato[] = {
    {"Count", 0xc9, MemberKind::PropGet, 1, kResult_I4},
    {"GetDatoPersonalizzato", 0xca, MemberKind::Method, 2,
     k_ivklistadatopersonalizzato_GetDatoPersonalizzato},
    {"GetDatoPersonalizzatoTabellaCampo", 0xcb, MemberKind::Method, 3,
     k_ivklistadatopersonalizzato_GetDatoPersonalizzatoTabellaCampo},
};

// ivkdatetestata
constexpr ParamDesc k_ivkdatetestata_AddElemento[] = {
    {"Pn_id", VT_I4, kIn, nullptr},
};
// AddElemento takes an element id and Clear takes nothing, so elements are gathered on the object
// before Getdt_consegna is asked for a date. That member is a method and not a property, although
// it has the plain kResult_DATE list, so an Invoke call has to use DISPATCH_METHOD. log_calcolo
// can be written as well as read.
constexpr MemberDesc k_ivkdatetestata[] = {
    {"c_cliente", 0xc9, MemberKind::PropGet, 1, kResult_I4},
    {"c_cliente", 0xc9, MemberKind::PropPut, 1, kValue_I4},
    {"dt_partenza_calcolo", 0xca, MemberKind::PropGet, 1, kResult_DATE},
    {"dt_partenza_calcolo", 0xca, MemberKind::PropPut, 1, kValue_DATE},
    {"log_calcolo", 0xcb, MemberKind::PropGet, 1, kResult_BSTR},
    {"log_calcolo", 0xcb, MemberKind::PropPut, 1, kValue_BSTR},
    {"Clear", 0xcc, MemberKind::Method, 0, nullptr},
    {"AddElemento", 0xcd, MemberKind::Method, 1, k_ivkdatetestata_AddElemento},
    {"Getdt_consegna", 0xce, MemberKind::Method, 1, kResult_DATE},
    {"c_marchio", 0xcf, MemberKind::PropGet, 1, kResult_BSTR},
    {"c_marchio", 0xcf, MemberKind::PropPut, 1, kValue_BSTR},
};

// Combines to 0x40 | 0x100 | 0x1000 = 0x1140, which still fits the 16 bits of the flag word. FDUAL
// says that members can be reached both through the vtable and through Invoke, FOLEAUTOMATION that
// the parameter types are Automation types, which the standard marshaler can carry, and
// FDISPATCHABLE that the interface derives from IDispatch. A member with a type outside the
// Automation set would make the second flag untrue.
constexpr std::uint16_t kDualFlags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;

// Fields are name, IID, major and minor version, flags, member count and member table. The count
// is written by hand and has to follow its table: 58 for ivkprezzi counts gets and puts
// separately. Too small a number hides the last members, too large a one reads beyond the array.
// The first 21 entries have version 1.0 and the other 15 have 0.0. kCoClasses points into this
// array by index, so new interfaces go at the end. An IID must stay with its published layout,
// since clients compiled against it rely on the slots.
constexpr com::InterfaceDesc kInterfaces[] = {
    {"ivkprezzi",
     {0xFC1E53EE, 0x0D70, 0x4D15, {0xA5, 0x16, 0xBB, 0xE1, 0x17, 0xEF, 0x9F, 0x06}},
     1,
     0,
     kDualFlags,
     58,
     k_ivkprezzi},
    {"ivkgruppoprezzo",
     {0x9943F313, 0xB50C, 0x446E, {0xA3, 0xD7, 0x40, 0xEA, 0x3C, 0x53, 0x05, 0x96}},
     1,
     0,
     kDualFlags,
     7,
     k_ivkgruppoprezzo},
    {"ivkvariante",
     {0xC99EA6E6, 0x3E50, 0x462F, {0xAA, 0xFA, 0xFC, 0x98, 0x18, 0x3B, 0x6D, 0xB8}},
     1,
     0,
     kDualFlags,
     5,
     k_ivkvariante},
    {"ivklistagruppo",
     {0xB43B5E26, 0xC949, 0x4D86, {0x9E, 0xD7, 0xF6, 0xF0, 0x6E, 0xFF, 0x12, 0x66}},
     1,
     0,
     kDualFlags,
     2,
     k_ivklistagruppo},
    {"ivklistavariante",
     {0x4D9C1CDC, 0x1536, 0x478D, {0xAB, 0xA0, 0x15, 0x5A, 0x8D, 0xE8, 0xDA, 0xEC}},
     1,
     0,
     kDualFlags,
     2,
     k_ivklistavariante},
    {"ivkkelo",
     {0xD3ACBE0F, 0x35C0, 0x4ACE, {0xAA, 0x72, 0x3F, 0x4D, 0xB2, 0x80, 0x22, 0x9C}},
     1,
     0,
     kDualFlags,
     39,
     k_ivkkelo},
    {"ivkelemento",
     {0xA2E64F2A, 0x9071, 0x4C94, {0xA7, 0xC7, 0x8F, 0x40, 0x56, 0x6D, 0xC0, 0x7F}},
     1,
     0,
     kDualFlags,
     126,
     k_ivkelemento},
    {"ivkfamigliamodello",
     {0x00258A63, 0x8A70, 0x4A86, {0xBF, 0xF9, 0xAF, 0x41, 0x47, 0x72, 0x45, 0xE6}},
     1,
     0,
     kDualFlags,
     4,
     k_ivkfamigliamodello},
    {"ivklistafamigliamodello",
     {0x840DC2C2, 0x040D, 0x4843, {0x91, 0xA8, 0xF2, 0xED, 0xE8, 0x0D, 0xC8, 0xD2}},
     1,
     0,
     kDualFlags,
     2,
     k_ivklistafamigliamodello},
    {"ivkvalore",
     {0xF3D40380, 0xF140, 0x4951, {0x9F, 0xCC, 0x01, 0x15, 0x02, 0x65, 0xFE, 0xB8}},
     1,
     0,
     kDualFlags,
     18,
     k_ivkvalore},
    {"ivklistavalore",
     {0xA4EE2E19, 0xC0E3, 0x4D6D, {0x8C, 0xC8, 0x76, 0xD8, 0x33, 0x66, 0x58, 0x14}},
     1,
     0,
     kDualFlags,
     2,
     k_ivklistavalore},
    {"ivkcategoria",
     {0xE45475B7, 0x4068, 0x46C6, {0xBF, 0xAB, 0x24, 0xC1, 0xE8, 0xB3, 0xA8, 0x7B}},
     1,
     0,
     kDualFlags,
     30,
     k_ivkcategoria},
    {"ivklistacategoria",
     {0x3D9080A6, 0xDAB8, 0x4FD4, {0xB3, 0x7B, 0x71, 0x67, 0x8C, 0xC1, 0xC9, 0xBE}},
     1,
     0,
     kDualFlags,
     2,
     k_ivklistacategoria},
    {"ivklistaelemento",
     {0x21601B4F, 0x24F8, 0x44DD, {0xAE, 0x20, 0x0B, 0x8F, 0xE9, 0xD8, 0x09, 0x6E}},
     1,
     0,
     kDualFlags,
     2,
     k_ivklistaelemento},
    {"ivkvariantescheda",
     {0xE4919188, 0x2DFD, 0x4F40, {0xAD, 0x0E, 0x2F, 0x71, 0x7D, 0xF5, 0x7D, 0x97}},
     1,
     0,
     kDualFlags,
     3,
     k_ivkvariantescheda},
    {"ivklistavariantescheda",
     {0x869BBD06, 0x2C8C, 0x43A3, {0xAE, 0x36, 0x55, 0xD4, 0x35, 0x14, 0x24, 0x54}},
     1,
     0,
     kDualFlags,
     2,
     k_ivklistavariantescheda},
    {"ivkarticololistino",
     {0x03F777B1, 0x4EF7, 0x4BF2, {0x98, 0xC5, 0x7D, 0xE1, 0x35, 0x6A, 0x5C, 0x0A}},
     1,
     0,
     kDualFlags,
     4,
     k_ivkarticololistino},
    {"ivklistaarticololistino",
     {0xA0A0D14C, 0x663C, 0x49FB, {0x9A, 0xB7, 0xBA, 0x42, 0x6D, 0x81, 0x87, 0xC1}},
     1,
     0,
     kDualFlags,
     2,
     k_ivklistaarticololistino},
    {"ivkarticololistinomodello",
     {0x792F4ECA, 0x5D70, 0x4EF5, {0x87, 0xB7, 0x6D, 0xEB, 0xF1, 0xCD, 0x2B, 0x17}},
     1,
     0,
     kDualFlags,
     9,
     k_ivkarticololistinomodello},
    {"ivklistaarticololistinomodello",
     {0x7582902C, 0xAA94, 0x4E99, {0x96, 0x69, 0xA9, 0xC5, 0x25, 0xC6, 0xAC, 0xF9}},
     1,
     0,
     kDualFlags,
     2,
     k_ivklistaarticololistinomodello},
    {"ivklistino",
     {0xB33B4DE7, 0x78A9, 0x4549, {0xBC, 0x72, 0xA7, 0xCD, 0x86, 0x12, 0x96, 0x49}},
     1,
     0,
     kDualFlags,
     5,
     k_ivklistino},
    {"ivkgestionestampa",
     {0x44D1D2A2, 0x3155, 0x4C12, {0xAF, 0xE1, 0x65, 0x08, 0x25, 0xC4, 0xAA, 0x8D}},
     0,
     0,
     kDualFlags,
     26,
     k_ivkgestionestampa},
    {"ivkvariantedastampare",
     {0xA21548B8, 0x4E5E, 0x4FBC, {0x96, 0xF9, 0x27, 0xB2, 0xDD, 0x61, 0x86, 0x91}},
     0,
     0,
     kDualFlags,
     15,
     k_ivkvariantedastampare},
    {"ivkgruppocategoria",
     {0x975DA42E, 0x4712, 0x4424, {0xA2, 0x69, 0x7E, 0x9C, 0x18, 0x1C, 0x7A, 0x97}},
     0,
     0,
     kDualFlags,
     28,
     k_ivkgruppocategoria},
    {"ivkallestimentotestata",
     {0xD5CD7D6C, 0x2E42, 0x402C, {0xB7, 0x84, 0xC8, 0x3D, 0xDD, 0xB5, 0xB8, 0xE6}},
     0,
     0,
     kDualFlags,
     24,
     k_ivkallestimentotestata},
    {"ivkdatilavabo",
     {0xC064D880, 0x8A94, 0x4D66, {0x85, 0x12, 0xE5, 0x8C, 0x74, 0x2A, 0x3C, 0xDA}},
     0,
     0,
     kDualFlags,
     63,
     k_ivkdatilavabo},
    {"ivklistadatilavabo",
     {0x4512A559, 0x509D, 0x4725, {0xB4, 0x1F, 0xF1, 0x2B, 0x9C, 0x07, 0x59, 0x61}},
     0,
     0,
     kDualFlags,
     2,
     k_ivklistadatilavabo},
    {"ivkdatimaniglia",
     {0x7DAFA7A6, 0x6486, 0x4665, {0x8D, 0x07, 0x54, 0x06, 0xD5, 0xDD, 0xC1, 0x52}},
     0,
     0,
     kDualFlags,
     22,
     k_ivkdatimaniglia},
    {"ivkdatimanigliapos",
     {0x15E91D20, 0x45E2, 0x481C, {0xBD, 0xB9, 0x06, 0x61, 0xC1, 0x27, 0xB6, 0x1A}},
     0,
     0,
     kDualFlags,
     5,
     k_ivkdatimanigliapos},
    {"ivkdatipianocottura",
     {0x392D8CBE, 0xAD39, 0x4B61, {0x8B, 0xA9, 0x7C, 0x74, 0x1A, 0x5B, 0xB8, 0xF8}},
     0,
     0,
     kDualFlags,
     30,
     k_ivkdatipianocottura},
    {"ivkarticoloalias",
     {0x3A142354, 0xCA06, 0x414D, {0x9A, 0x03, 0x03, 0xD6, 0xD9, 0x2B, 0x0B, 0xF9}},
     0,
     0,
     kDualFlags,
     11,
     k_ivkarticoloalias},
    {"ivkvariabile",
     {0x3C5BDEF9, 0x0BAB, 0x453B, {0x8E, 0x62, 0x97, 0x9E, 0xA8, 0x2A, 0x92, 0xD2}},
     0,
     0,
     kDualFlags,
     5,
     k_ivkvariabile},
    {"ivklistavariabili",
     {0x595C2A34, 0x4132, 0x4D20, {0x95, 0x2E, 0x28, 0x53, 0xE9, 0x6D, 0xDC, 0x51}},
     0,
     0,
     kDualFlags,
     2,
     k_ivklistavariabili},
    {"ivkdatopersonalizzato",
     {0x6843C2A2, 0xC088, 0x437B, {0xA4, 0x8E, 0xB2, 0xC3, 0x77, 0xFA, 0x30, 0xD3}},
     0,
     0,
     kDualFlags,
     5,
     k_ivkdatopersonalizzato},
    {"ivklistadatopersonalizzato",
     {0x7322D1DB, 0x6EDA, 0x4EB0, {0x91, 0xE6, 0xE4, 0x98, 0x8C, 0x9B, 0x36, 0xEE}},
     0,
     0,
     kDualFlags,
     3,
     k_ivklistadatopersonalizzato},
    {"ivkdatetestata",
     {0xA1766071, 0x65D1, 0x4873, {0xBF, 0x99, 0xF3, 0x96, 0x88, 0xA9, 0xB2, 0xF9}},
     0,
     0,
     kDualFlags,
     11,
     k_ivkdatetestata},
};

// One coclass per interface in the same order: entry n points at &kInterfaces[n], so tvkkelo, the
// sixth, has kInterfaces[5]. Nothing but this order ties the pairs together, and an interface
// inserted earlier would move the later ones to the wrong partner without an error. The last field
// is a class name and is nullptr for tvkarticoloalias, so code that reads it has to allow for
// null. All entries carry TYPEFLAG_FCANCREATE, while the server registration lists tvkkelo alone
// as a class.
constexpr com::CoClassDesc kCoClasses[] = {
    {"tvkprezzi",
     {0x2032562C, 0xD41A, 0x4D85, {0x8D, 0xCC, 0x23, 0xB5, 0x08, 0xE3, 0xC1, 0x98}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[0],
     "Tvkprezzi"},
    {"tvkgruppoprezzo",
     {0x7D9C7B4E, 0xA0AE, 0x4883, {0xAB, 0xAA, 0x69, 0x14, 0xF8, 0x48, 0x2B, 0xC8}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[1],
     "Tvkgruppoprezzo"},
    {"tvkvariante",
     {0x1B27688C, 0x7CDC, 0x4684, {0xB2, 0xE0, 0x3E, 0x70, 0x14, 0xB9, 0xE4, 0x22}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[2],
     "Tvkvariante"},
    {"tvklistagruppo",
     {0x8C2BAD1E, 0xFB26, 0x4DF5, {0xB3, 0x2A, 0x11, 0xD3, 0x7F, 0x26, 0x3B, 0x25}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[3],
     "Tvklistagruppo"},
    {"tvklistavariante",
     {0x09BEA11B, 0xA1DE, 0x4D98, {0xB9, 0xCF, 0x89, 0x0C, 0xB6, 0xB4, 0x04, 0x76}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[4],
     "Tvklistavariante"},
    {"tvkkelo",
     {0x08C5E849, 0x1C77, 0x41C2, {0x94, 0xE5, 0x9E, 0x2F, 0x8E, 0xA6, 0xDA, 0x80}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[5],
     "TvkKelo"},
    {"tvkelemento",
     {0x38921BD2, 0x3652, 0x4DEE, {0xBF, 0xBE, 0x7B, 0x82, 0x5B, 0xC0, 0xCD, 0x16}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[6],
     "TvkElemento"},
    {"tvkfamigliamodello",
     {0x17296AA0, 0xAC5D, 0x4BF6, {0xAE, 0x5B, 0xF9, 0xFA, 0x13, 0xB9, 0xDD, 0x5E}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[7],
     "TvkFamigliaModello"},
    {"tvklistafamigliamodello",
     {0x1519F845, 0x6488, 0x4A25, {0xB0, 0xED, 0x1C, 0x62, 0x7A, 0x10, 0x7D, 0xDA}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[8],
     "TvkListaFamigliaModello"},
    {"tvkvalore",
     {0x5361B10E, 0xFD63, 0x40A6, {0x92, 0xFC, 0x61, 0x25, 0x80, 0x3E, 0x3D, 0x1F}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[9],
     "TvkValore"},
    {"tvklistavalore",
     {0x59B3EAD4, 0x7B9C, 0x438C, {0xB1, 0x75, 0xE5, 0xEB, 0xC9, 0x1E, 0xAF, 0xE7}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[10],
     "TvkListaValore"},
    {"tvkcategoria",
     {0xB85968FA, 0x23F1, 0x4D93, {0xB5, 0x04, 0xBF, 0x1C, 0xD4, 0xD7, 0x3D, 0x44}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[11],
     "TvkCategoria"},
    {"tvklistacategoria",
     {0xC3376C83, 0xDEE3, 0x4B1F, {0x90, 0xBD, 0x6B, 0xAF, 0x10, 0xC0, 0x8B, 0xAD}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[12],
     "TvkListaCategoria"},
    {"tvklistaelemento",
     {0x5EDB29F7, 0x7E47, 0x403D, {0xA0, 0xEE, 0x75, 0xCA, 0x3E, 0x4F, 0x5E, 0xC6}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[13],
     "TvkListaElemento"},
    {"tvkvariantescheda",
     {0x76288A2D, 0xD0C6, 0x44F5, {0xB8, 0x09, 0x51, 0x58, 0xC1, 0x7F, 0xDF, 0xC0}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[14],
     "TvkVarianteScheda"},
    {"tvklistavariantescheda",
     {0x85D2D764, 0xF2BC, 0x4ADC, {0x8B, 0xA8, 0x03, 0xE5, 0xEE, 0x80, 0xB9, 0x04}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[15],
     "TvkListaVarianteScheda"},
    {"tvkarticololistino",
     {0x9FE7A686, 0x577F, 0x4494, {0xBB, 0x5A, 0x81, 0xB7, 0x2C, 0x63, 0xE1, 0xA0}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[16],
     "tvkarticololistino"},
    {"tvklistaarticololistino",
     {0xD2C9C412, 0xABA4, 0x4266, {0xAE, 0xA7, 0x25, 0xF6, 0xDD, 0x41, 0x8D, 0xCC}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[17],
     "tvklistaarticololistino"},
    {"tvkarticololistinomodello",
     {0x8D5CB943, 0x090B, 0x455C, {0xBF, 0xD5, 0x85, 0xFF, 0x75, 0x98, 0xD3, 0x85}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[18],
     "tvkarticololistinomodello"},
    {"tvkalistaarticololistinomodello",
     {0xEDEED50B, 0xF424, 0x433C, {0xA1, 0xC8, 0xD2, 0xF1, 0xBA, 0x41, 0xE2, 0xC1}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[19],
     "tvkalistaarticololistinomodello"},
    {"tvklistino",
     {0x3C4B5EAC, 0xE8CD, 0x4EF0, {0x87, 0x78, 0x7E, 0x62, 0x94, 0xF0, 0xC8, 0xBC}},
     1,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[20],
     "TvkListino"},
    {"tvkgestionestampa",
     {0xF2D9DCCA, 0x6437, 0x4E5A, {0xA6, 0xAC, 0xC9, 0xEA, 0x35, 0x5B, 0xA1, 0x3B}},
     0,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[21],
     "tvkgestionestampa"},
    {"tvkvariantedastampare",
     {0xEF19C279, 0x98D1, 0x4AF7, {0x99, 0x1E, 0x6F, 0x8E, 0x19, 0x5A, 0xE4, 0xB6}},
     0,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[22],
     "tvkvariantedastampare"},
    {"tvkgruppocategoria",
     {0x1DBB930B, 0xA58D, 0x43FD, {0xBB, 0x14, 0xA0, 0x49, 0x88, 0x2B, 0x59, 0x46}},
     0,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[23],
     "tvkgruppocategoria"},
    {"tvkallestimentotestata",
     {0xD525B907, 0x7277, 0x4AA2, {0xAA, 0x74, 0x11, 0xA3, 0x07, 0xBA, 0x00, 0xD2}},
     0,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[24],
     "tvkallestimentotestata"},
    {"tvkdatilavabo",
     {0xFE782EB5, 0xAA2C, 0x4382, {0xB0, 0xFC, 0x5D, 0xA1, 0x61, 0x47, 0x62, 0x3C}},
     0,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[25],
     "tvkdatilavabo"},
    {"tvklistadatilavabo",
     {0xAA726C74, 0xD236, 0x4C50, {0x94, 0x87, 0x54, 0x49, 0xEE, 0x77, 0x61, 0x85}},
     0,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[26],
     "Tvklistadatilavabo"},
    {"tvkdatimaniglia",
     {0xEBEDF0CB, 0xCA8C, 0x48DF, {0x86, 0xFF, 0x5D, 0x5F, 0x53, 0x51, 0x09, 0x0E}},
     0,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[27],
     "tvkdatimaniglia"},
    {"tvkdatimanigliapos",
     {0x43E7A852, 0xA8A1, 0x47E7, {0x96, 0x75, 0xFA, 0xF5, 0x41, 0x0D, 0xAD, 0x2E}},
     0,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[28],
     "tvkdatimanigliapos"},
    {"tvkdatipianocottura",
     {0x70318151, 0xE36C, 0x4A7F, {0xB9, 0x5B, 0x25, 0x23, 0x21, 0xE1, 0x23, 0xCA}},
     0,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[29],
     "tvkdatipianocottura"},
    {"tvkarticoloalias",
     {0x836FE450, 0x9E13, 0x4EF4, {0xA1, 0xFD, 0x7A, 0x62, 0x52, 0x65, 0x7D, 0xAC}},
     0,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[30],
     nullptr},
    {"tvkvariabile",
     {0x48BAAA93, 0x56DF, 0x417B, {0xB1, 0x13, 0x7A, 0xCB, 0x59, 0xFF, 0xD7, 0x4E}},
     0,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[31],
     "tvkvariabile"},
    {"tvklistavariabili",
     {0x53252957, 0x1BB6, 0x4652, {0x8F, 0x4B, 0x82, 0x3E, 0x68, 0x78, 0x87, 0x4C}},
     0,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[32],
     "tvklistavariabili"},
    {"tvkdatopersonalizzato",
     {0x1CB8F4F2, 0x079D, 0x4EB4, {0x8A, 0x49, 0xFD, 0xE9, 0x04, 0x80, 0xF1, 0x2D}},
     0,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[33],
     "tvkdatopersonalizzato"},
    {"tvklistadatopersonalizzato",
     {0x4078EDD6, 0xCF07, 0x4FD2, {0xB2, 0xBB, 0xB6, 0xD9, 0x57, 0x51, 0xA0, 0x5C}},
     0,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[34],
     "tvklistadatopersonalizzato"},
    {"tvkdatetestata",
     {0x9F0E7902, 0x7202, 0x4BDF, {0xAC, 0x78, 0x86, 0x5C, 0x74, 0xD6, 0x13, 0x1C}},
     0,
     0,
     TYPEFLAG_FCANCREATE,
     &kInterfaces[35],
     "tvkdatetestata"},
};

// The first string is also the front part of the ProgID which RootProgId builds, so renaming the
// library changes the name under which clients create the root object. The GUID is the library's
// own id, 1 and 0 its version, and 0x409 the locale id for US English. The array lengths come from
// sizeof, so an added interface or coclass is counted by itself, unlike the member counts inside
// kInterfaces, which have to be typed.
constexpr com::TypeLibraryDesc kLibrary = {
    "vasksoftwarekelozezodaraza",
    "vasksoftwarekelozezodaraza Library",
    {0xC1C9471D, 0xBCA5, 0x4774, {0x98, 0xB6, 0x36, 0x98, 0xC1, 0xBB, 0xA1, 0xDA}},
    1,
    0,
    0x409,
    sizeof(kInterfaces) / sizeof(kInterfaces[0]),
    kInterfaces,
    sizeof(kCoClasses) / sizeof(kCoClasses[0]),
    kCoClasses,
};

} // namespace

// Gives access to the one table, which has internal linkage and is not visible by name outside. It
// is a constexpr object of static storage, so it is ready before any dynamic initialisation runs
// and the reference stays valid as long as the module is loaded. ServerRegistration relies on that
// when it stores the address. There is no lock because nothing in the table ever changes.
const com::TypeLibraryDesc& TypeLibrary() {
    return kLibrary;
}

} // namespace automation
