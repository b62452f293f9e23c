// Bad input through IDispatch::Invoke on the dressing wrappers, one table: wrong argument
// counts and types, null BSTRs, positions outside a list, members a wrapper does not have, and
// wrappers whose object was freed. Each case gets the automation result and text it should,
// and the dressing is left as it was.
#include "automation/DispatchCallProva.h"
#include "automation/WrapperProva.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using dispatchcall::Call;
using dispatchcall::NullText;
using V = com::Variant;

// The variant only borrows the address, and clearing a by-reference variant frees nothing, so the
// LONG must outlive the call. A local inside an argument lambda would be gone by then.
V I4ByRef(LONG* value) {
    V v;
    v.vt = VT_I4 | VT_BYREF;
    v.plVal = value;
    return v;
}

// Rows fill these fields by position, so a new field belongs at the end, with a default. Success
// rows stop after hr, while a row that gives argErr must also spell out scode and text to reach
// it.
struct Case {
    const char* what;
    // The test compares this text with "list" and "category" only. Anything else, a misspelling
    // included, selects the values list.
    const char* object; // "list" (the dressing's categories), "category" (MAN), "values" (MAN's values)
    const char* member;
    WORD flags;
    // A function rather than a ready vector, so the arguments are built when the row's test runs
    // and can then be moved into the call.
    std::function<std::vector<V>()> args;
    HRESULT hr;
    // For DISP_E_EXCEPTION: the result code and the text in EXCEPINFO; for a type error: the
    // argument in error.
    SCODE scode = S_OK;
    // Looked for anywhere in the description, and only when hr is DISP_E_EXCEPTION.
    std::string text = {};
    // The default means "do not check". Zero cannot serve for that, since it is the index of the
    // first argument, which the type error rows expect.
    UINT argErr = ~0u;
};

// Script hosts often cannot tell a property read from a method call and send both flags, so one
// constant serves Count as well as GetCategoria.
constexpr WORD kGet = DISPATCH_PROPERTYGET | DISPATCH_METHOD;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;
// Static storage gives I4ByRef an address that stays valid for the whole run, and lets the row's
// lambda use it without a capture.
LONG g_one = 1;

