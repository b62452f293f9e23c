#include "core/KLAPPENV.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/KLFileIni.h"
#include "core/KLLogSupporto.h"
#include "core/KLMessaggio.h"
#include "core/KLUtilita.h"
#include "core/TKLVaskLogger.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/System.h"

namespace {

constexpr const char* PathLogPredefinito = "%appdata%\\Ombrix\\Kelo";

bool Contains(const std::vector<std::string>& lista, const std::string& voce) {
    return std::find(lista.begin(), lista.end(), voce) != lista.end();
}

std::string HostProgramName() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.filename().string();
}

// "%APPDATA%" and "%ALLUSERSPROFILE%" (any letter case) replaced by the user's
// and the common application-data folder; "\" separators become "/"; the result
// ends with "/".
std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}
std::string ThreeDigits(int n) {
    return (n < 100 ? "0" : "") + TwoDigits(n);
}

// A message or error the error log does not hold yet: written to it when the stack lets it go.
bool DaScrivere(const KLAPPENVItem& item) {
    return (item.FTipo == 2 || item.FTipo == 3) && !item.FScritto;
}

} // namespace

// The computer name is read while the environment is built, before any user (and so any
// language of messages) is known: the failure 105738 carries the compiled text.
// No user yet, so no language: the compiled texts.
KLAPPENV::KLAPPENV() : A_c_pc(KLNomeComputer(KLLinguaCompilata)) {}

KLAPPENV::~KLAPPENV() {
    TKLVaskLogger::ForgetOwner(this);
}

const KLAPPENVItem& KLAPPENV::StackItem(int index) const {
    if (index < 0 || index >= StackCount())
        throw rtl::EListError("Indice dello stack dei messaggi fuori dai limiti (" + std::to_string(index) +
                              ")");
    return *A_stack_msg[static_cast<std::size_t>(index)];
}

bool KLAPPENV::DaRegistrare(const std::string& Argomento, const std::string& Classe, int Tipo) const {
    if (Tipo == 2 || Tipo == 3) return true;
    if (Tipo != 1 || !A_fg_debugging) return false;
    const bool argomento = Contains(A_argomenti, rtl::LowerCase(Argomento)) || Contains(A_argomenti, "*");
    const bool classe = Contains(A_classe, rtl::LowerCase(Classe)) || Contains(A_classe, "*");
    return argomento && classe;
}

void KLAPPENV::Aggiungi(std::unique_ptr<KLAPPENVItem> item) {
    // A verbose item is only traced, never kept.
    if (item->FTipo == 1) return;
    FaiPosto();
    A_stack_msg.push_back(std::move(item));
}

void KLAPPENV::FaiPosto() {
    if (A_stack_msg.size() < static_cast<std::size_t>(StackLimit)) return;
    // The oldest items leave first, then those not written yet are written: a record that cannot
    // be written leaves its failure on the stack, which the last step below bounds too.
    const std::size_t uscenti = A_stack_msg.size() - static_cast<std::size_t>(StackLimit) + 1;
    std::vector<std::unique_ptr<KLAPPENVItem>> vecchi(
        std::make_move_iterator(A_stack_msg.begin()),
        std::make_move_iterator(A_stack_msg.begin() + static_cast<std::ptrdiff_t>(uscenti)));
    A_stack_msg.erase(A_stack_msg.begin(), A_stack_msg.begin() + static_cast<std::ptrdiff_t>(uscenti));
    for (const auto& vecchio : vecchi)
        if (DaScrivere(*vecchio)) ScriviElemento(*vecchio);
    // Failures of a log that cannot be written (the records above are lost with them).
    if (A_stack_msg.size() >= static_cast<std::size_t>(StackLimit))
        A_stack_msg.erase(A_stack_msg.begin(),
                          A_stack_msg.end() - static_cast<std::ptrdiff_t>(StackLimit) + 1);
}

void KLAPPENV::AddInStack(const std::string& Argomento, const std::string& Classe, int Tipo, int IDMessaggio,
                          std::initializer_list<rtl::Variant> Parametri, int IDMessaggioRegistrato) {
    AddInStack(Argomento, Classe, Tipo, IDMessaggio,
               std::span<const rtl::Variant>(Parametri.begin(), Parametri.size()), IDMessaggioRegistrato);
}

