// Build-time generator: writes the C++ declarations of the type library's interfaces from its
// table. For every interface: the IID and CLSID constants, the abstract interface (IUnknown and
// IDispatch slots, then one pure virtual per member in table order), a description type per
// member for handler registration, the vtable that forwards every slot to the implementation's
// member dispatch, the slot caller that IDispatch::Invoke uses, and its InterfaceTraits.
//
// Usage: GenerateInterfaces <output header>
#include "automation/TypeLibrary.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using com::InterfaceDesc;
using com::MemberDesc;
using com::MemberKind;
using com::ParamDesc;

std::string Hex(unsigned long v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%0*lX", width, v);
    return buf;
}

std::string GuidInit(const GUID& g) {
    std::string s = "{" + Hex(g.Data1, 8) + ", " + Hex(g.Data2, 4) + ", " + Hex(g.Data3, 4) + ", {";
    for (int i = 0; i < 8; ++i)
        s += (i ? ", " : "") + Hex(g.Data4[i], 2);
    return s + "}}";
}

std::string MethodName(const MemberDesc& m) {
    switch (m.kind) {
    case MemberKind::PropGet:
        return std::string("get_") + m.name;
    case MemberKind::PropPut:
        return std::string("put_") + m.name;
    case MemberKind::PropPutRef:
        return std::string("putref_") + m.name;
    case MemberKind::Method:
        return m.name;
    }
    throw std::logic_error("member kind");
}

// The C++ type of a parameter in the vtable signature.
std::string VtableType(const ParamDesc& p) {
    switch (p.vt) {
    case VT_BSTR:
        return "BSTR";
    case VT_I4:
        return "LONG";
    case VT_R8:
        return "double";
    case VT_DATE:
        return "DATE";
    case VT_BOOL:
        return "VARIANT_BOOL";
    case VT_DISPATCH:
        return std::string(p.typeName) + "*";
    }
    throw std::runtime_error(std::string("unsupported parameter type of ") + p.name);
}

// The C++ type a handler sees.
std::string HandlerType(const ParamDesc& p) {
    switch (p.vt) {
    case VT_BSTR:
        return "std::string";
    case VT_I4:
        return "std::int32_t";
    case VT_R8:
    case VT_DATE:
        return "double";
    case VT_BOOL:
        return "bool";
    case VT_DISPATCH:
        return std::string("com::ComPtr<::") + p.typeName + ">";
    }
    throw std::runtime_error(std::string("unsupported parameter type of ") + p.name);
}

std::string VtName(VARTYPE vt) {
    switch (vt) {
    case VT_BSTR:
        return "VT_BSTR";
    case VT_I4:
        return "VT_I4";
    case VT_R8:
        return "VT_R8";
    case VT_DATE:
        return "VT_DATE";
    case VT_BOOL:
        return "VT_BOOL";
    case VT_DISPATCH:
        return "VT_DISPATCH";
    case VT_EMPTY:
        return "VT_EMPTY";
    }
    throw std::runtime_error("unsupported type");
}

std::string KindName(MemberKind k) {
    switch (k) {
    case MemberKind::Method:
        return "Method";
    case MemberKind::PropGet:
        return "PropGet";
    case MemberKind::PropPut:
        return "PropPut";
    case MemberKind::PropPutRef:
        return "PropPutRef";
    }
    throw std::logic_error("member kind");
}

// The suffix of the CallFrame functions for a type (InBstr, TakeBstr, ResultBstr ...).
std::string FrameSuffix(VARTYPE vt) {
    switch (vt) {
    case VT_BSTR:
        return "Bstr";
    case VT_I4:
        return "I4";
    case VT_R8:
        return "R8";
    case VT_DATE:
        return "Date";
    case VT_BOOL:
        return "Bool";
    case VT_DISPATCH:
        return "Dispatch";
    }
    throw std::runtime_error("unsupported type");
}

std::string ArgField(VARTYPE vt) {
    switch (vt) {
    case VT_BSTR:
        return "bstrVal";
    case VT_I4:
        return "lVal";
    case VT_R8:
        return "dblVal";
    case VT_DATE:
        return "date";
    case VT_BOOL:
        return "boolVal";
    }
    throw std::runtime_error("unsupported argument type");
}

