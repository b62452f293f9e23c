#include "automation/TKLListaDatoPersonalizzato.h"

#include "automation/TW9comGestoreBase.h"
#include "catalogue/TKLArticoliScopo.h"
#include "catalogue/TKLTabPersTipologiaArticoliBase.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/KLDBUtili.h"
#include "core/KLDatabase.h"
#include "core/KLUtilita.h"
#include "core/Rounding.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "dressing/TKLGestoreVariabiliScript.h"
#include "dressing/TW9comVestizione.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace {

const char* const SqlSelezione = KL_SQL_PART("SELECT * FROM ");
const char* const SqlSchedaSecondaria = KL_SQL_PART("WHERE c_scheda_secondaria = :c_scheda ");
const char* const SqlArticolo = KL_SQL_PART("AND c_articolo = :c_articolo ");
const char* const SqlMagazzino = KL_SQL_PART("AND c_magazzino = :c_magazzino ");
const char* const SqlChiave = KL_SQL_PART("WHERE chiave = :c_chiave ");
KL_SQL_SAMPLE("SELECT * FROM [vdu_maniglia_forma] WHERE chiave = :c_chiave ");
KL_SQL_SAMPLE("SELECT * FROM [articolo_scheda_tecnica] WHERE c_scheda_secondaria = :c_scheda "
              "AND c_articolo = :c_articolo ");

// Columns of a custom table that make its key, not data.
bool ColonnaDiChiave(const std::string& PColonna) {
    static const char* const chiave[] = {"chiave",
                                         "c_magazzino",
                                         "c_articolo",
                                         "c_scheda_secondaria",
                                         "c_famiglia",
                                         "c_modello",
                                         "c_gruppo_categoria_1",
                                         "c_valore_1",
                                         "c_gruppo_categoria_2",
                                         "c_valore_2",
                                         "c_gruppo_categoria_3",
                                         "c_valore_3",
                                         "c_satellite",
                                         "fg_valido"};
    return std::any_of(std::begin(chiave), std::end(chiave),
                       [&](const char* c) { return rtl::SameText(PColonna, c); });
}

// The kinds of script variables (integers, decimal numbers, dates, texts), a boolean column
// counting as an integer.
int32_t TipoDato(data::FieldType PTipo) {
    return PTipo == data::FieldType::Boolean ? 1 : TKLVariabileScript::GetTipoDato(PTipo);
}

std::string Testo(const data::Field& PCampo, int32_t PTipo) {
    if (PCampo.IsNull()) return "";
    switch (PTipo) {
    case 2:
        return KLFloatToStrSQL(PCampo.AsFloat());
    case 4:
        return KLDataToStrISO(PCampo.AsDateTime());
    default:
        return PCampo.AsString();
    }
}

// The physical name of a custom table as it may go into a statement: a plain identifier
// (optionally qualified), each part between square brackets. The name comes from the
// installation's definitions; anything else is refused before a statement is sent.
std::string NomeTabellaQuotato(const TW9comTabellaPersonalizzata& PTabella) {
    const std::string nome = rtl::Trim(PTabella.Fnome_fisico_tabella);
    if (!IsValidProcedureName(nome))
        throw rtl::Exception("Nome fisico non valido per la tabella personalizzata " + PTabella.Fc_tabella +
                             ": '" + PTabella.Fnome_fisico_tabella + "'");
    std::string quotato;
    std::size_t inizio = 0;
    bool tra = false;
    // Splits at the dots outside brackets (a bracketed part holds no dot: the check refuses it).
    for (std::size_t i = 0; i <= nome.size(); ++i) {
        if (i < nome.size() && nome[i] == '[') tra = true;
        if (i < nome.size() && nome[i] == ']') tra = false;
        if (i == nome.size() || (nome[i] == '.' && !tra)) {
            std::string parte = nome.substr(inizio, i - inizio);
            if (parte.size() >= 2 && parte.front() == '[' && parte.back() == ']')
                parte = parte.substr(1, parte.size() - 2);
            if (!quotato.empty()) quotato += '.';
            quotato += "[" + parte + "]";
            inizio = i + 1;
        }
    }
    return quotato;
}

} // namespace

