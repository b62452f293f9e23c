#include "core/TDMDBLeggiDatiArticoli.h"

#include "core/KLCreaCampi.h"
#include "core/KLDatabase.h"

#include <string_view>

TKLLettoreDatiArticolo::TKLLettoreDatiArticolo(KLDatabase* PConnessione, std::string PNomeProcedura,
                                               bool PMagazzino, bool PSonoInUnDBRivenditore,
                                               std::span<const KLColonnaDatiArticolo> PColonne)
    : TObjectW9MT(PConnessione), FSonoInUnDBRivenditore(PSonoInUnDBRivenditore),
      FNomeProcedura(std::move(PNomeProcedura)), FMagazzino(PMagazzino), FColonne(PColonne) {}

TKLLettoreDatiArticolo::~TKLLettoreDatiArticolo() = default;

void TKLLettoreDatiArticolo::Carica(const std::string& Pc_articolo, const std::string& Pc_scheda,
                                    const std::string& Pc_magazzino) {
    if (!FQuery) {
        auto query = std::make_unique<TStoredProcW9>();
        query->SetStoredProcName(FNomeProcedura);
        query->SetConnection(FConnessionePrimaria);
        // The parameters in call order; the call text is made from them:
        // "{:RETURN_VALUE = CALL <procedure> (:c_articolo, :c_scheda[, :c_magazzino], :elemento_netro)}".
        data::Params& params = query->Params();
        KLImpostaParametro(params.Add("RETURN_VALUE"), data::FieldType::Integer, data::ParamType::Result);
        for (const char* nome : {"c_articolo", "c_scheda", "c_magazzino", "elemento_netro"})
            if (FMagazzino || std::string_view(nome) != "c_magazzino")
                KLImpostaParametro(params.Add(nome), data::FieldType::String, data::ParamType::Input);
        query->PrepareSQL();
        CreaCampiLettore(query.get(), FSonoInUnDBRivenditore);
        FQuery = std::move(query);
    }
    FQuery->Close();
    FQuery->ParamByName("@c_scheda")->SetAsAnsiString(Pc_scheda);
    FQuery->ParamByName("@c_articolo")->SetAsAnsiString(Pc_articolo);
    if (FMagazzino) FQuery->ParamByName("@c_magazzino")->SetAsAnsiString(Pc_magazzino);
    FQuery->ParamByName("@elemento_netro")->SetAsAnsiString("*");
    FQuery->Open();
}