std::string Signature(const MemberDesc& m) {
    std::string s = MethodName(m) + "(";
    for (std::size_t i = 0; i < m.paramCount; ++i) {
        const ParamDesc& p = m.params[i];
        if (i) s += ", ";
        s += VtableType(p) + ((p.flags & PARAMFLAG_FRETVAL) ? "* " : " ") + p.name;
    }
    return s + ")";
}

void Check(const com::TypeLibraryDesc& lib) {
    for (std::size_t k = 0; k < lib.interfaceCount; ++k) {
        const InterfaceDesc& d = lib.interfaces[k];
        for (std::size_t i = 0; i < d.memberCount; ++i) {
            const MemberDesc& m = d.members[i];
            if (m.paramCount > 16) throw std::runtime_error(std::string("too many parameters: ") + m.name);
            for (std::size_t p = 0; p + 1 < m.paramCount; ++p)
                if (m.params[p].flags & PARAMFLAG_FRETVAL)
                    throw std::runtime_error(std::string("result parameter not last: ") + m.name);
            for (std::size_t p = 0; p < m.InCount(); ++p)
                if (m.params[p].vt == VT_DISPATCH)
                    throw std::runtime_error(std::string("interface arguments are not supported: ") + m.name);
            for (std::size_t j = 0; j < i; ++j)
                if (MethodName(d.members[j]) == MethodName(m))
                    throw std::runtime_error(std::string("duplicate member: ") + d.name + "." +
                                             MethodName(m));
        }
    }
}

