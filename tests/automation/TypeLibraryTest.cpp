// The type library against the published table of interfaces: slot counts, identities, flags,
// and the vtable layout the compiler gives the generated declarations.
#include "automation/Interfaces.h"
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

// One row of the expected values. Row k is compared with interface k and coclass k of the library,
// so moving a row fails the test as surely as changing it. Ids are written in the text form that
// GuidToString returns, braces included.
struct Row {
    const char* interfaceName;
    const char* iid;
    // Counts the interface's own members only, without the seven slots inherited from IUnknown (3)
    // and IDispatch (4).
    int slots;
    // Written out because it does not follow from the interface name in every row:
    // ivklistaarticololistinomodello belongs to tvkalistaarticololistinomodello.
    const char* coclass;
    const char* clsid;
};

// The published table: interface, IID, own slots, coclass, CLSID, in type-library order.
const Row kRows[] = {
    {"ivkprezzi", "{FC1E53EE-0D70-4D15-A516-BBE117EF9F06}", 58, "tvkprezzi",
     "{2032562C-D41A-4D85-8DCC-23B508E3C198}"},
    {"ivkgruppoprezzo", "{9943F313-B50C-446E-A3D7-40EA3C530596}", 7, "tvkgruppoprezzo",
     "{7D9C7B4E-A0AE-4883-ABAA-6914F8482BC8}"},
    {"ivkvariante", "{C99EA6E6-3E50-462F-AAFA-FC98183B6DB8}", 5, "tvkvariante",
     "{1B27688C-7CDC-4684-B2E0-3E7014B9E422}"},
    {"ivklistagruppo", "{B43B5E26-C949-4D86-9ED7-F6F06EFF1266}", 2, "tvklistagruppo",
     "{8C2BAD1E-FB26-4DF5-B32A-11D37F263B25}"},
    {"ivklistavariante", "{4D9C1CDC-1536-478D-ABA0-155A8DE8DAEC}", 2, "tvklistavariante",
     "{09BEA11B-A1DE-4D98-B9CF-890CB6B40476}"},
    {"ivkkelo", "{D3ACBE0F-35C0-4ACE-AA72-3F4DB280229C}", 39, "tvkkelo",
     "{08C5E849-1C77-41C2-94E5-9E2F8EA6DA80}"},
    {"ivkelemento", "{A2E64F2A-9071-4C94-A7C7-8F40566DC07F}", 126, "tvkelemento",
     "{38921BD2-3652-4DEE-BFBE-7B825BC0CD16}"},
    {"ivkfamigliamodello", "{00258A63-8A70-4A86-BFF9-AF41477245E6}", 4, "tvkfamigliamodello",
     "{17296AA0-AC5D-4BF6-AE5B-F9FA13B9DD5E}"},
    {"ivklistafamigliamodello", "{840DC2C2-040D-4843-91A8-F2EDE80DC8D2}", 2, "tvklistafamigliamodello",
     "{1519F845-6488-4A25-B0ED-1C627A107DDA}"},
    {"ivkvalore", "{F3D40380-F140-4951-9FCC-01150265FEB8}", 18, "tvkvalore",
     "{5361B10E-FD63-40A6-92FC-6125803E3D1F}"},
    {"ivklistavalore", "{A4EE2E19-C0E3-4D6D-8CC8-76D833665814}", 2, "tvklistavalore",
     "{59B3EAD4-7B9C-438C-B175-E5EBC91EAFE7}"},
    {"ivkcategoria", "{E45475B7-4068-46C6-BFAB-24C1E8B3A87B}", 30, "tvkcategoria",
     "{B85968FA-23F1-4D93-B504-BF1CD4D73D44}"},
    {"ivklistacategoria", "{3D9080A6-DAB8-4FD4-B37B-71678CC1C9BE}", 2, "tvklistacategoria",
     "{C3376C83-DEE3-4B1F-90BD-6BAF10C08BAD}"},
    {"ivklistaelemento", "{21601B4F-24F8-44DD-AE20-0B8FE9D8096E}", 2, "tvklistaelemento",
     "{5EDB29F7-7E47-403D-A0EE-75CA3E4F5EC6}"},
    {"ivkvariantescheda", "{E4919188-2DFD-4F40-AD0E-2F717DF57D97}", 3, "tvkvariantescheda",
     "{76288A2D-D0C6-44F5-B809-5158C17FDFC0}"},
    {"ivklistavariantescheda", "{869BBD06-2C8C-43A3-AE36-55D435142454}", 2, "tvklistavariantescheda",
     "{85D2D764-F2BC-4ADC-8BA8-03E5EE80B904}"},
    {"ivkarticololistino", "{03F777B1-4EF7-4BF2-98C5-7DE1356A5C0A}", 4, "tvkarticololistino",
     "{9FE7A686-577F-4494-BB5A-81B72C63E1A0}"},
    {"ivklistaarticololistino", "{A0A0D14C-663C-49FB-9AB7-BA426D8187C1}", 2, "tvklistaarticololistino",
     "{D2C9C412-ABA4-4266-AEA7-25F6DD418DCC}"},
    {"ivkarticololistinomodello", "{792F4ECA-5D70-4EF5-87B7-6DEBF1CD2B17}", 9, "tvkarticololistinomodello",
     "{8D5CB943-090B-455C-BFD5-85FF7598D385}"},
    {"ivklistaarticololistinomodello", "{7582902C-AA94-4E99-9669-A9C525C6ACF9}", 2,
     "tvkalistaarticololistinomodello", "{EDEED50B-F424-433C-A1C8-D2F1BA41E2C1}"},
    {"ivklistino", "{B33B4DE7-78A9-4549-BC72-A7CD86129649}", 5, "tvklistino",
     "{3C4B5EAC-E8CD-4EF0-8778-7E6294F0C8BC}"},
    {"ivkgestionestampa", "{44D1D2A2-3155-4C12-AFE1-650825C4AA8D}", 26, "tvkgestionestampa",
     "{F2D9DCCA-6437-4E5A-A6AC-C9EA355BA13B}"},
    {"ivkvariantedastampare", "{A21548B8-4E5E-4FBC-96F9-27B2DD618691}", 15, "tvkvariantedastampare",
     "{EF19C279-98D1-4AF7-991E-6F8E195AE4B6}"},
    {"ivkgruppocategoria", "{975DA42E-4712-4424-A269-7E9C181C7A97}", 28, "tvkgruppocategoria",
     "{1DBB930B-A58D-43FD-BB14-A049882B5946}"},
    {"ivkallestimentotestata", "{D5CD7D6C-2E42-402C-B784-C83DDDB5B8E6}", 24, "tvkallestimentotestata",
     "{D525B907-7277-4AA2-AA74-11A307BA00D2}"},
    {"ivkdatilavabo", "{C064D880-8A94-4D66-8512-E58C742A3CDA}", 63, "tvkdatilavabo",
     "{FE782EB5-AA2C-4382-B0FC-5DA16147623C}"},
    {"ivklistadatilavabo", "{4512A559-509D-4725-B41F-F12B9C075961}", 2, "tvklistadatilavabo",
     "{AA726C74-D236-4C50-9487-5449EE776185}"},
    {"ivkdatimaniglia", "{7DAFA7A6-6486-4665-8D07-5406D5DDC152}", 22, "tvkdatimaniglia",
     "{EBEDF0CB-CA8C-48DF-86FF-5D5F5351090E}"},
    {"ivkdatimanigliapos", "{15E91D20-45E2-481C-BDB9-0661C127B61A}", 5, "tvkdatimanigliapos",
     "{43E7A852-A8A1-47E7-9675-FAF5410DAD2E}"},
    {"ivkdatipianocottura", "{392D8CBE-AD39-4B61-8BA9-7C741A5BB8F8}", 30, "tvkdatipianocottura",
     "{70318151-E36C-4A7F-B95B-252321E123CA}"},
    {"ivkarticoloalias", "{3A142354-CA06-414D-9A03-03D6D92B0BF9}", 11, "tvkarticoloalias",
     "{836FE450-9E13-4EF4-A1FD-7A6252657DAC}"},
    {"ivkvariabile", "{3C5BDEF9-0BAB-453B-8E62-979EA82A92D2}", 5, "tvkvariabile",
     "{48BAAA93-56DF-417B-B113-7ACB59FFD74E}"},
    {"ivklistavariabili", "{595C2A34-4132-4D20-952E-2853E96DDC51}", 2, "tvklistavariabili",
     "{53252957-1BB6-4652-8F4B-823E6878874C}"},
    {"ivkdatopersonalizzato", "{6843C2A2-C088-437B-A48E-B2C377FA30D3}", 5, "tvkdatopersonalizzato",
     "{1CB8F4F2-079D-4EB4-8A49-FDE90480F12D}"},
    {"ivklistadatopersonalizzato", "{7322D1DB-6EDA-4EB0-91E6-E4988C9B36EE}", 3, "tvklistadatopersonalizzato",
     "{4078EDD6-CF07-4FD2-B2BB-B6D95751A05C}"},
    {"ivkdatetestata", "{A1766071-65D1-4873-BF99-F39688A9B2F9}", 11, "tvkdatetestata",
     "{9F0E7902-7202-4BDF-AC78-865C74D6131C}"},
};