bool TKLListaDatoPersonalizzato::Configurazione::operator==(const Configurazione& o) const {
    return std::equal(std::begin(chiavi), std::end(chiavi), std::begin(o.chiavi)) &&
           c_articolo == o.c_articolo && c_magazzino == o.c_magazzino &&
           c_scheda_secondaria == o.c_scheda_secondaria && c_tipologia_articolo == o.c_tipologia_articolo;
}

TKLListaDatoPersonalizzato::TKLListaDatoPersonalizzato(
    std::function<TKLElementoDatiPersonalizzati()> PElemento, bool* PCalcolati)
    : FElemento(std::move(PElemento)), FCalcolati(PCalcolati) {}

TKLListaDatoPersonalizzato::~TKLListaDatoPersonalizzato() = default;

std::string TKLListaDatoPersonalizzato::ChiaveDato(const std::string& Pc_tabella,
                                                   const std::string& Pc_campo) {
    return rtl::UpperCase("T:" + Pc_tabella + "C:" + Pc_campo);
}

int TKLListaDatoPersonalizzato::IndexOfObject(const TKLDatoPersonalizzato* PDato) const {
    for (std::size_t i = 0; i < FListaDatiPersonalizzati.size(); ++i)
        if (FListaDatiPersonalizzati[i].get() == PDato) return static_cast<int>(i);
    return -1;
}

void TKLListaDatoPersonalizzato::Svuota() {
    FListaDatiPersonalizzatiDic.clear();
    FListaDatiPersonalizzati.clear();
    ++FGenerazione;
    FLetta.reset();
}

TKLDatoPersonalizzato* TKLListaDatoPersonalizzato::GetDatoPersonalizzato(const std::string& Pc_tabella,
                                                                         const std::string& Pc_campo) {
    CaricaDatiPersonalizzati();
    const auto trovato = FListaDatiPersonalizzatiDic.find(ChiaveDato(Pc_tabella, Pc_campo));
    return trovato == FListaDatiPersonalizzatiDic.end() ? nullptr : trovato->second;
}

const std::vector<std::unique_ptr<TKLDatoPersonalizzato>>&
TKLListaDatoPersonalizzato::ListaDatiPersonalizzati() {
    CaricaDatiPersonalizzati();
    return FListaDatiPersonalizzati;
}

void TKLListaDatoPersonalizzato::LeggiTabella(TKLGestoreConnessioni* PConnessioni,
                                              const TW9comTabellaPersonalizzata& PTabella,
                                              const Configurazione& PConf, const std::string& PChiave,
                                              Dati& PDati) {
    const TKLTabPersTipologiaArticoliBase& definizione = *PTabella.Fp;
    std::string testo = SqlSelezione + NomeTabellaQuotato(PTabella) + " ";
    const bool perScheda = definizione.fg_con_articolo() == 2;
    if (perScheda) {
        testo += SqlSchedaSecondaria;
        testo += SqlArticolo;
        if (definizione.fg_con_magazzino() == 1) testo += SqlMagazzino;
    } else {
        testo += SqlChiave;
        if (definizione.fg_con_articolo() == 1) testo += SqlArticolo;
    }
    const auto q = NewQuery(PConnessioni->ConnessionePrimaria(), testo);
    if (perScheda) {
        q->ParamByName("c_scheda")->SetAsAnsiString(PConf.c_scheda_secondaria);
        q->ParamByName("c_articolo")->SetAsAnsiString(PConf.c_articolo);
        if (definizione.fg_con_magazzino() == 1)
            q->ParamByName("c_magazzino")->SetAsAnsiString(PConf.c_magazzino);
    } else {
        q->ParamByName("c_chiave")->SetAsAnsiString(PChiave);
        if (definizione.fg_con_articolo() == 1)
            q->ParamByName("c_articolo")->SetAsAnsiString(PConf.c_articolo);
    }
    q->Open();
    if (q->Eof()) return;
    const data::Field* valido = q->FindField("fg_valido");
    const int32_t stato = valido != nullptr ? valido->AsInteger() : 1;
    for (int i = 0; i < q->FieldCount(); ++i) {
        const data::Field& campo = *q->Fields(i);
        if (ColonnaDiChiave(campo.FieldName())) continue;
        auto dato = std::make_unique<TKLDatoPersonalizzato>();
        dato->Ffg_tipo = TipoDato(campo.DataType());
        dato->Ffg_stato = stato;
        dato->Fc_tabella = PTabella.Fnome_fisico_tabella;
        dato->Fc_campo = campo.FieldName();
        dato->Fvalore = Testo(campo, dato->Ffg_tipo);
        PDati.push_back(std::move(dato));
    }
}