void KLAPPENV::AddInStack(const std::string& Argomento, const std::string& Classe, int Tipo, int IDMessaggio,
                          std::span<const rtl::Variant> Parametri, int IDMessaggioRegistrato) {
    if (!DaRegistrare(Argomento, Classe, Tipo)) return;
    auto item = std::make_unique<KLAPPENVItem>();
    item->FClasse = Classe;
    item->FArgomento = Argomento;
    item->FTipo = Tipo;
    item->FIDMessaggio = IDMessaggioRegistrato > 0 ? IDMessaggioRegistrato : IDMessaggio;
    try {
        item->FMessaggio = KLMessaggioDaIndice(IDMessaggio, Parametri, FLinguaMessaggi);
        ScriviSubito(*item);
    } catch (...) {
        Aggiungi(std::move(item));
        throw;
    }
    Aggiungi(std::move(item));
}

void KLAPPENV::AddInStackStr(const std::string& Argomento, const std::string& Classe,
                             const std::string& Messaggio, int Tipo) {
    if (!DaRegistrare(Argomento, Classe, Tipo)) return;
    auto item = std::make_unique<KLAPPENVItem>();
    item->FClasse = Classe;
    item->FArgomento = Argomento;
    item->FTipo = Tipo;
    item->FMessaggio = Messaggio;
    try {
        ScriviSubito(*item);
    } catch (...) {
        Aggiungi(std::move(item));
        throw;
    }
    Aggiungi(std::move(item));
}

void KLAPPENV::ScriviSubito(KLAPPENVItem& item) {
    if (!A_fg_debugging && item.FTipo != 3) return;
    ScriviElemento(item);
    // A message or error written now is not written again when the stack is flushed: each
    // failure stands once in the error log.
    item.FScritto = item.FTipo == 2 || item.FTipo == 3;
}

void KLAPPENV::ScriviElemento(const KLAPPENVItem& item) {
    if (item.FTipo == 1) {
        auto& logger = TKLVaskLogger::GetInstance();
        if (!logger.Active()) logger.SetActiveFor(this, true);
        logger.Trace(item.FClasse + "." + item.FArgomento, item.FMessaggio, this);
    } else if (item.FTipo == 2 || item.FTipo == 3) {
        ScriviSuLog(Fc_utente, A_c_pc, item.FArgomento, item.FClasse, 0, item.FMessaggio, "VERBOSE");
    }
}

void KLAPPENV::ResetStack(const std::string& p_procedura) {
    FProcedura = p_procedura;
    A_stack_msg.clear();
    if (!A_stack_msg_2.empty()) {
        AddInStack("*", ClassName, 2, 115419);
        for (const auto& earlier : A_stack_msg_2)
            A_stack_msg.push_back(std::make_unique<KLAPPENVItem>(*earlier));
        A_stack_msg_2.clear();
    }
}

void KLAPPENV::SvuotaSuLog() {
    // Items that writing adds (failures of the error log) are not written again; items already
    // written when they were added (errors, and messages while tracing) are not written twice.
    const std::size_t count = A_stack_msg.size();
    for (std::size_t i = 0; i < count; ++i) {
        KLAPPENVItem& item = *A_stack_msg[i];
        if (DaScrivere(item)) {
            ScriviElemento(item);
            item.FScritto = true;
        }
    }
    ResetStack("");
}

void KLAPPENV::AssegnaDebugging(bool pb_Debug) {
    auto& logger = TKLVaskLogger::GetInstance();
    A_fg_debugging = pb_Debug;
    logger.SetActiveFor(this, pb_Debug);
    if (!pb_Debug) return;
    try {
        logger.Init(this);
    } catch (...) {
        // Tracing that cannot open its file stays off.
        A_fg_debugging = false;
        logger.SetActiveFor(this, false);
        throw;
    }
}