const com::TypeLibraryDesc& Lib() {
    return automation::TypeLibrary();
}

TEST(TypeLibrary, IdentityOfTheLibrary) {
    EXPECT_STREQ(Lib().name, "vasksoftwarekelozezodaraza");
    EXPECT_STREQ(Lib().helpString, "vasksoftwarekelozezodaraza Library");
    EXPECT_EQ(com::GuidToString(Lib().libid), "{C1C9471D-BCA5-4774-98B6-3698C1BBA1DA}");
    EXPECT_EQ(Lib().majorVersion, 1);
    EXPECT_EQ(Lib().minorVersion, 0);
    EXPECT_EQ(Lib().lcid, 0x409u);
}

TEST(TypeLibrary, InterfacesAndCoclassesMatchThePublishedTable) {
    // The counts are asserted and not just expected, because the loop below indexes both library
    // arrays by row and would run past the end of a shorter one.
    ASSERT_EQ(Lib().interfaceCount, std::size(kRows));
    ASSERT_EQ(Lib().coclassCount, std::size(kRows));
    int total = 0;
    for (std::size_t k = 0; k < std::size(kRows); ++k) {
        const Row& row = kRows[k];
        const com::InterfaceDesc& i = Lib().interfaces[k];
        const com::CoClassDesc& c = Lib().coclasses[k];
        SCOPED_TRACE(row.interfaceName);
        EXPECT_STREQ(i.name, row.interfaceName);
        EXPECT_EQ(com::GuidToString(i.iid), row.iid);
        EXPECT_EQ(i.memberCount, row.slots);
        EXPECT_EQ(i.typeFlags, 0x1140);
        // The first 21 entries, from ivkprezzi to ivklistino (k = 20), have version 1.0; from
        // ivkgestionestampa on it is 0.0. The coclass follows its interface.
        const int version = k < 21 ? 1 : 0;
        EXPECT_EQ(i.majorVersion, version);
        EXPECT_EQ(i.minorVersion, 0);
        EXPECT_STREQ(c.name, row.coclass);
        EXPECT_EQ(com::GuidToString(c.clsid), row.clsid);
        EXPECT_EQ(c.typeFlags, TYPEFLAG_FCANCREATE);
        // Compares addresses: the coclass must point at the very entry in the interfaces array, so
        // coclass k and interface k belong together.
        EXPECT_EQ(c.defaultInterface, &i);
        EXPECT_EQ(c.majorVersion, version);
        total += i.memberCount;
    }
    // The sum of the own slots over all 36 rows.
    EXPECT_EQ(total, 578);
    EXPECT_EQ(Lib().coclasses[30].implementingClass, nullptr); // tvkarticoloalias: declared only
}

