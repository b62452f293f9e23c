#pragma once
// Whether part-program assignments exist for articles, asked for many articles with one
// statement: articles are queued while an explosion runs and the first question about one
// that has no answer yet sends every queued article in one batch (a table variable filled
// 998 rows per INSERT, KLRighePerInsert). Answers are kept for the object's life and never
// refreshed. A batch that fails keeps no answer and keeps the queue, so the next question
// sends it again.
#include "core/TObjectW9.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TKLGetPartProgram : public TObjectW9MTest {
public:
    explicit TKLGetPartProgram(TKLGestoreConnessioni* PGestoreConnessioni);

    // Queues an article unless it is queued or answered already.
    void AddArticolo(const std::string& Pc_articolo);
    // Whether a part-program assignment exists for the article (codes compared exactly): the
    // kept answer, else the article is queued and every queued article is asked at once.
    bool ArticoloConPP(const std::string& Pc_articolo);

    // The batch that asks for these articles (for the statement-text tests).
    static std::string TestoBatch(const std::vector<std::string>& PArticoli);

private:
    std::unordered_map<std::string, bool> FArticoliConPP;
    std::vector<std::string> FArticoliPresenti;
    std::unordered_set<std::string> FInCoda;
};