std::string KLAPPENV::GetFileLogUtente() {
    if (!FKL_APPLICATION_LOG_FILE.empty()) return FKL_APPLICATION_LOG_FILE;
    std::string cartella = PathLogPredefinito;
    try {
        std::string pathIni;
        KLTrovaFileIni("ERROR.INI", pathIni);
        if (!pathIni.empty())
            cartella = rtl::IniFile(pathIni).ReadString("DESTINAZIONE_LOG", "Path", cartella);
    } catch (const std::exception&) {
        // An unreadable ERROR.INI counts as absent: the default folder is used.
        cartella = PathLogPredefinito;
    }
    if (cartella == PathLogPredefinito) cartella += "\\Log";
    cartella = ExpandIniFolder(cartella);
    CreateFolders(cartella);

    int y, m, d, h, mi, s, ms;
    const rtl::TDateTime now = rtl::Now();
    rtl::DecodeDate(now, y, m, d);
    rtl::DecodeTime(now, h, mi, s, ms);
    const std::string dataOra = std::to_string(y) + "-" + TwoDigits(m) + "-" + TwoDigits(d) + " " +
                                TwoDigits(h) + "." + TwoDigits(mi) + "." + TwoDigits(s) + "." +
                                ThreeDigits(ms);
    const std::string nome =
        Fc_utente + rtl::LowerCase(HostProgramName()) + dataOra + rtl::LowerCase(NewGuidText()) + ".txt";
    FKL_APPLICATION_LOG_FILE = cartella + KLPulisciNomeFile(nome);
    return FKL_APPLICATION_LOG_FILE;
}

void KLAPPENV::ScriviSuLog(const std::string& Putente, const std::string& Ppc, const std::string& Pargomento,
                           const std::string& Pclassname, int Perrore, const std::string& Pmessaggio,
                           const std::string& Pds_aggiuntiva) {
    try {
        const std::string file = GetFileLogUtente();
        const bool nuovo = !std::filesystem::exists(file);
        std::ofstream out(file, std::ios::binary | std::ios::app);
        if (!out) throw rtl::EInOutError("Impossibile aprire il file di log \"" + file + "\"");
        std::string testo;
        if (nuovo)
            testo = "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<Vask.Log>\r\n"
                    "<!--Spostare la seguente riga alla fine del file per visualizzarlo come xml-->\r\n"
                    "</Vask.Log>\r\n\r\n";
        int y, m, d, h, mi, s, ms;
        const rtl::TDateTime now = rtl::Now();
        rtl::DecodeDate(now, y, m, d);
        rtl::DecodeTime(now, h, mi, s, ms);
        const std::string dataOra = TwoDigits(d) + "-" + TwoDigits(m) + "-" + std::to_string(y) + " " +
                                    TwoDigits(h) + ":" + TwoDigits(mi) + ":" + TwoDigits(s) + ":" +
                                    ThreeDigits(ms);
        // Each value is written as XML text: what the caller's texts hold (an article code, a
        // database message) cannot close an element or add a record, and the file stays
        // well-formed. Passwords are masked in each value before it is escaped, so that the
        // masking reads the value as written.
        std::string record = "<recordlog>";
        const auto campo = [&record](const char* nome, const std::string& valore) {
            record += std::string(" <") + nome + "> ";
            rtl::AppendXmlEscaped(record, TextForLog(valore));
            record += std::string(" </") + nome + "> ";
        };
        campo("datetime", dataOra);
        campo("username", Putente);
        campo("pc", Ppc);
        campo("argomento", Pargomento);
        campo("classname", Pclassname);
        campo("errornumber", std::to_string(Perrore));
        campo("message", Pmessaggio);
        campo("extendedmessage", Pds_aggiuntiva);
        record += "</recordlog>";
        testo += record + "\r\n";
        out << testo;
        out.flush();
        if (!out) throw rtl::EInOutError("Scrittura sul file di log \"" + file + "\" non riuscita");
    } catch (const std::exception& e) {
        // The record is lost; the failure is kept on the stack, without another
        // attempt to write it.
        auto item = std::make_unique<KLAPPENVItem>();
        item->FClasse = ClassName;
        item->FArgomento = "*";
        item->FTipo = 2;
        item->FIDMessaggio = 100047;
        item->FMessaggio = KLMessaggioDaIndice(100047, std::vector<rtl::Variant>{e.what()}, FLinguaMessaggi);
        A_stack_msg.push_back(std::move(item));
    }
}