// Checks the table against rules of its own and not against the published rows, so a newly added
// member is covered without an entry here.
TEST(TypeLibrary, MembersAreConsistent) {
    for (std::size_t k = 0; k < Lib().interfaceCount; ++k) {
        const com::InterfaceDesc& d = Lib().interfaces[k];
        SCOPED_TRACE(d.name);
        // A property's get and put share one DISPID and must share one name, so names is keyed by
        // DISPID alone while kinds is keyed by DISPID and kind. A second get under the same DISPID
        // fails on kinds even when its name matches.
        std::map<DISPID, std::string> names;
        std::set<std::pair<DISPID, int>> kinds;
        for (std::size_t m = 0; m < d.memberCount; ++m) {
            const com::MemberDesc& member = d.members[m];
            // One name per DISPID, one member per DISPID and kind.
            auto [it, fresh] = names.emplace(member.dispid, member.name);
            if (!fresh) {
                // When the DISPID is already there, emplace leaves the map as it is and returns
                // the earlier entry, whose name is compared with this member's.
                EXPECT_EQ(it->second, member.name);
            }
            EXPECT_TRUE(kinds.emplace(member.dispid, static_cast<int>(member.kind)).second) << member.name;
            if (member.kind == com::MemberKind::PropGet) {
                EXPECT_EQ(member.paramCount, 1) << member.name;
            }
            if (member.kind == com::MemberKind::PropPut) {
                EXPECT_EQ(member.paramCount, 1) << member.name;
                EXPECT_FALSE(member.HasResult()) << member.name;
            }
            for (std::size_t p = 0; p < member.paramCount; ++p) {
                const com::ParamDesc& param = member.params[p];
                // The two conditions must agree: an object parameter names its interface, and a
                // parameter of another type has no type name.
                EXPECT_EQ(param.vt == VT_DISPATCH, param.typeName != nullptr) << member.name;
                if (param.typeName) {
                    // The type name is plain text that no compiler checks, so it is looked up
                    // among all interfaces of the library, earlier or later in the table.
                    bool known = false;
                    for (std::size_t j = 0; j < Lib().interfaceCount; ++j)
                        known = known || std::strcmp(Lib().interfaces[j].name, param.typeName) == 0;
                    EXPECT_TRUE(known) << param.typeName;
                }
            }
        }
    }
}

