#pragma once
// The plug-in runner: runs, one after the other, the active plug-ins an installation registered
// in tab_gestione_plug_in for a named event (or the one plug-in of an id), handing each an XML
// parameter document and reading back its XML result document as named results.
//
// The parameter document: root "Parametri" with text-only children, in this order:
// "Connessione" (the connect string of the primary connection, user and password included),
// "IniFile" (the plug-in's file with the extension ".ini"), "TipoEsecuzioneBatch" ("-1" in batch
// mode, else "0"), "KLUserName", "ClienteVersioni" (the installation's customer code), then one
// element per parameter of Parametri, in order, with the value as text (Null: empty). Every value
// is written whole, with the characters XML 1.0 cannot carry (control characters, the NUL among
// them, U+FFFE, U+FFFF) left out and a byte that is not UTF-8 read as U+FFFD, as the data packet of
// the pass-through writes them (rtl::XmlCharacters), so that the document is well-formed whatever
// the values hold.
// The result document: whatever its root, each child node of the root is one result, its name
// and its text (Null when the node holds more than text); an empty text means no result.
//
// A library plug-in gets the document as UTF-16 text (TKLBFListaDll.h). A program plug-in (".exe")
// gets it in an exchange file, named by its one argument "-F<path>", and writes its result
// document (or, when it fails, an error text) over it; exit code 0 means success. Since the
// document carries the database password, the exchange file lives in a folder made for the run
// that only the user may enter, is readable by the user only, and goes with its folder after the
// run however the run ends; no error text or trace carries the password, in any form the document
// gives it (as it is, or written as XML text, with any of XML's references for any of its
// characters), whatever encoding a plug-in wrote it in: a failed program's text is searched in its
// bytes, at any offset, in UTF-8, in Windows-1252 and in UTF-16 of either order, and hidden there
// before it is decoded, and when it is UTF-16 (with a byte-order mark, or without one when zero
// bytes fill most positions of one parity) in the text it decodes to as well; the zero bytes that
// end it are the padding of a buffer of fixed size, not text, and tell nothing of its encoding. A
// library's text is searched in UTF-8, in Windows-1252 and narrowed from UTF-16. A plug-in's
// failure text (a failed program's exchange file, a library's exception) is shown up to
// LunghezzaMassimaErrore bytes, and of a program's file no more is read than that. A program that
// has not ended within the time limit of the company parameters (TempoMassimoPlugIn) is killed and
// the event fails saying so.
//
// Any failure of a plug-in stops the event and is raised as 112133 naming the plug-in; the
// plug-ins after it do not run.
#include "core/TObjectW9.h"
#include "platform/rtl/Variant.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class KLExcW9;
class TKLBFDll;

// A named value handed to a plug-in, or read back from one.
class TKLParametroPlugIn : public TObjectW9MTest {
public:
    TKLParametroPlugIn(TKLGestoreConnessioni* PGestoreConnessioni, std::string Pnome, rtl::Variant Pvalore)
        : TObjectW9MTest(PGestoreConnessioni), nome(std::move(Pnome)), valore(std::move(Pvalore)) {}
    std::string nome;
    rtl::Variant valore;
};
class TRisultatoPlugIn : public TKLParametroPlugIn {
public:
    using TKLParametroPlugIn::TKLParametroPlugIn;
};

// Named values in the order added; names may repeat.
template <class T> class TKLListaValoriPlugIn : public TObjectW9MTest {
public:
    using TObjectW9MTest::TObjectW9MTest;
    int Count() const { return static_cast<int>(FVoci.size()); }
    const T& Voce(int indice) const { return *FVoci.at(static_cast<std::size_t>(indice)); }
    // Empties the list.
    void LiberaOggetti() { FVoci.clear(); }

protected:
    void Aggiungi(const std::string& Pnome, const rtl::Variant& Pvalore) {
        FVoci.push_back(std::make_unique<T>(FGestoreConnessioni, Pnome, Pvalore));
    }
    std::vector<std::unique_ptr<T>> FVoci;
};

class TKLListaParametriPlugIn : public TKLListaValoriPlugIn<TKLParametroPlugIn> {
public:
    using TKLListaValoriPlugIn::TKLListaValoriPlugIn;
    // Appends a parameter (a copy of the value).
    void Aggiungi(const std::string& NomePar, const rtl::Variant& ValorePar) {
        TKLListaValoriPlugIn::Aggiungi(NomePar, ValorePar);
    }
};

class TKLListaRisultatiPlugIn : public TKLListaValoriPlugIn<TRisultatoPlugIn> {
public:
    using TKLListaValoriPlugIn::TKLListaValoriPlugIn;
    void Aggiungi(const std::string& Pnome, const rtl::Variant& Pvalore) {
        TKLListaValoriPlugIn::Aggiungi(Pnome, Pvalore);
    }
    // The value of the first result of that name; "" when there is none or its value is Null.
    rtl::Variant GetRisultato(const std::string& NomeRisultato) const;
    // Whether a result of that name was read.
    bool EsisteRisultato(const std::string& NomeRisultato) const;
};

// One plug-in of the event: its library entry, shared with the caches that made it.
class TKLBESingoloPlugIn : public TObjectW9MTest {
public:
    TKLBESingoloPlugIn(TKLGestoreConnessioni* PGestoreConnessioni, std::shared_ptr<TKLBFDll> POBJDll)
        : TObjectW9MTest(PGestoreConnessioni), FOBJDll(std::move(POBJDll)) {}
    TKLBFDll* OBJDll() const { return FOBJDll.get(); }

private:
    std::shared_ptr<TKLBFDll> FOBJDll;
};