std::string Generate(const com::TypeLibraryDesc& lib) {
    std::ostringstream o;
    o << "// Generated at build time from the type library table (src/automation/TypeLibraryTable.cpp)\n"
         "// by tools/typelibgen/GenerateInterfaces.cpp. Do not edit.\n"
         "#pragma once\n"
         "#include \"automation/TypeLibrary.h\"\n"
         "#include \"platform/com/AutomationObject.h\"\n\n"
         "#include <cstddef>\n#include <cstdint>\n#include <string>\n#include <tuple>\n\n";
    o << "inline constexpr GUID LIBID_" << lib.name << " = " << GuidInit(lib.libid) << ";\n\n";
    for (std::size_t k = 0; k < lib.interfaceCount; ++k)
        o << "struct " << lib.interfaces[k].name << ";\n";
    o << "\n";
    for (std::size_t k = 0; k < lib.interfaceCount; ++k)
        o << "inline constexpr IID IID_" << lib.interfaces[k].name << " = " << GuidInit(lib.interfaces[k].iid)
          << ";\n";
    for (std::size_t k = 0; k < lib.coclassCount; ++k)
        o << "inline constexpr CLSID CLSID_" << lib.coclasses[k].name << " = "
          << GuidInit(lib.coclasses[k].clsid) << ";\n";

    // The interfaces.
    o << "\n#if defined(__GNUC__)\n#pragma GCC diagnostic push\n"
         "#pragma GCC diagnostic ignored \"-Wnon-virtual-dtor\"\n#endif\n";
    for (std::size_t k = 0; k < lib.interfaceCount; ++k) {
        const InterfaceDesc& d = lib.interfaces[k];
        o << "\n// " << d.name << ": 7 slots of IDispatch, then " << d.memberCount << " of its own.\n";
        o << "struct " << d.name << " : IDispatch {\n";
        for (std::size_t i = 0; i < d.memberCount; ++i)
            o << "    virtual HRESULT " << Signature(d.members[i]) << " = 0;\n";
        o << "};\n";
    }
    o << "#if defined(__GNUC__)\n#pragma GCC diagnostic pop\n#endif\n";

    // Member descriptions for handler registration.
    for (std::size_t k = 0; k < lib.interfaceCount; ++k) {
        const InterfaceDesc& d = lib.interfaces[k];
        o << "\nnamespace " << d.name << "_members {\n";
        for (std::size_t i = 0; i < d.memberCount; ++i) {
            const MemberDesc& m = d.members[i];
            const ParamDesc* r = m.Result();
            o << "struct " << MethodName(m) << " {\n"
              << "    using Interface = ::" << d.name << ";\n"
              << "    static constexpr std::size_t index = " << i << ";\n"
              << "    static constexpr DISPID dispid = " << Hex(static_cast<unsigned long>(m.dispid), 1)
              << ";\n"
              << "    static constexpr com::MemberKind kind = com::MemberKind::" << KindName(m.kind) << ";\n"
              << "    using Params = std::tuple<";
            for (std::size_t p = 0; p < m.InCount(); ++p)
                o << (p ? ", " : "") << HandlerType(m.params[p]);
            o << ">;\n"
              << "    using Result = " << (r ? HandlerType(*r) : std::string("void")) << ";\n"
              << "    static constexpr VARTYPE resultVt = "
              << VtName(r ? r->vt : static_cast<VARTYPE>(VT_EMPTY)) << ";\n"
              << "    static constexpr auto method = &::" << d.name << "::" << MethodName(m) << ";\n"
              << "};\n";
        }
        o << "} // namespace " << d.name << "_members\n";
    }

    // Slot callers: Invoke's way into the vtable.
    for (std::size_t k = 0; k < lib.interfaceCount; ++k) {
        const InterfaceDesc& d = lib.interfaces[k];
        o << "\ninline HRESULT " << d.name
          << "_CallSlot(void* instance, std::size_t index, com::CallFrame& f) {\n"
          << "    auto* p = static_cast<" << d.name << "*>(instance);\n"
          << "    switch (index) {\n";
        for (std::size_t i = 0; i < d.memberCount; ++i) {
            const MemberDesc& m = d.members[i];
            std::string args;
            for (std::size_t p = 0; p < m.InCount(); ++p)
                args += (p ? ", " : "") + std::string("f.Arg(") + std::to_string(p) + ")." +
                        ArgField(m.params[p].vt);
            if (const ParamDesc* r = m.Result()) {
                o << "    case " << i << ": {\n"
                  << "        " << VtableType(*r) << " v{};\n"
                  << "        const HRESULT hr = p->" << MethodName(m) << "(" << args
                  << (args.empty() ? "" : ", ") << "&v);\n"
                  << "        f.Result" << FrameSuffix(r->vt) << "(v);\n"
                  << "        return hr;\n"
                  << "    }\n";
            } else {
                o << "    case " << i << ": return p->" << MethodName(m) << "(" << args << ");\n";
            }
        }
        o << "    }\n    return DISP_E_MEMBERNOTFOUND;\n}\n";
    }

    // Traits.
    for (std::size_t k = 0; k < lib.interfaceCount; ++k) {
        const InterfaceDesc& d = lib.interfaces[k];
        // The ProgID of the coclass whose default interface this is (the library and the
        // interface when none is): the source named in the error information of its objects.
        std::string progId = std::string(lib.name) + "." + d.name;
        for (std::size_t c = 0; c < lib.coclassCount; ++c)
            if (lib.coclasses[c].defaultInterface == &d)
                progId = std::string(lib.name) + "." + lib.coclasses[c].name;
        o << "\ntemplate <class Impl>\nstruct " << d.name << "_Forwarder;\n";
        o << "template <>\nstruct com::InterfaceTraits<::" << d.name << "> {\n"
          << "    using InterfaceType = ::" << d.name << ";\n"
          << "    static const com::InterfaceDesc& Desc() { return automation::TypeLibrary().interfaces[" << k
          << "]; }\n"
          << "    static com::TypeInfo& Info() {\n"
          << "        static com::TypeInfo info(Desc(), &::" << d.name
          << "_CallSlot, automation::TypeLibrary().lcid);\n"
          << "        return info;\n    }\n"
          << "    static const char* ProgId() { return \"" << progId << "\"; }\n"
          << "    template <class Impl>\n    using Forwarder = ::" << d.name << "_Forwarder<Impl>;\n"
          << "    using Members = std::tuple<";
        for (std::size_t i = 0; i < d.memberCount; ++i)
            o << (i ? ", " : "") << "::" << d.name << "_members::" << MethodName(d.members[i]);
        o << ">;\n};\n";
    }

    // Forwarding vtables: every slot clears the thread's error information (a call that succeeds
    // leaves none behind, one that fails leaves only its own) and its out parameter, builds the
    // call frame and hands it to the implementation's CallMember.
    for (std::size_t k = 0; k < lib.interfaceCount; ++k) {
        const InterfaceDesc& d = lib.interfaces[k];
        o << "\ntemplate <class Impl>\nstruct " << d.name << "_Forwarder : ::" << d.name << " {\n";
        for (std::size_t i = 0; i < d.memberCount; ++i) {
            const MemberDesc& m = d.members[i];
            const ParamDesc* r = m.Result();
            o << "    HRESULT " << Signature(m) << " override {\n";
            o << "        SetErrorInfo(0, nullptr);\n";
            if (r) {
                o << "        if (!" << r->name << ") return E_POINTER;\n";
                o << "        *" << r->name << " = {};\n";
            }
            o << "        com::CallFrame f(com::InterfaceTraits<::" << d.name << ">::Desc().members[" << i
              << "]);\n";
            for (std::size_t p = 0; p < m.InCount(); ++p)
                o << "        f.In" << FrameSuffix(m.params[p].vt) << "(" << p << ", " << m.params[p].name
                  << ");\n";
            if (r) {
                o << "        const HRESULT hr = static_cast<Impl*>(this)->CallMember(" << i << ", f);\n";
                if (r->vt == VT_DISPATCH)
                    o << "        if (SUCCEEDED(hr)) *" << r->name << " = f.TakeInterface<::" << r->typeName
                      << ">();\n";
                else
                    o << "        if (SUCCEEDED(hr)) *" << r->name << " = f.Take" << FrameSuffix(r->vt)
                      << "();\n";
                o << "        return hr;\n";
            } else {
                o << "        return static_cast<Impl*>(this)->CallMember(" << i << ", f);\n";
            }
            o << "    }\n";
        }
        o << "};\n";
    }
    o << "\nnamespace automation {\n// Every interface of the type library, in table order.\nusing "
         "AllInterfaces = com::TypeList<";
    for (std::size_t k = 0; k < lib.interfaceCount; ++k)
        o << (k ? ", " : "") << "::" << lib.interfaces[k].name;
    o << ">;\n} // namespace automation\n";
    return o.str();
}

