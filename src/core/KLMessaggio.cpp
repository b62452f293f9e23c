#include "core/KLMessaggio.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace {

using TabellaLingua = std::map<int, std::string>;

// One table of loaded texts per language code, shared by the process. A table is
// never changed once published: loading a language again publishes a new one, so
// a reader holding the old table keeps a consistent view.
struct CatalogoLingue {
    std::shared_mutex Lock;
    std::unordered_map<std::string, std::shared_ptr<const TabellaLingua>> Lingue;
};

CatalogoLingue& Catalogue() {
    static CatalogoLingue catalogo;
    return catalogo;
}

std::shared_ptr<const TabellaLingua> TableOf(const std::string& lingua) {
    if (lingua.empty()) return nullptr;
    auto& catalogo = Catalogue();
    std::shared_lock lock(catalogo.Lock);
    auto it = catalogo.Lingue.find(lingua);
    return it == catalogo.Lingue.end() ? nullptr : it->second;
}

const char* CompiledText(int numero) {
    auto testi = CompiledTexts();
    auto it = std::lower_bound(testi.begin(), testi.end(), numero,
                               [](const KLTestoCompilato& t, int n) { return t.Numero < n; });
    return it != testi.end() && it->Numero == numero ? it->Testo : nullptr;
}

} // namespace

std::string MessageText(int PNumero, const std::string& PLingua, std::size_t PNumeroArgomenti) {
    const long long indice = static_cast<long long>(PNumero) - 100000;
    if (indice < 1 || indice > KLUltimoMessaggio - 100000)
        return "INDICE NON VALIDO " + std::to_string(indice);
    if (auto tabella = TableOf(PLingua)) {
        auto it = tabella->find(PNumero);
        if (it != tabella->end()) return it->second;
    }
    if (const char* testo = CompiledText(PNumero)) return testo;
    std::string generico = "MESSAGGIO " + std::to_string(PNumero);
    for (std::size_t k = 1; k <= PNumeroArgomenti; ++k)
        generico += (k == 1 ? ": @" : " @") + std::to_string(k);
    return generico;
}

std::string KLValoreParametro(const rtl::Variant& PArgomento) {
    using Kind = rtl::Variant::Kind;
    switch (PArgomento.kind()) {
    case Kind::Null:
        return {};
    case Kind::Integer:
    case Kind::Int64:
        return rtl::IntToStr(PArgomento.AsInt64());
    case Kind::Double:
        return rtl::FloatToStr(PArgomento.AsFloat());
    case Kind::Currency:
        return rtl::FloatToStr(static_cast<double>(PArgomento.AsCurrency()) / 10000.0);
    case Kind::Boolean:
        return PArgomento.AsBoolean() ? "True" : "False";
    case Kind::String:
    case Kind::Date:
        return PArgomento.AsString();
    }
    return PArgomento.AsString();
}

std::string KLSostituisciParametri(std::string PTesto, std::span<const rtl::Variant> PArgomenti) {
    // From the highest number down, so "@1" never eats the start of "@12".
    for (std::size_t k = PArgomenti.size(); k >= 1; --k)
        PTesto = rtl::StringReplaceAll(PTesto, "@" + std::to_string(k), KLValoreParametro(PArgomenti[k - 1]));
    return PTesto;
}

std::string KLMessaggioDaIndice(int PNumero, std::span<const rtl::Variant> PArgomenti,
                                const std::string& PLingua) {
    return KLSostituisciParametri(MessageText(PNumero, PLingua, PArgomenti.size()), PArgomenti);
}

std::string KLMessaggio(const std::string& PLingua, int PNumero,
                        std::initializer_list<rtl::Variant> PArgomenti) {
    return KLMessaggioDaIndice(PNumero, std::span<const rtl::Variant>(PArgomenti.begin(), PArgomenti.size()),
                               PLingua);
}

std::string KLMessaggioDaCodice(const std::vector<int>& PNumeri, const std::vector<int>& PCodici, int PCodice,
                                const std::string& PLingua) {
    const std::size_t n = std::min(PNumeri.size(), PCodici.size());
    for (std::size_t i = 0; i < n; ++i)
        if (PCodici[i] == PCodice) return KLMessaggioDaIndice(PNumeri[i], {}, PLingua);
    return KLMessaggioDaIndice(105741, {}, PLingua);
}

void SetLanguageMessages(const std::string& PLingua, std::map<int, std::string> PTesti) {
    std::erase_if(PTesti, [](const auto& voce) {
        return voce.first < KLPrimoMessaggio || voce.first > KLUltimoMessaggio;
    });
    auto tabella = std::make_shared<const TabellaLingua>(std::move(PTesti));
    auto& catalogo = Catalogue();
    std::unique_lock lock(catalogo.Lock);
    catalogo.Lingue[PLingua] = std::move(tabella);
}

void FreeLanguageMessages() {
    auto& catalogo = Catalogue();
    std::unique_lock lock(catalogo.Lock);
    catalogo.Lingue.clear();
}

const std::array<std::string, 10>& OperatorKeywords() {
    static const std::array<std::string, 10> operatori = {">",
                                                          ">=",
                                                          "<",
                                                          "<=",
                                                          "=",
                                                          "<>",
                                                          "WORDS",
                                                          "LIKE",
                                                          KLMessaggio(KLLinguaCompilata, 107000),
                                                          KLMessaggio(KLLinguaCompilata, 107001)};
    return operatori;
}
