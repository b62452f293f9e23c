#pragma once
// Dressing groups of articles: the groups of an article (or its alias), and the articles of
// a group. Each BE class declares the typed field of its one result column and creates it on
// a dataset (CreaFields); its DA class owns the query on the primary connection and writes
// the text and parameters (LoadDati, which also creates the field). The caller opens the
// query and reads it through the field.
#include "core/FieldLayout.h"
#include "core/TObjectW9.h"

#include <memory>
#include <string>

class TQueryW9;
class tstringlistW9;

// The column of the dressing groups of an article.
#define GRUPPO_VESTIZIONE_COLUMNS(X) X(S, c_gruppo_vestizione)

class TW9comGruppoVestizioneBE : public TObjectW9MT {
public:
    explicit TW9comGruppoVestizioneBE(KLDatabase* PConnessionePrimaria) : TObjectW9MT(PConnessionePrimaria) {}

    KL_FIELD_LAYOUT(GRUPPO_VESTIZIONE_COLUMNS)
};

class TW9comGruppoVestizioneDA : public TW9comGruppoVestizioneBE {
public:
    explicit TW9comGruppoVestizioneDA(KLDatabase* PConnessionePrimaria);
    ~TW9comGruppoVestizioneDA() override;
    TW9comGruppoVestizioneDA(const TW9comGruppoVestizioneDA&) = delete;
    TW9comGruppoVestizioneDA& operator=(const TW9comGruppoVestizioneDA&) = delete;

    TQueryW9* Query() const { return FQuery.get(); }
    // The dressing groups of the article or of its alias.
    void LoadDati(const std::string& Pc_articolo, const std::string& Pc_articolo_alias);

private:
    std::unique_ptr<TQueryW9> FQuery;
};

// Adds to PGruppi the dressing groups of the article or of its alias (one query).
void LeggiGruppiVestizioneArticolo(KLDatabase* PConnessionePrimaria, const std::string& Pc_articolo,
                                   const std::string& Pc_articolo_alias, tstringlistW9& PGruppi);

// The column of the articles of a dressing group.
#define ARTICOLO_DA_GRUPPO_VESTIZIONE_COLUMNS(X) X(S, c_articolo)

class TW9comArticoloDaGruppoVestizioneBE : public TObjectW9MT {
public:
    explicit TW9comArticoloDaGruppoVestizioneBE(KLDatabase* PConnessionePrimaria)
        : TObjectW9MT(PConnessionePrimaria) {}

    KL_FIELD_LAYOUT(ARTICOLO_DA_GRUPPO_VESTIZIONE_COLUMNS)
};

class TW9comArticoloDaGruppoVestizioneDA : public TW9comArticoloDaGruppoVestizioneBE {
public:
    explicit TW9comArticoloDaGruppoVestizioneDA(KLDatabase* PConnessionePrimaria);
    ~TW9comArticoloDaGruppoVestizioneDA() override;
    TW9comArticoloDaGruppoVestizioneDA(const TW9comArticoloDaGruppoVestizioneDA&) = delete;
    TW9comArticoloDaGruppoVestizioneDA& operator=(const TW9comArticoloDaGruppoVestizioneDA&) = delete;

    TQueryW9* Query() const { return FQuery.get(); }
    // The articles of a dressing group.
    void LoadDati(const std::string& Pc_gruppo_vestizione);

private:
    std::unique_ptr<TQueryW9> FQuery;
};
