#pragma once
// The message catalogue: every text the system shows, records or raises is a
// numbered entry (100001 to 115782) with placeholders "@1" ... "@n" for its
// arguments.
//
// Compiled texts are immutable and shared by the whole process. Texts read from
// `tab_messaggi` for a language are kept in one table per language code, also
// shared by the whole process; a look-up names the language it wants, so two
// root objects whose users speak different languages never see each other's
// texts.
//
// Every look-up names its language: there is no form without one, so a text that
// reaches a user cannot be made in the compiled language by omission. Code that
// has an environment passes the language of that environment
// (KLAPPENV::LinguaMessaggi); code that runs where no user exists yet passes
// KLLinguaCompilata.
#include <array>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/rtl/Variant.h"

class KLDatabase;

// First and last number of the catalogue.
inline constexpr int KLPrimoMessaggio = 100001;
inline constexpr int KLUltimoMessaggio = 115782;

// The language of the compiled texts, for texts made where no user (and so no
// language) exists: an environment being created, process-wide tables.
inline const std::string KLLinguaCompilata;

// The text of message PNumero in the language PLingua with its placeholders
// replaced: the text loaded for that language when there is one, else the
// compiled text.
std::string KLMessaggio(const std::string& PLingua, int PNumero,
                        std::initializer_list<rtl::Variant> PArgomenti = {});

// The look-up behind KLMessaggio with an argument list built at run time.
std::string KLMessaggioDaIndice(int PNumero, std::span<const rtl::Variant> PArgomenti,
                                const std::string& PLingua);

// The text of message PNumero before substitution. Numbers outside the catalogue
// give "INDICE NON VALIDO " followed by PNumero - 100000. Numbers of the catalogue
// that have no text of their own give "MESSAGGIO <n>" followed by one placeholder
// per argument, so the arguments of the caller stay visible.
std::string MessageText(int PNumero, const std::string& PLingua, std::size_t PNumeroArgomenti = 0);

// Replaces "@k" by argument k, for k from the number of arguments down to 1.
std::string KLSostituisciParametri(std::string PTesto, std::span<const rtl::Variant> PArgomenti);

// The text form of one argument.
std::string KLValoreParametro(const rtl::Variant& PArgomento);

// The text of the number paired with the first code equal to PCodice; 105741
// "NESSUNA DESCRIZIONE" when no code matches.
std::string KLMessaggioDaCodice(const std::vector<int>& PNumeri, const std::vector<int>& PCodici, int PCodice,
                                const std::string& PLingua);

// Loads the texts of language PLingua (falling back to the neutral language "*")
// from `tab_messaggi` on the given connection, replacing what was loaded before
// for that language. On failure the texts loaded before are kept.
void KLCaricaMessaggiLingua(KLDatabase& PConnection, const std::string& PLingua);

// Installs the texts of a language (number -> text) as KLCaricaMessaggiLingua
// does after reading them. Numbers outside the catalogue are ignored.
void SetLanguageMessages(const std::string& PLingua, std::map<int, std::string> PTesti);

// Forgets every loaded language (library unload, tests).
void FreeLanguageMessages();

// Operator keyword table: ">", ">=", "<", "<=", "=", "<>", "WORDS", "LIKE", and the
// compiled texts of 107000 "LIBERO" and 107001 "SQL-LIBERO".
const std::array<std::string, 10>& OperatorKeywords();

// The compiled texts the catalogue holds, sorted by number (numbers absent from
// this table get the generic text).
struct KLTestoCompilato {
    int Numero;
    const char* Testo;
};
std::span<const KLTestoCompilato> CompiledTexts();