// The positions rest on the test dressing: COL at 0 and MAN at 1, so 2 is the first position past
// the end. 1e12 is beyond the LONG maximum of 2147483647 and fails in coercion, before any list is
// read. VARIANT_TRUE is -1, so true gets through coercion and is refused by the list's own bounds
// check.
const Case kCases[] = {
    {"position as a number", "list", "GetCategoria", kGet, [] { return std::vector<V>{V::I4(1)}; }, S_OK},
    {"position as a text of digits", "list", "GetCategoria", kGet,
     [] { return std::vector<V>{V::Text("1")}; }, S_OK},
    {"position by reference", "list", "GetCategoria", kGet, [] { return std::vector<V>{I4ByRef(&g_one)}; },
     S_OK},
    {"no position", "list", "GetCategoria", kGet, [] { return std::vector<V>{}; }, DISP_E_PARAMNOTOPTIONAL},
    {"two positions", "list", "GetCategoria", kGet,
     [] {
         // Either number alone would be a good position, so only the count can be what is refused.
         return std::vector<V>{V::I4(0), V::I4(1)};
     },
     DISP_E_BADPARAMCOUNT},
    {"a text for a position", "list", "GetCategoria", kGet, [] { return std::vector<V>{V::Text("primo")}; },
     DISP_E_TYPEMISMATCH, S_OK, "", 0},
    {"a null text for a position", "list", "GetCategoria", kGet, [] { return std::vector<V>{NullText()}; },
     DISP_E_TYPEMISMATCH, S_OK, "", 0},
    {"a position beyond 32 bits", "list", "GetCategoria", kGet, [] { return std::vector<V>{V::R8(1e12)}; },
     DISP_E_OVERFLOW, S_OK, "", 0},
    {"an object for a position", "list", "GetCategoria", kGet,
     [] { return std::vector<V>{V::Dispatch(nullptr)}; }, DISP_E_TYPEMISMATCH, S_OK, "", 0},
    {"a position after the last", "list", "GetCategoria", kGet, [] { return std::vector<V>{V::I4(2)}; },
     DISP_E_EXCEPTION, E_UNEXPECTED, "List index out of bounds (2)"},
    {"a negative position", "values", "GetValore", kGet, [] { return std::vector<V>{V::I4(-1)}; },
     DISP_E_EXCEPTION, E_UNEXPECTED, "List index out of bounds (-1)"},
    {"true as a position (-1)", "values", "GetValore", kGet, [] { return std::vector<V>{V::Bool(true)}; },
     DISP_E_EXCEPTION, E_UNEXPECTED, "List index out of bounds (-1)"},
    {"a put on a get-only member", "list", "Count", kPut, [] { return std::vector<V>{V::I4(3)}; },
     DISP_E_MEMBERNOTFOUND},
    {"a put on a get-only member of a category", "category", "c_categoria", kPut,
     [] { return std::vector<V>{V::Text("X")}; }, DISP_E_MEMBERNOTFOUND},
    {"a null text for a code", "category", "ValorePresente", kGet, [] { return std::vector<V>{NullText()}; },
     S_OK},
    // No value has the empty code: refused as any value the category does not admit.
    {"a null text added as a multiple value", "category", "AggiungiValoreMultiplo", DISPATCH_METHOD,
     [] { return std::vector<V>{NullText()}; }, DISP_E_EXCEPTION, E_UNEXPECTED, "GMAN-"},
    // Coerced to the text "5", a value the group does not have.
    {"a number chosen as a value", "category", "c_valore_impostato", kPut,
     [] { return std::vector<V>{V::I4(5)}; }, DISP_E_EXCEPTION, E_UNEXPECTED, "GMAN-5"},
    {"a value the rules exclude", "category", "c_valore_impostato", kPut,
     [] { return std::vector<V>{V::Text("M02")}; }, DISP_E_EXCEPTION, E_UNEXPECTED, "ESCLUSO DA REGOLE"},
    {"a choice with no value", "category", "c_valore_impostato", kPut, [] { return std::vector<V>{}; },
     DISP_E_PARAMNOTOPTIONAL},
};

// GoogleTest builds a new fixture for each row, so a row that did change its dressing could not
// affect the next one.
class WrapperInvoke : public ::testing::TestWithParam<Case>, public wrappertest::DressedElement {};

TEST_P(WrapperInvoke, BadInputGetsTheAutomationResultAndChangesNothing) {
    const Case& c = GetParam();
    SCOPED_TRACE(c.what);
    // The wrappers below are made from dressing_, which is null until Load has run.
    Load();
    com::ComPtr<ivklistacategoria> list = Categories();
    com::ComPtr<ivkcategoria> man = Category(1);
    com::ComPtr<ivklistavalore> values = wrappertest::Property(man.get(), &ivkcategoria::get_ListaValori);
    // The branches have three different interface types, so each is cast to IDispatch to give the
    // conditional one type. The pointer is borrowed: list, man and values hold the references
    // until the test ends.
    IDispatch* object = std::string(c.object) == "list"       ? static_cast<IDispatch*>(list.get())
                        : std::string(c.object) == "category" ? static_cast<IDispatch*>(man.get())
                                                              : static_cast<IDispatch*>(values.get());
    // Read after Load, which runs a cascade of its own, so the comparison below counts only what
    // the call caused.
    const int cascades = dressing_->cascate;

    const dispatchcall::Outcome out = Call(object, c.member, c.flags, c.args());
    EXPECT_EQ(out.hr, c.hr) << out.description;
    if (c.hr == DISP_E_EXCEPTION) {
        EXPECT_EQ(out.scode, c.scode);
        // A substring is enough because the message may carry more words around the part the row
        // names.
        EXPECT_NE(out.description.find(c.text), std::string::npos) << out.description;
    }
    if (c.argErr != ~0u) {
        EXPECT_EQ(out.argErr, c.argErr);
    }
    // Rows that succeed are checked for their hr alone; the state checks apply to refused calls.
    if (c.hr != S_OK) {
        EXPECT_EQ(out.result.vt, VT_EMPTY) << "no result from a failed call";
        EXPECT_EQ(dressing_->cascate, cascades) << "a refused call runs no cascade";
        // With BIA chosen for COL, MAN admits M01 alone. That is why the row choosing M02 is
        // refused by the rules, and why both facts must still hold after a refusal.
        EXPECT_EQ(dressing_->Scelto("COL"), "BIA");
        EXPECT_EQ(dressing_->Ammessi("MAN"), "M01");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WrapperInvoke, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // row's text cannot be used. The index counts from 0: Case5 is "a
                             // text for a position". A row inserted in the middle renumbers those
                             // after it.
                             return "Case" + std::to_string(info.index);
                         });