// Under the Itanium ABI a pointer to a virtual member function holds 1 + the byte offset of its
// vtable slot in its first word.
template <class Pmf> std::ptrdiff_t FirstWord(Pmf pmf) {
    // A pointer to member function is two words, the function part and the adjustment of this. The
    // assertion stops the build where that layout does not hold.
    static_assert(sizeof(Pmf) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    // The words are copied out because no cast turns a pointer to member into an integer.
    std::memcpy(words, &pmf, sizeof words);
    return words[0];
}

// Used for the members of IUnknown and IDispatch. For GetTypeInfoCount in slot 3 the word is 1 +
// 24 = 25 and the result is 24; an even word would be the address of a non-virtual function.
template <class Pmf> std::ptrdiff_t SlotOffset(Pmf pmf) {
    const std::ptrdiff_t word = FirstWord(pmf);
    EXPECT_EQ(word & 1, 1) << "not a virtual member";
    return word - 1;
}

// What the compiler made of one member of a generated interface declaration.
struct CompiledMember {
    std::size_t index;          // its place in the table
    std::ptrdiff_t pointerWord; // first word of its pointer to member
    DISPID dispid;
};

// The members of an interface as compiled, in declaration order. One pack expansion per interface
// and no check inside it, so that the 578 members cost the compiler little; the checks run over
// the result (CheckVtable).
template <class Interface, class... Member>
std::vector<CompiledMember> CompiledMembers(std::tuple<Member...>*) {
    // A member listed under the wrong interface stops the build here. The unnamed tuple parameter
    // exists only so that Member can be deduced; the caller passes a null pointer and it is never
    // read.
    static_assert((std::is_same_v<typename Member::Interface, Interface> && ...));
    // A braced list is evaluated from left to right, so the vector keeps the order of the tuple,
    // which CheckVtable relies on when it compares index with position.
    return {CompiledMember{Member::index, FirstWord(Member::method), Member::dispid}...};
}

// Holds three accounts of one interface against each other: its table entry, its ITypeInfo and the
// compiled member pointers. A failed ASSERT leaves only this function, before the interface is
// recorded in slotsByInterface, so the caller's count of names fails as well.
void CheckVtable(const com::InterfaceDesc& d, ITypeInfo& info, const std::vector<CompiledMember>& members,
                 std::map<std::string, int>& slotsByInterface) {
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info.GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->cFuncs, d.memberCount);
    // The size covers the inherited slots too: ivkvariante with 5 members has 12 slots, 96 bytes
    // with 8-byte pointers.
    EXPECT_EQ(attr->cbSizeVft, (7 + d.memberCount) * sizeof(void*));
    EXPECT_EQ(attr->guid, d.iid);
    // The TYPEATTR belongs to the type info and must go back to it, so this comes after the last
    // read of attr.
    info.ReleaseTypeAttr(attr);

    for (std::size_t position = 0; position < members.size(); ++position) {
        const CompiledMember& m = members[position];
        EXPECT_EQ(m.index, position) << d.name;
        // Asserted because the index is used right below to read the table's members.
        ASSERT_LT(m.index, d.memberCount) << d.name;
        const char* name = d.members[m.index].name;
        EXPECT_EQ(m.pointerWord & 1, 1) << d.name << "." << name << " is not a virtual member";
        // The compiler put the member at slot 7 + its position in the table.
        const std::ptrdiff_t offset = m.pointerWord - 1;
        // Example: GetArticoloListino has index 2 in ivklistino, so its slot is 9, its offset 72
        // and its pointer word 73.
        EXPECT_EQ(offset, static_cast<std::ptrdiff_t>((7 + m.index) * sizeof(void*)))
            << d.name << "." << name;
        EXPECT_EQ(m.dispid, d.members[m.index].dispid) << d.name << "." << name;
        FUNCDESC* f = nullptr;
        // The type info must number its functions as the table does; the offset and DISPID it
        // reports are then compared with the compiled ones.
        ASSERT_EQ(info.GetFuncDesc(static_cast<UINT>(m.index), &f), S_OK);
        EXPECT_EQ(f->oVft, offset) << d.name << "." << name;
        EXPECT_EQ(f->memid, m.dispid) << d.name << "." << name;
        info.ReleaseFuncDesc(f);
    }
    // Takes the compiled count and not d.memberCount, so the caller's comparison with the
    // published rows tests the declarations themselves.
    slotsByInterface[d.name] = 7 + static_cast<int>(members.size());
}

