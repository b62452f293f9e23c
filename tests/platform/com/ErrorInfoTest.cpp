#include "platform/com/ErrorInfo.h"
#include "platform/com/ComPtr.h"
#include "platform/com/MemberBoundary.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

constexpr GUID kSomeIid = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

com::ErrorDetails TakeThreadError() {
    com::ComPtr<IErrorInfo> info;
    EXPECT_EQ(GetErrorInfo(0, info.Out()), S_OK);
    return com::ReadErrorInfo(info.get());
}

TEST(ErrorInfo, RoundTripThroughTheThreadSlot) {
    ASSERT_TRUE(com::SetThreadError("Connessione fallita: è così", kSomeIid,
                                    "vasksoftwarekelozezodaraza.tvkkelo", 7));
    const com::ErrorDetails d = TakeThreadError();
    EXPECT_EQ(d.description, "Connessione fallita: è così");
    EXPECT_EQ(d.source, "vasksoftwarekelozezodaraza.tvkkelo");
    EXPECT_EQ(d.guid, kSomeIid);
    EXPECT_EQ(d.helpContext, 7u);

    // GetErrorInfo hands the object over and clears the slot.
    IErrorInfo* again = reinterpret_cast<IErrorInfo*>(0x1);
    EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);
    EXPECT_EQ(again, nullptr);
}

TEST(ErrorInfo, CreateErrorInfoBuildsAnObjectWithBothInterfaces) {
    com::ComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(create.Out()), S_OK);
    std::u16string text = u"descrizione";
    create->SetDescription(text.data());
    create->SetGUID(kSomeIid);
    com::ComPtr<IErrorInfo> info;
    ASSERT_EQ(create.As(IID_IErrorInfo, info), S_OK);
    ASSERT_EQ(SetErrorInfo(0, info.get()), S_OK);
    info.Reset();
    create.Reset();
    EXPECT_EQ(TakeThreadError().description, "descrizione");
}

TEST(ErrorInfo, EachThreadHasItsOwnErrorInformation) {
    ASSERT_TRUE(com::SetThreadError("main thread", kSomeIid));
    std::string seenByOther = "unset";
    HRESULT otherBefore = E_FAIL;
    std::thread other([&] {
        IErrorInfo* none = nullptr;
        otherBefore = GetErrorInfo(0, &none);
        com::SetThreadError("other thread", kSomeIid);
        com::ComPtr<IErrorInfo> info;
        GetErrorInfo(0, info.Out());
        seenByOther = com::ReadErrorInfo(info.get()).description;
        com::SetThreadError("left behind when the thread ends", kSomeIid);
    });
    other.join();
    EXPECT_EQ(otherBefore, S_FALSE);
    EXPECT_EQ(seenByOther, "other thread");
    EXPECT_EQ(TakeThreadError().description, "main thread");
}

TEST(ErrorInfo, SettingNullClearsTheSlot) {
    com::SetThreadError("x", kSomeIid);
    ASSERT_EQ(SetErrorInfo(0, nullptr), S_OK);
    IErrorInfo* none = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &none), S_FALSE);
}

struct BoundaryCase {
    const char* name;
    std::function<void()> body;
    HRESULT expected;
    const char* description;
};

// Every description is the failure's message followed by one CR LF, whatever line breaks the
// message ended with; the line breaks within it stay.
TEST(MemberBoundary, FailuresBecomeResultsWithErrorInformation) {
    const BoundaryCase cases[] = {
        {"platform failure", [] { throw rtl::Exception("ARTICOLO NON TROVATO"); }, E_UNEXPECTED,
         "ARTICOLO NON TROVATO\r\n"},
        {"standard failure", [] { throw std::out_of_range("Indice fuori lista (3)"); }, E_UNEXPECTED,
         "Indice fuori lista (3)\r\n"},
        {"negative COM code kept", [] { throw com::ComError(E_INVALIDARG, "bad argument"); }, E_INVALIDARG,
         "bad argument\r\n"},
        {"positive code becomes E_UNEXPECTED", [] { throw com::ComError(5, "access denied"); }, E_UNEXPECTED,
         "access denied\r\n"},
        {"anything else", [] { throw 42; }, E_UNEXPECTED, "Unexpected failure\r\n"},
        {"silent abort", [] { throw com::SilentAbort(); }, static_cast<HRESULT>(0xA0004004u),
         "Operation aborted\r\n"},
        {"a message ended by CR LF", [] { throw rtl::Exception("VALORE ESCLUSO\r\n"); }, E_UNEXPECTED,
         "VALORE ESCLUSO\r\n"},
        {"a message and its cause", [] { throw rtl::Exception("ERRORE DI DATABASE\r\nlocked\r\n"); },
         E_UNEXPECTED, "ERRORE DI DATABASE\r\nlocked\r\n"},
        {"a message ended by LF", [] { throw rtl::Exception("riga\n"); }, E_UNEXPECTED, "riga\r\n"},
        {"a message ended by an empty line", [] { throw rtl::Exception("riga\r\n\r\n"); }, E_UNEXPECTED,
         "riga\r\n"},
        {"a message of line breaks only", [] { throw rtl::Exception("\r\n"); }, E_UNEXPECTED,
         "Unexpected failure\r\n"},
    };
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HRESULT hr = com::RunMember(kSomeIid, "src", c.body);
        EXPECT_EQ(hr, c.expected);
        const com::ErrorDetails d = TakeThreadError();
        EXPECT_EQ(d.description, c.description);
        EXPECT_EQ(d.guid, kSomeIid);
        EXPECT_EQ(d.source, "src");
    }
}

TEST(MemberBoundary, SuccessReturnsSOkAndLeavesNoError) {
    SetErrorInfo(0, nullptr);
    int ran = 0;
    EXPECT_EQ(com::RunMember(kSomeIid, "", [&] { ++ran; }), S_OK);
    EXPECT_EQ(ran, 1);
    IErrorInfo* none = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &none), S_FALSE);
}

} // namespace