// One slot of an interface in the public header: its result type, name and parameter list, and
// what the header says of it (the DISPID of a member of the type library, and more).
struct Slot {
    Slot(std::string r, std::string n, std::string p, std::string d = {})
        : result(std::move(r)), name(std::move(n)), params(std::move(p)), doc(std::move(d)) {}
    std::string result;
    std::string name;
    std::string params;
    std::string doc;
};

// The members whose interface result is null, with S_OK and no error information, when their
// lookup finds nothing; every other interface result is never null on S_OK.
struct NullResult {
    const char* interfaceName;
    const char* member;
    const char* when;
};
constexpr NullResult kNullResults[] = {
    {"ivkkelo", "GetElemento", "no element has that id"},
    {"ivkkelo", "GetGruppoCategoria", "the catalogue has no such category group"},
    {"ivkkelo", "GetElementoDaCodiceMagazzino", "no element has that warehouse code"},
    {"ivkkelo", "GetDatiManiglia", "not found"},
    {"ivkkelo", "GetDatiManigliaPos", "not found"},
    {"ivkkelo", "GetDatiManigliaPos2", "not found"},
    {"ivkelemento", "AddElementoFigliodaId", "no element has that id (nothing is added)"},
    {"ivkelemento", "ArticoloAlias", "always"},
    {"ivklistacategoria", "GetCategoria", "the entry holds no category"},
    {"ivkvalore", "ValoreNonSignificativo",
     "the value is its own non-significant value, or that value is not found"},
    {"ivklistino", "GetArticoloListino", "the price list does not hold the article"},
    {"ivkgestionestampa", "VarianteDaStampare", "not found"},
    {"ivkgestionestampa", "VarianteDaStampareEstesa", "not found"},
    {"ivkgestionestampa", "VarianteDaStampareEstesaNuova", "not found"},
    {"ivkgestionestampa", "VarianteDaStampareEstesaNuova_1", "not found"},
    {"ivklistadatopersonalizzato", "GetDatoPersonalizzatoTabellaCampo", "not found"},
};

