#pragma once
// The wrappers of an element's custom data (tvklistadatopersonalizzato, ivklistadatopersonalizzato)
// and of one datum (tvkdatopersonalizzato, ivkdatopersonalizzato). The list belongs to its element;
// a datum lives until the list reads its tables again or the element is reset or freed, and a
// wrapper kept after that reports it.
#include "automation/Interfaces.h"
#include "automation/WrapperTarget.h"

class TKLDatoPersonalizzato;
class TKLListaDatoPersonalizzato;

class tvklistadatopersonalizzato
    : public com::AutomationObject<tvklistadatopersonalizzato, ivklistadatopersonalizzato> {
public:
    explicit tvklistadatopersonalizzato(
        automation::Target<TKLListaDatoPersonalizzato> PListaDatoPersonalizzato);

    static const com::HandlerTable<tvklistadatopersonalizzato>& Handlers();

private:
    std::int32_t ItemCount() const;
    // The datum at a 0-based position of the data (read first); a range error outside them.
    com::ComPtr<ivkdatopersonalizzato> ItemAt(std::int32_t Pn_idx) const;
    // The datum of a table and column; null when none.
    com::ComPtr<ivkdatopersonalizzato> ItemOf(const std::string& Pc_tabella,
                                              const std::string& Pc_campo) const;
    com::ComPtr<ivkdatopersonalizzato> Avvolgi(const std::shared_ptr<TKLListaDatoPersonalizzato>& PLista,
                                               TKLDatoPersonalizzato* PDato) const;

    automation::Target<TKLListaDatoPersonalizzato> FListaDatoPersonalizzato;
};

class tvkdatopersonalizzato : public com::AutomationObject<tvkdatopersonalizzato, ivkdatopersonalizzato> {
public:
    explicit tvkdatopersonalizzato(automation::Target<TKLDatoPersonalizzato> PDatoPersonalizzato);

    static const com::HandlerTable<tvkdatopersonalizzato>& Handlers();

private:
    std::shared_ptr<TKLDatoPersonalizzato> Dato() const { return FDatoPersonalizzato.Lock(); }

    automation::Target<TKLDatoPersonalizzato> FDatoPersonalizzato;
};