class WrapperInvokeFreed : public ::testing::Test, public wrappertest::DressedElement {};

TEST_F(WrapperInvokeFreed, EveryMemberOfAFreedWrapperIsAnExceptionWithTheText) {
    Load();
    com::ComPtr<ivklistacategoria> list = Categories();
    com::ComPtr<ivkcategoria> man = Category(1);
    // The wrappers are taken first and then outlive their dressing. If they shared its ownership,
    // it would survive this reset and the calls below would succeed.
    dressing_.reset();
    // Every member of the category, by its DISPID, with arguments of its declared types.
    const com::InterfaceDesc& desc = com::InterfaceTraits<ivkcategoria>::Desc();
    // Walking the descriptor table covers a member added to the interface later without a change
    // here.
    for (std::size_t m = 0; m < desc.memberCount; ++m) {
        const com::MemberDesc& member = desc.members[m];
        SCOPED_TRACE(member.name);
        std::vector<V> args;
        // The arguments must suit the declared types, or a coercion error would come back instead
        // of the freed text.
        for (std::size_t p = 0; p < member.InCount(); ++p)
            args.push_back(member.params[p].vt == VT_BSTR ? V::Text("M01") : V::I4(0));
        const WORD flags = member.kind == com::MemberKind::PropPut ? kPut : kGet;
        const dispatchcall::Outcome out = Call(man.get(), member.dispid, flags, std::move(args));
        EXPECT_EQ(out.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(out.scode, E_UNEXPECTED);
        EXPECT_EQ(out.description, std::string(automation::kOggettoLiberato) + "\r\n");
    }
    const dispatchcall::Outcome count = dispatchcall::Get(list.get(), "Count");
    EXPECT_EQ(count.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(count.description, std::string(automation::kOggettoLiberato) + "\r\n");
}

TEST_F(WrapperInvokeFreed, NamesAndNamedPositionsResolveOnEveryWrapper) {
    Load();
    com::ComPtr<ivklistacategoria> list = Categories();
    // GetIDsOfNames takes pointers to non-const characters, so the names sit in strings whose
    // buffers can be passed.
    std::u16string member = u"GetCategoria", param = u"pn_IDX"; // names match without case
    // The first name is the member and those after it are its parameters, so ids[1] receives the
    // DISPID of the position parameter.
    LPOLESTR names[] = {member.data(), param.data()};
    DISPID ids[2] = {0, 0};
    ASSERT_EQ(list->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
    V position = V::I4(1);
    // One argument, and it is named: ids[1] says which parameter the value is for, in place of its
    // order.
    DISPPARAMS dp{&position, &ids[1], 1, 1};
    V result;
    ASSERT_EQ(list->Invoke(ids[0], IID_NULL, 0, DISPATCH_METHOD, &dp, &result, nullptr, nullptr), S_OK);
    // A fatal check, because the lines below read pdispVal, which means nothing for another
    // variant type.
    ASSERT_EQ(result.vt, VT_DISPATCH);
    EXPECT_EQ(dispatchcall::Text(dispatchcall::Get(result.pdispVal, "c_categoria")), "MAN");
    for (const char* name : {"ValorePresente", "fg_tipo_ricerca", "ListaCategorieDaCuiDipendo"})
        EXPECT_NE(dispatchcall::Id(result.pdispVal, name), DISPID_UNKNOWN) << name;
    // The returned object must answer with the category's names only, not with those of the list
    // it came from.
    EXPECT_EQ(dispatchcall::Id(result.pdispVal, "GetCategoria"), DISPID_UNKNOWN) << "not a category member";
}

} // namespace