// One line the public header adds to a member (to each of its slots, a property's get and put
// alike) where a host would otherwise guess: what an argument is, which member a computation
// reads, and the label the sample caller prints beside the value (README, "The main job").
struct MemberNote {
    const char* interfaceName;
    const char* member;
    const char* note;
};
constexpr MemberNote kMemberNotes[] = {
    {"ivkkelo", "ConnettiLocalDB",
     "connects to an embedded database: ConnectString is not read to open it (pass an empty text); "
     "InitialFileName is the database file kelo-makedb made, with its auxiliary file (the same name "
     "and \"-aux\") beside it"},
    {"ivkkelo", "GetSQLResult",
     "runs the text as it stands under the connection's login; the rows come back as an XML data "
     "packet, one <ROW name=\"value\" .../> per row, a null field left out of its row"},
    {"ivkkelo", "GestioneDate", "the delivery-date calculator the sample caller's \"delivery\" uses"},
    {"ivkelemento", "ListaCategorieVestizione",
     "empty until LeggiVestizione has read the dressing (after SetArticolo, c_famiglia, c_modello)"},
    {"ivkelemento", "LeggiVestizione",
     "reads the dressing: the categories with their chosen and admissible values; again after the "
     "dimensions change (the values chosen stay)"},
    {"ivkelemento", "prezzo",
     "the element's price object: put c_listino, c_valuta, c_cliente and c_marchio on it (and "
     "n_sovrapprezzo_fuori_misura for a composition), then call the element's CalcolaPrezzo; the time "
     "slot and the price-list date are the element's (fg_tipo_delta_punti, dt_listino), which "
     "CalcolaPrezzo gives the price object"},
    {"ivkelemento", "CalcolaPrezziComposizione",
     "composes the element and its children as order rows from their list prices before the "
     "exchange: n_prezzo_listino_composizione and the other *_composizione values are in the price "
     "list's currency (times prezzo's n_cambio_listino: in the price's); prices the element first "
     "unless its price is computed, and refuses an element whose n_qta changed after its explosion "
     "(explode again)"},
    {"ivkelemento", "c_listino",
     "not read by CalcolaPrezzo (the price's list is prezzo's c_listino); the element's own list, "
     "\"*\" unless set, in which SetArticolo looks up its article's alias, families and models"},
    {"ivkelemento", "c_cliente",
     "not read by CalcolaPrezzo nor GestioneDate (each has a c_cliente of its own); with c_marchio, "
     "the customer whose warehouse the explosions use by default"},
    {"ivkelemento", "c_marchio",
     "not read by CalcolaPrezzo nor GestioneDate (each has a c_marchio of its own); the brand whose "
     "company the dressing's rules follow and, with c_cliente, whose customer's warehouse the "
     "explosions use by default"},
    {"ivkelemento", "AddVarianteScheda",
     "adds the value to the element's sheet (replacing the value of a category that admits one) and "
     "switches the element to a sheet made of the values in it: the dressing no longer drives its "
     "sheet and no rule checks the values, only the catalogue the codes; to choose a value under the "
     "rules, put the category's c_valore_impostato instead"},
    {"ivkelemento", "n_dim_1",
     "the first dimension, the width (L) of the demo's articles; n_dim_x is the same value while "
     "the article puts dimension 1 on the x axis (fg_coord_spaziale_1 = 0, the default)"},
    {"ivkelemento", "n_dim_x",
     "the dimension on the x axis: not a value of its own but the one of n_dim_1, n_dim_2, n_dim_3 "
     "the article puts there (fg_coord_spaziale_1..3), n_dim_1 by default; setting it sets that one"},
    {"ivkelemento", "n_id", "the element's id (the sample caller's \"element N\" and \"id\")"},
    {"ivkelemento", "n_qta", "the sample caller's \"qty\" of a child element"},
    {"ivkelemento", "CalcolaDati",
     "computes the technical sheet of the dressing; c_scheda then holds its code"},
    {"ivkelemento", "CompletaEsplosioneScalare",
     "completes the tree of child elements and asks for the production cycle, which the next "
     "SalvaEsploso stores with the tree"},
    {"ivkelemento", "c_alias_distinta", "after SalvaEsploso: the stored tree's alias (\"tree alias\")"},
    {"ivkelemento", "c_alias_ciclo",
     "after SalvaEsploso: the stored cycle's alias (\"cycle alias\"), set afresh by each SalvaEsploso "
     "and empty when it stored no cycle; its operations are the rows of table ciclo_esploso with that "
     "c_alias_ciclo"},
    {"ivkcategoria", "c_valore_impostato",
     "the chosen value (\"chosen\"): putting it applies the dressing's rules (a value they exclude is "
     "refused) and narrows the later categories"},
    {"ivkprezzi", "c_listino",
     "the price list CalcolaPrezzo prices in; without it the price fails with \"LISTINO <> INESISTENTE\""},
    {"ivkprezzi", "c_valuta",
     "the currency of the price; without it the price fails with \"VALUTA <> INESISTENTE\""},
    {"ivkprezzi", "c_cliente",
     "the customer (a number) of brand c_marchio the price is for (the demo rounds customer 1001's "
     "gross prices up to the euro); 0: none"},
    {"ivkprezzi", "c_marchio", "the brand of the customer c_cliente; \"*\": none"},
    {"ivkprezzi", "fg_tipo_delta_punti",
     "reads back as put, and the element's CalcolaPrezzo replaces it with the element's: put the time "
     "slot on the element"},
    {"ivkprezzi", "dt_listino",
     "reads back as put, and the element's CalcolaPrezzo replaces it with the element's: put the "
     "price-list date on the element"},
    {"ivkprezzi", "n_prezzo_listino", "the price (the sample caller's \"price in LIST: <this> CURRENCY\")"},
    {"ivkprezzi", "n_sovrapprezzo_listino", "the sample caller's \"surcharge\""},
    {"ivkprezzi", "fg_tipo_delta_punti_usato",
     "the sample caller's \"time slot\": the price list's time slot the last price used (1 current, "
     "0 future, 2 to 7 past 1 to 6; -1 before the first price)"},
    {"ivkprezzi", "n_coefficente_listino",
     "the sample caller's \"coefficient\": the price list's coefficient that turns points into prices"},
    {"ivkprezzi", "n_cambio_listino",
     "the sample caller's \"exchange\": the exchange factor applied to the prices (1 in the list's own "
     "currency)"},
    {"ivkprezzi", "ListaGruppiCheFannoPrezzo", "the price groups that make the last price, in order"},
    {"ivkgruppoprezzo", "fg_tipo_gruppo",
     "the sample caller's \"kind\": 1 the article's own row, 2 a single value, 3 a combination, 4 to 6 a "
     "dimension range"},
    {"ivkgruppoprezzo", "fg_gruppo_percentuale",
     "the \"%\" after the kind: the group's price is a percentage of the points before it"},
    {"ivkgruppoprezzo", "n_prezzo_listino", "the group's \"price\""},
    {"ivkgruppoprezzo", "n_sovrapprezzo_listino", "the group's \"surcharge\""},
    {"ivkgruppoprezzo", "ListaVarianti",
     "the category values the group is for (the sample caller's \"values\")"},
    {"ivkdatetestata", "c_cliente",
     "the customer (a number) whose warehouse and calendars date the elements; without it and "
     "c_marchio Getdt_consegna fails with \"MAGAZZINO <*> INESISTENTE\" and log_calcolo says why"},
    {"ivkdatetestata", "c_marchio", "the brand of the customer c_cliente"},
    {"ivkdatetestata", "Getdt_consegna",
     "the delivery date of the elements added (AddElemento with their n_id), a DATE: days since "
     "1899-12-30"},
    {"ivkdatetestata", "dt_partenza_calcolo",
     "the day the calculation leaves from (\"leaving\"), today unless set"},
    {"ivkdatetestata", "log_calcolo",
     "the log of the last calculation, lines ended by CR LF; after a failure, its cause"},
};