TEST(TypeLibrary, VtableOfEveryInterfaceHasTheStandardSlotOrder) {
    // IDispatch's own slots come right after IUnknown's.
    EXPECT_EQ(SlotOffset(&IUnknown::QueryInterface), 0);
    // IUnknown takes slots 0 to 2, so IDispatch starts at 3 and ends with Invoke in slot 6. This
    // is where the 7 used for the first own member comes from.
    EXPECT_EQ(SlotOffset(&IDispatch::GetTypeInfoCount), 3 * 8);
    EXPECT_EQ(SlotOffset(&IDispatch::Invoke), 6 * 8);

    std::map<std::string, int> slots;
    // The lambda exists to unpack the type list into a parameter pack; the fold over the comma
    // operator then calls CheckVtable once for each interface, in list order.
    [&]<class... Interface>(com::TypeList<Interface...>) {
        (CheckVtable(com::InterfaceTraits<Interface>::Desc(), com::InterfaceTraits<Interface>::Info(),
                     CompiledMembers<Interface>(
                         static_cast<typename com::InterfaceTraits<Interface>::Members*>(nullptr)),
                     slots),
         ...);
    }(automation::AllInterfaces{});
    // Fewer names than rows means that an interface is absent from AllInterfaces, shares its name
    // with another, or left CheckVtable early.
    ASSERT_EQ(slots.size(), std::size(kRows));
    // For a name that was not recorded, the subscript would insert 0, which can never equal 7 or
    // more, so a misspelt row fails too.
    for (const Row& row : kRows)
        EXPECT_EQ(slots[row.interfaceName], 7 + row.slots) << row.interfaceName;
}