void TKLListaDatoPersonalizzato::CaricaDatiPersonalizzati() {
    if (*FCalcolati) return;
    const TKLElementoDatiPersonalizzati elemento = FElemento();

    TKLdmSchedaTecnica scheda(elemento.connessioni);
    if (elemento.vestizione != nullptr) elemento.vestizione->TravasaDatiInScheda(&scheda);
    scheda.SetDim1(DimensionTenThousandths(elemento.x));
    scheda.SetDim2(DimensionTenThousandths(elemento.y));
    scheda.SetDim3(DimensionTenThousandths(elemento.z));

    Configurazione nuova;
    nuova.c_articolo = elemento.c_articolo;
    nuova.c_magazzino = elemento.c_magazzino;
    nuova.c_tipologia_articolo = elemento.c_tipologia_articolo;
    TW9comTabellaPersonalizzataTipologia* tipologia =
        elemento.gestore->GetTipologiaArticolo(nuova.c_tipologia_articolo);
    std::vector<std::string> chiaviTabelle;
    for (const auto& tabella : tipologia->FListaTabelleFisiche) {
        const std::string chiave =
            tabella->Fp->CalcolaValoreChiave(tabella->Fc_tabella, nuova.c_magazzino, nuova.c_articolo, scheda,
                                             elemento.n_dim[0], elemento.n_dim[1], elemento.n_dim[2]);
        chiaviTabelle.push_back(chiave);
        if (tabella->Fn_campo_chiave >= 1 && tabella->Fn_campo_chiave <= NumeroChiavi)
            nuova.chiavi[tabella->Fn_campo_chiave - 1] = chiave;
        if (tabella->Fp->fg_con_articolo() == 2 && nuova.c_scheda_secondaria.empty()) {
            std::string codice;
            scheda.InserisciSchedaTecnica(codice, "", tcsAutomatica);
            nuova.c_scheda_secondaria =
                elemento.gestore->GetArticoloEsploso(elemento.magazzinoEsplosione(), nuova.c_articolo, codice)
                    ->c_scheda_secondaria();
        }
    }

    if (FLetta && *FLetta == nuova) {
        *FCalcolati = true;
        return;
    }
    // Every table read before the list changes: a failure keeps what was there, not current.
    Dati letti;
    for (std::size_t t = 0; t < tipologia->FListaTabelleFisiche.size(); ++t)
        LeggiTabella(elemento.connessioni, *tipologia->FListaTabelleFisiche[t], nuova, chiaviTabelle[t],
                     letti);

    FListaDatiPersonalizzatiDic.clear();
    FListaDatiPersonalizzati = std::move(letti);
    ++FGenerazione;
    for (const auto& dato : FListaDatiPersonalizzati)
        FListaDatiPersonalizzatiDic.emplace(ChiaveDato(dato->c_tabella(), dato->c_campo()), dato.get());
    FLetta = std::make_unique<Configurazione>(nuova);
    *FCalcolati = true;
}