// What the public header says of a member: its DISPID, for a lookup when it returns null, and
// its note.
std::string MemberDoc(const InterfaceDesc& d, const MemberDesc& m) {
    std::ostringstream o;
    o << "DISPID 0x" << std::hex << static_cast<std::uint32_t>(m.dispid);
    for (const NullResult& n : kNullResults)
        if (d.name == std::string(n.interfaceName) && m.name == std::string(n.member))
            o << "; may return null with S_OK: " << n.when;
    for (const MemberNote& n : kMemberNotes)
        if (d.name == std::string(n.interfaceName) && m.name == std::string(n.member)) o << "; " << n.note;
    return o.str();
}

// Every member named in kMemberNotes exists and is named once; no note can close its comment.
void CheckMemberNotes(const com::TypeLibraryDesc& lib) {
    for (const MemberNote& n : kMemberNotes) {
        bool found = false;
        for (std::size_t k = 0; k < lib.interfaceCount; ++k) {
            const InterfaceDesc& d = lib.interfaces[k];
            if (d.name != std::string(n.interfaceName)) continue;
            for (std::size_t m = 0; m < d.memberCount; ++m)
                found = found || d.members[m].name == std::string(n.member);
        }
        if (!found) throw std::logic_error(std::string("no member ") + n.interfaceName + "." + n.member);
        if (std::string(n.note).find("*/") != std::string::npos ||
            std::string(n.note).find("/*") != std::string::npos)
            throw std::logic_error(std::string("a note that ends its comment: ") + n.interfaceName + "." +
                                   n.member);
        for (const MemberNote& other : kMemberNotes)
            if (&other != &n && std::string(other.interfaceName) == n.interfaceName &&
                std::string(other.member) == n.member)
                throw std::logic_error(std::string("two notes for ") + n.interfaceName + "." + n.member);
    }
}