// The plug-ins of an event by ascending n_ordinamento, then n_id.
class TKLListaSingoloPlugIn : public TObjectW9MTest {
public:
    using TObjectW9MTest::TObjectW9MTest;
    void AddSingoloPlugIn(int Pn_id, int Pn_ordinamento, const std::string& Pc_evento_plug_in,
                          const std::string& Ppath_file, const std::string& Pnome_metodo,
                          const std::string& Pds_plug_in, int Pfg_unload_dll, int Pfg_con_connessione,
                          int Pfg_tipo_operazione);
    int Count() const { return static_cast<int>(FVoci.size()); }
    TKLBESingoloPlugIn* GetSingoloPlugIn(int Pn_idx) const;
    void LiberaOggetti() { FVoci.clear(); }

private:
    std::map<std::pair<int, int>, std::unique_ptr<TKLBESingoloPlugIn>> FVoci;
};

class TKLBEPlugIn : public TObjectW9MTest {
public:
    explicit TKLBEPlugIn(TKLGestoreConnessioni* PGestoreConnessioni)
        : TObjectW9MTest(PGestoreConnessioni), FDatiGestionePlugIn(PGestoreConnessioni) {}
    TKLListaSingoloPlugIn& DatiGestionePlugIn() { return FDatiGestionePlugIn; }

private:
    TKLListaSingoloPlugIn FDatiGestionePlugIn;
};

// Loads the active plug-ins of an event (or of one id) into its list.
class TKLDAPlugIn : public TObjectW9MTest {
public:
    explicit TKLDAPlugIn(TKLGestoreConnessioni* PGestoreConnessioni)
        : TObjectW9MTest(PGestoreConnessioni), FKLBEPlugIn(PGestoreConnessioni) {}
    TKLBEPlugIn& BEPlugIn() { return FKLBEPlugIn; }
    // The event's plug-ins when Pc_evento_plug_in is not empty, else the plug-in Pn_id; rows
    // with fg_attivo other than 1 are left out. The list is filled only once every row was read.
    void CaricaDati(const std::string& Pc_evento_plug_in, int Pn_id);

private:
    TKLBEPlugIn FKLBEPlugIn;
};

class TKLGestorePlugInCST : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TKLGestorePlugInCST";
    // Bytes of a plug-in's failure text that its error shows (the rest is cut, with a note).
    static constexpr std::size_t LunghezzaMassimaErrore = 64 * 1024;

    // Loads the plug-ins of the event (or, with an empty event, of the id) at once.
    TKLGestorePlugInCST(TKLGestoreConnessioni* PGestoreConnessioni, const std::string& Pc_evento_plug_in,
                        int Pn_id);
    ~TKLGestorePlugInCST() override;
    TKLGestorePlugInCST(const TKLGestorePlugInCST&) = delete;
    TKLGestorePlugInCST& operator=(const TKLGestorePlugInCST&) = delete;

    const std::string& c_evento_plug_in() const { return Fc_evento_plug_in; }
    int n_id() const { return Fn_id; }
    TKLListaParametriPlugIn& Parametri() { return FKLParametri; }
    const TKLListaRisultatiPlugIn& Risultati() const { return FKLRisultati; }
    // The result text of the last plug-in run.
    const std::string& RisultatoStringa() const { return FRisultatoStringa; }
    TKLDAPlugIn& DAPlugIn() { return FKLDAPlugIn; }

    // Whether at least one active plug-in was loaded.
    bool EsistePlugInAttivo();
    // Runs every loaded plug-in in order; the result is the last one's (true: it ran and its
    // results were read), false when none is configured. Raises 112133 when a plug-in fails.
    bool GestisciEventoPlugIn();

    // Called before each plug-in with its fg_tipo_operazione; nothing here.
    virtual void PreparaEsecuzione(int Pfg_tipo_operazione);

    // The parameter document for one plug-in (text without indentation).
    std::string GeneraXMLParametri(const TKLBFDll& PDll);
    // Empties the results and reads them from a result text; 112137 when it is not XML.
    void IstanziaRisultati(const std::string& PRisultato);

private:
    bool EseguiPlugIn(TKLBFDll& PDll);
    bool EseguiProgramma(TKLBFDll& PDll, const std::string& PDocumento);
    bool EseguiLibreria(TKLBFDll& PDll, const std::string& PDocumento);
    [[noreturn]] void Solleva112133(const TKLBFDll& PDll, const KLExcW9& PCausa);
    // Every form the database password takes in the parameter document: each password of the
    // connection (as the connect string writes it and as it is meant) as it is and as XML text.
    std::vector<std::string> FormePassword() const;
    // The text with every form of the password replaced by "***".
    std::string SenzaPassword(std::string_view PTesto) const;
    // A plug-in's failure text as an error carries it: the password hidden, and no more than its
    // first LunghezzaMassimaErrore bytes, with a note of how much was cut.
    std::string TestoDiErrore(std::string_view PTesto) const;

    TKLDAPlugIn FKLDAPlugIn;
    TKLListaRisultatiPlugIn FKLRisultati;
    std::string Fc_evento_plug_in;
    int Fn_id;
    std::string FRisultatoStringa;
    TKLListaParametriPlugIn FKLParametri;
};
