#pragma once
// The application environment of one connection manager: execution mode,
// computer and database user, the trace switch with its topic and class
// filters, and the stack of messages produced during a call. Errors are written
// to the user's error log at once; other messages wait until the stack is
// flushed; verbose messages go only to the trace log. Each item is written once.
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/rtl/Variant.h"

enum class KLtyModalitaAPPENV { tymodInterattivo, tymodBatch };

// One stacked message. FTipo: 1 verbose, 2 message, 3 error.
class KLAPPENVItem {
public:
    std::string FClasse;
    std::string FArgomento;
    std::string FMessaggio;
    int FTipo = 0;
    int FIDMessaggio = 0;
    bool FMessaggioElaborato = false;
    // Written to the error log already (an error when it was added, a message while tracing).
    bool FScritto = false;

    const std::string& Classe() const { return FClasse; }
    const std::string& Argomento() const { return FArgomento; }
    const std::string& Messaggio() const { return FMessaggio; }
    int Tipo() const { return FTipo; }
    int IDMessaggio() const { return FIDMessaggio; }
    bool MessaggioElaborato() const { return FMessaggioElaborato; }
};

class KLAPPENV {
public:
    KLAPPENV();
    virtual ~KLAPPENV();
    KLAPPENV(const KLAPPENV&) = delete;
    KLAPPENV& operator=(const KLAPPENV&) = delete;

    // Class name written with failures of the error log.
    static constexpr const char* ClassName = "KLAPPENV";

    bool fg_debugging() const { return A_fg_debugging; }
    KLtyModalitaAPPENV fg_esecuzione() const { return A_fg_esecuzione; }
    void set_fg_esecuzione(KLtyModalitaAPPENV value) { A_fg_esecuzione = value; }
    bool Interattivo() const { return A_fg_esecuzione == KLtyModalitaAPPENV::tymodInterattivo; }
    const std::string& c_pc() const { return A_c_pc; }
    void set_c_pc(std::string value) { A_c_pc = std::move(value); }
    const std::string& language() const { return A_language; }
    void set_language(std::string value) { A_language = std::move(value); }
    const std::string& c_utente() const { return Fc_utente; }
    void set_c_utente(std::string value) { Fc_utente = std::move(value); }
    const std::string& programma_chiamante() const { return Fprogramma_chiamante; }
    void set_programma_chiamante(std::string value) { Fprogramma_chiamante = std::move(value); }
    bool MostraAvanzamentoStampa() const { return FMostraAvanzamentoStampa; }
    void SetMostraAvanzamentoStampa(bool value) { FMostraAvanzamentoStampa = value; }
    const std::string& Procedura() const { return FProcedura; }
    int IdMessaggio() const { return FIdMessaggio; }
    void SetIdMessaggio(int value) { FIdMessaggio = value; }

    // Language of the messages of this environment's user (empty: the compiled
    // texts). Set with the user; every catalogue text this environment records,
    // and every exception raised with it, is in that language.
    const std::string& LinguaMessaggi() const { return FLinguaMessaggi; }
    void SetLinguaMessaggi(std::string value) { FLinguaMessaggi = std::move(value); }

    // Trace filters: lower-case topics and class names ("*" matches all).
    std::vector<std::string>& argomenti() { return A_argomenti; }
    std::vector<std::string>& classe() { return A_classe; }

    // The most items the stack keeps. It is emptied when a failure is logged or the root object is
    // reset; between the two a design program's day (refused choices on elements made and released
    // all day long) would add without end. Beyond it the oldest item goes, written to the error
    // log first when it is a message the log does not hold yet: the log still gets every message
    // once, and the stack keeps the latest, those of the call that failed among them.
    static constexpr int StackLimit = 1000;

    // The stack: messages in the order they were added (the latest StackLimit).
    int StackCount() const { return static_cast<int>(A_stack_msg.size()); }
    const KLAPPENVItem& StackItem(int index) const;
    // Earlier messages, put back by ResetStack.
    std::vector<std::unique_ptr<KLAPPENVItem>>& stack_msg_2() { return A_stack_msg_2; }

    // Records catalogue message IDMessaggio with its arguments;
    // IDMessaggioRegistrato, when greater than 0, is the number kept in the item.
    void AddInStack(const std::string& Argomento, const std::string& Classe, int Tipo, int IDMessaggio,
                    std::initializer_list<rtl::Variant> Parametri = {}, int IDMessaggioRegistrato = 0);
    void AddInStack(const std::string& Argomento, const std::string& Classe, int Tipo, int IDMessaggio,
                    std::span<const rtl::Variant> Parametri, int IDMessaggioRegistrato);
    // Records a ready text (item number 0).
    void AddInStackStr(const std::string& Argomento, const std::string& Classe, const std::string& Messaggio,
                       int Tipo);

    void ResetStack(const std::string& p_procedura);
    // Writes every message and error of the stack that is not in the error log yet (errors are
    // written when they are added), then empties the stack.
    void SvuotaSuLog();
    void AssegnaDebugging(bool pb_Debug);
    // Appends one record to the error log (creating it with its header).
    void ScriviSuLog(const std::string& Putente, const std::string& Ppc, const std::string& Pargomento,
                     const std::string& Pclassname, int Perrore, const std::string& Pmessaggio,
                     const std::string& Pds_aggiuntiva);
    // Path of this environment's error-log file, fixed on first use.
    std::string GetFileLogUtente();

    bool DaRegistrare(const std::string& Argomento, const std::string& Classe, int Tipo) const;
    void ScriviElemento(const KLAPPENVItem& item);

private:
    void Aggiungi(std::unique_ptr<KLAPPENVItem> item);
    // Makes room for one more item (see StackLimit).
    void FaiPosto();
    // Writes a new item at once when it is an error or tracing is on, and marks it written.
    void ScriviSubito(KLAPPENVItem& item);

    bool A_fg_debugging = false;
    KLtyModalitaAPPENV A_fg_esecuzione = KLtyModalitaAPPENV::tymodInterattivo;
    std::string A_c_pc;
    std::string A_language = "us_english";
    std::vector<std::unique_ptr<KLAPPENVItem>> A_stack_msg;
    std::string Fc_utente = "*";
    std::string Fprogramma_chiamante;
    std::string FKL_APPLICATION_LOG_FILE;
    std::vector<std::string> A_argomenti;
    std::vector<std::string> A_classe;
    bool FMostraAvanzamentoStampa = true;
    std::string FProcedura;
    int FIdMessaggio = 0;
    std::vector<std::unique_ptr<KLAPPENVItem>> A_stack_msg_2;
    std::string FLinguaMessaggi;
};