// Every member named in kNullResults exists and returns an interface.
void CheckNullResults(const com::TypeLibraryDesc& lib) {
    for (const NullResult& n : kNullResults) {
        bool found = false;
        for (std::size_t k = 0; k < lib.interfaceCount; ++k) {
            const InterfaceDesc& d = lib.interfaces[k];
            if (d.name != std::string(n.interfaceName)) continue;
            for (std::size_t m = 0; m < d.memberCount; ++m)
                if (d.members[m].name == std::string(n.member) && d.members[m].Result() &&
                    d.members[m].Result()->vt == VT_DISPATCH)
                    found = true;
        }
        if (!found)
            throw std::logic_error(std::string("no member ") + n.interfaceName + "." + n.member +
                                   " returning an interface");
    }
}

// An interface of the public header: its base (empty for IUnknown) and its own slots.
struct PublicInterface {
    std::string name;
    std::string base;
    GUID iid;
    std::vector<Slot> slots;
};

// What the header says of riid in IDispatch's slots.
constexpr const char* kRiidRule =
    "riid must be IID_NULL (&IID_NULL in C); any other IID, or a null pointer: DISP_E_UNKNOWNINTERFACE";

// The interfaces of the automation runtime that the library's objects implement, with the
// slots of the Windows definitions.
std::vector<PublicInterface> RuntimeInterfaces() {
    const GUID unknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    const GUID dispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    const GUID classFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    const GUID errorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
    const GUID supportErrorInfo = {
        0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
    return {
        {"IUnknown",
         "",
         unknown,
         {{"HRESULT", "QueryInterface", "REFIID riid, void** ppvObject"},
          {"ULONG", "AddRef", ""},
          {"ULONG", "Release", ""}}},
        {"IDispatch",
         "IUnknown",
         dispatch,
         {{"HRESULT", "GetTypeInfoCount", "UINT* pctinfo"},
          {"HRESULT", "GetTypeInfo", "UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo"},
          {"HRESULT", "GetIDsOfNames",
           "REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId", kRiidRule},
          {"HRESULT", "Invoke",
           "DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams, "
           "VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr",
           kRiidRule}}},
        {"IErrorInfo",
         "IUnknown",
         errorInfo,
         {{"HRESULT", "GetGUID", "GUID* pGUID"},
          {"HRESULT", "GetSource", "BSTR* pBstrSource"},
          {"HRESULT", "GetDescription", "BSTR* pBstrDescription"},
          {"HRESULT", "GetHelpFile", "BSTR* pBstrHelpFile"},
          {"HRESULT", "GetHelpContext", "DWORD* pdwHelpContext"}}},
        {"ISupportErrorInfo",
         "IUnknown",
         supportErrorInfo,
         {{"HRESULT", "InterfaceSupportsErrorInfo", "REFIID riid"}}},
        {"IClassFactory",
         "IUnknown",
         classFactory,
         {{"HRESULT", "CreateInstance", "IUnknown* pUnkOuter, REFIID riid, void** ppvObject"},
          {"HRESULT", "LockServer", "BOOL fLock"}}},
    };
}

std::string PublicInterfaces(const com::TypeLibraryDesc& lib) {
    CheckNullResults(lib);
    CheckMemberNotes(lib);
    std::vector<PublicInterface> all = RuntimeInterfaces();
    for (std::size_t k = 0; k < lib.interfaceCount; ++k) {
        const InterfaceDesc& d = lib.interfaces[k];
        PublicInterface i{d.name, "IDispatch", d.iid, {}};
        for (std::size_t m = 0; m < d.memberCount; ++m) {
            const std::string signature = Signature(d.members[m]);
            const std::size_t open = signature.find('(');
            i.slots.push_back({"HRESULT", signature.substr(0, open),
                               signature.substr(open + 1, signature.size() - open - 2),
                               MemberDoc(d, d.members[m])});
        }
        all.push_back(std::move(i));
    }
    auto find = [&](const std::string& name) -> const PublicInterface& {
        for (const PublicInterface& i : all)
            if (i.name == name) return i;
        throw std::logic_error("unknown base interface " + name);
    };
    // Every slot of an interface, its bases' first.
    auto allSlots = [&](const PublicInterface& i) {
        std::vector<const PublicInterface*> chain;
        for (const PublicInterface* p = &i; p; p = p->base.empty() ? nullptr : &find(p->base))
            chain.insert(chain.begin(), p);
        std::vector<Slot> slots;
        for (const PublicInterface* p : chain)
            slots.insert(slots.end(), p->slots.begin(), p->slots.end());
        return slots;
    };

    std::ostringstream o;
    for (const PublicInterface& i : all)
        o << "typedef struct " << i.name << " " << i.name << ";\n";
    o << "\n";
    for (const PublicInterface& i : all)
        o << "static const IID IID_" << i.name << " KELO_UNUSED = " << GuidInit(i.iid) << ";\n";
    for (std::size_t k = 0; k < lib.coclassCount; ++k)
        o << "static const CLSID CLSID_" << lib.coclasses[k].name
          << " KELO_UNUSED = " << GuidInit(lib.coclasses[k].clsid) << ";\n";
    o << "static const GUID LIBID_" << lib.name << " KELO_UNUSED = " << GuidInit(lib.libid) << ";\n";

    o << "\n#ifdef __cplusplus\n";
    for (const PublicInterface& i : all) {
        o << "\nstruct " << i.name << (i.base.empty() ? "" : " : " + i.base) << " {\n";
        for (const Slot& s : i.slots) {
            if (!s.doc.empty()) o << "    /* " << s.doc << " */\n";
            o << "    virtual " << s.result << " " << s.name << "(" << s.params << ") = 0;\n";
        }
        o << "};\n";
    }
    o << "\n#else /* C: a pointer to the table of every slot, the bases' first */\n";
    for (const PublicInterface& i : all) {
        o << "\ntypedef struct " << i.name << "Vtbl {\n";
        for (const Slot& s : allSlots(i)) {
            if (!s.doc.empty()) o << "    /* " << s.doc << " */\n";
            o << "    " << s.result << " (*" << s.name << ")(" << i.name << "* This"
              << (s.params.empty() ? "" : ", ") << s.params << ");\n";
        }
        o << "} " << i.name << "Vtbl;\n";
        o << "struct " << i.name << " {\n    const " << i.name << "Vtbl* lpVtbl;\n};\n";
    }
    o << "\n#endif /* __cplusplus */";
    return o.str();
}

std::string PublicHeader(const com::TypeLibraryDesc& lib, const std::string& templateText) {
    const std::string marker = "/* @KELO_INTERFACES@ */";
    const std::size_t at = templateText.find(marker);
    if (at == std::string::npos) throw std::runtime_error("the public header template has no " + marker);
    return templateText.substr(0, at) + PublicInterfaces(lib) + templateText.substr(at + marker.size());
}

// Writes text to path unless it already holds it (keeping the time stamp).
void WriteIfChanged(const std::string& path, const std::string& text) {
    {
        std::ifstream in(path);
        std::stringstream old;
        old << in.rdbuf();
        if (in && old.str() == text) return;
    }
    std::ofstream out(path, std::ios::trunc);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::cerr << "usage: GenerateInterfaces <output header> [<public header template> <public header>]\n";
        return 2;
    }
    try {
        const com::TypeLibraryDesc& lib = automation::TypeLibrary();
        Check(lib);
        WriteIfChanged(argv[1], Generate(lib));
        if (argc == 4) WriteIfChanged(argv[3], PublicHeader(lib, ReadText(argv[2])));
    } catch (const std::exception& e) {
        std::cerr << "GenerateInterfaces: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
