#include "core/TDMDBLeggiDatiArticoli.h"

#include "core/KLCreaCampi.h"
#include "core/KLDatabase.h"

std::string KLValoreDescrizione(const data::StringField* testo, const data::WideStringField* testoWide) {
    const data::Field* campo = testo ? static_cast<const data::Field*>(testo) : testoWide;
    if (!campo) return {};
    const data::Dataset* ds = campo->DataSet();
    // A closed or empty dataset has no current value: the description is empty.
    if (!ds || !ds->Active() || ds->IsEmpty()) return {};
    return campo->AsString();
}

TKLLettoreDatiArticolo::TKLLettoreDatiArticolo(KLDatabase* PConnessione, std::string PNomeProcedura,
                                               bool PMagazzino, bool PSonoInUnDBRivenditore,
                                               std::span<const KLColonnaDatiArticolo> PColonne)
    : TObjectW9MT(PConnessione), FSonoInUnDBRivenditore(PSonoInUnDBRivenditore),
      FNomeProcedura(std::move(PNomeProcedura)), FMagazzino(PMagazzino), FColonne(PColonne) {}

TKLLettoreDatiArticolo::~TKLLettoreDatiArticolo() = default;

std::string TKLLettoreDatiArticolo::TestoChiamata(const std::string& PNome, bool PMagazzino) {
    return "{:RETURN_VALUE = CALL " + PNome + " " +
           (PMagazzino ? "(:c_articolo, :c_scheda, :c_magazzino, :elemento_netro)}"
                       : "(:c_articolo, :c_scheda, :elemento_netro)}");
}

void TKLLettoreDatiArticolo::Carica(const std::string& Pc_articolo, const std::string& Pc_scheda,
                                    const std::string& Pc_magazzino) {
    if (!FQuery) {
        auto query = std::make_unique<TStoredProcW9>();
        query->SetStoredProcName(FNomeProcedura);
        query->SetConnection(FConnessionePrimaria);
        query->SQL.Add(TestoChiamata(FNomeProcedura, FMagazzino));
        KLImpostaParametro(query->ParamByName("RETURN_VALUE"), data::FieldType::Integer,
                           data::ParamType::Result);
        KLImpostaParametro(query->ParamByName("c_articolo"), data::FieldType::String, data::ParamType::Input);
        KLImpostaParametro(query->ParamByName("c_scheda"), data::FieldType::String, data::ParamType::Input);
        if (FMagazzino)
            KLImpostaParametro(query->ParamByName("c_magazzino"), data::FieldType::String,
                               data::ParamType::Input);
        KLImpostaParametro(query->ParamByName("elemento_netro"), data::FieldType::String,
                           data::ParamType::Input);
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