// Callers that bind by name look up these exact spellings at run time, so unusual ones such as
// DisattivaChacheEsplosione and c_gruppo_vetizione must stay as they are.
TEST(TypeLibrary, MemberSpellingsAndOrderThatTheContractDependsOn) {
    const com::InterfaceDesc& listino = Lib().interfaces[20];
    // The members below are reached by fixed index, so the name is asserted first to make sure
    // that entry 20 is still the interface meant.
    ASSERT_STREQ(listino.name, "ivklistino");
    // GetArticoloListino has DISPID 1 but the third slot.
    EXPECT_STREQ(listino.members[2].name, "GetArticoloListino");
    // The two numbers serve different callers: the vtable uses slot 7 + 2 = 9, while Invoke uses
    // DISPID 1. Sorting the members by DISPID would move the slots.
    EXPECT_EQ(listino.members[2].dispid, 0x1);

    const com::InterfaceDesc& kelo = Lib().interfaces[5];
    EXPECT_STREQ(kelo.members[29].name, "DisattivaChacheEsplosione");
    const com::MemberDesc& pos2 = kelo.members[36];
    ASSERT_STREQ(pos2.name, "GetDatiManigliaPos2");
    // Parameters 9 and 10 are read next, so a shorter list has to stop the test here.
    ASSERT_EQ(pos2.paramCount, 11);
    EXPECT_STREQ(pos2.params[9].name, "Pc_valore_posizione");
    EXPECT_STREQ(pos2.params[10].typeName, "ivkdatimanigliapos");
    // The last parameter is the method's result: an object handed out through an out pointer
    // marked as the return value.
    EXPECT_EQ(pos2.params[10].flags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);

    const com::MemberDesc& extra = Lib().interfaces[6].members[53];
    EXPECT_STREQ(extra.name, "AddGruppoVestizioneExtra");
    EXPECT_STREQ(extra.params[0].name, "c_gruppo_vetizione");
}

// ---------------------------------------------------------------- golden dump

std::string TypeName(VARTYPE vt) {
    static const std::map<VARTYPE, const char*> names = {
        {VT_EMPTY, "EMPTY"},     {VT_I2, "I2"},     {VT_I4, "I4"},
        {VT_R4, "R4"},           {VT_R8, "R8"},     {VT_CY, "CY"},
        {VT_DATE, "DATE"},       {VT_BSTR, "BSTR"}, {VT_DISPATCH, "DISPATCH"},
        {VT_ERROR, "ERROR"},     {VT_BOOL, "BOOL"}, {VT_VARIANT, "VARIANT"},
        {VT_UNKNOWN, "UNKNOWN"}, {VT_I1, "I1"},     {VT_UI1, "UI1"},
        {VT_I8, "I8"},
    };
    // The modifier bits are taken off before the lookup and put back as text below: an array of
    // BSTR by reference becomes "ARRAY BSTR*". A type that is not in the map is written by number,
    // so 19 gives "VT19".
    const VARTYPE base = vt & ~(VT_BYREF | VT_ARRAY);
    const auto it = names.find(base);
    std::string text = it != names.end() ? it->second : "VT" + std::to_string(base);
    if (vt & VT_ARRAY) text = "ARRAY " + text;
    if (vt & VT_BYREF) text += "*";
    return text;
}

// The names come out in the order of the table below whatever the flags, so equal flags always
// give equal text: out with retval is "out,retval", and 0 is "none".
std::string ParamFlags(std::uint16_t flags) {
    std::string text;
    const std::pair<std::uint16_t, const char*> known[] = {{PARAMFLAG_FIN, "in"},
                                                           {PARAMFLAG_FOUT, "out"},
                                                           {PARAMFLAG_FLCID, "lcid"},
                                                           {PARAMFLAG_FRETVAL, "retval"},
                                                           {PARAMFLAG_FOPT, "optional"}};
    for (const auto& [bit, name] : known)
        if (flags & bit) text += (text.empty() ? "" : ",") + std::string(name);
    return text.empty() ? "none" : text;
}

// Lower case and without padding, so 0x409 prints as 0x409. The buffer has room for the longest
// 64-bit value, 18 characters and the terminating null.
std::string Hex(unsigned long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%lx", value);
    return buffer;
}

// The whole table as text: interfaces with identity and flags, every member in vtable order with
// DISPID, kind, and each parameter's name, type and flags; then the coclasses.
std::string DumpTypeLibrary() {
    // Nothing but the table's content goes into the text, no address and no time, so two runs over
    // the same table give the same bytes.
    std::ostringstream out;
    out << "library " << Lib().name << " " << com::GuidToString(Lib().libid) << " " << Lib().majorVersion
        << "." << Lib().minorVersion << " lcid " << Hex(Lib().lcid) << "\n";
    // Indexed by the numeric value of MemberKind, whose values are 1, 2, 4 and 8 as in INVOKEKIND;
    // the empty strings fill the numbers between. A new kind needs its name at its own index.
    const char* kinds[] = {"", "method", "get", "", "put", "", "", "", "putref"};
    for (std::size_t k = 0; k < Lib().interfaceCount; ++k) {
        const com::InterfaceDesc& d = Lib().interfaces[k];
        out << "interface " << d.name << " " << com::GuidToString(d.iid) << " " << d.majorVersion << "."
            << d.minorVersion << " flags " << Hex(d.typeFlags) << " members " << d.memberCount << "\n";
        for (std::size_t m = 0; m < d.memberCount; ++m) {
            const com::MemberDesc& member = d.members[m];
            // The position m is printed too, so a member inserted in the middle changes its own
            // line and every later line of that interface.
            out << "  " << m << " " << Hex(static_cast<unsigned long>(member.dispid)) << " "
                << kinds[static_cast<int>(member.kind)] << " " << member.name << "(";
            for (std::size_t p = 0; p < member.paramCount; ++p) {
                const com::ParamDesc& param = member.params[p];
                out << (p ? ", " : "") << param.name << ": " << TypeName(param.vt);
                if (param.typeName) out << " " << param.typeName;
                out << " [" << ParamFlags(param.flags) << "]";
            }
            out << ")\n";
        }
    }
    // A dash stands for a coclass without a default interface or an implementing class, as for the
    // class of tvkarticoloalias, which is only declared.
    for (std::size_t k = 0; k < Lib().coclassCount; ++k) {
        const com::CoClassDesc& c = Lib().coclasses[k];
        out << "coclass " << c.name << " " << com::GuidToString(c.clsid) << " " << c.majorVersion << "."
            << c.minorVersion << " flags " << Hex(c.typeFlags) << " default "
            << (c.defaultInterface ? c.defaultInterface->name : "-") << " class "
            << (c.implementingClass ? c.implementingClass : "-") << "\n";
    }
    return out.str();
}

TEST(TypeLibrary, TheWholeMemberTableMatchesItsGoldenDump) {
    // Any edit of the table (a name, a DISPID, a kind, a parameter's name, type or flags, the
    // order) changes the dump. After an intended change, run the test once with
    // KELO_UPDATE_GOLDEN=1 to write the new dump, and review its difference.
    const std::string path = std::string(KELO_SOURCE_DIR) + "/tests/automation/golden/type_library.txt";
    const std::string dump = DumpTypeLibrary();
    // Only the presence of the variable counts, so setting it to 0 also rewrites the file.
    if (std::getenv("KELO_UPDATE_GOLDEN") != nullptr) {
        // The stream is a temporary that is closed at the end of this statement, so the file is
        // complete before the skip. GTEST_SKIP then leaves the test, and an update run is reported
        // as skipped and not as passed.
        std::ofstream(path, std::ios::binary) << dump;
        GTEST_SKIP() << "golden dump written to " << path;
    }
    // Binary mode on both sides keeps the line ends as they are, so a golden file with converted
    // line ends counts as different.
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << "missing " << path;
    const std::string golden((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // This comparison decides the result; the loop below only finds the first differing line to
    // show it.
    if (dump == golden) return;
    std::istringstream a(dump), b(golden);
    std::string lineA, lineB;
    for (int line = 1;; ++line) {
        // Both texts are read before either result is tested, which keeps the two in step and lets
        // the shorter one be shown as "(end)".
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) break;
        // The first condition is needed because a text that has ended leaves an empty string,
        // which would pass for an empty line in the other one.
        if (moreA != moreB || lineA != lineB) {
            ADD_FAILURE() << "line " << line << " differs from " << path
                          << "\n  table:  " << (moreA ? lineA : "(end)")
                          << "\n  golden: " << (moreB ? lineB : "(end)");
            // Stops at the first difference, because one inserted member shifts the lines after it
            // and would flood the report.
            break;
        }
    }
    // getline does not show whether the last line ended in a newline. If that is the only
    // difference the loop finds nothing, and the sizes, which differ by one, still fail the test.
    EXPECT_EQ(dump.size(), golden.size());
}

} // namespace
