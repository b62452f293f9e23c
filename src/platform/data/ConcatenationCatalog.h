#pragma once
// Pieces of T-SQL texts that join codes with "+" and compare what they join. On SQL Server the
// joined codes keep the collation of their columns, so that a DISTINCT of them takes codes in
// other letters as one, as the columns do. The embedded engine joins texts with "+" too (the
// dialect's kl_add), but what a function gives has no collation: it would tell them apart. A text
// built with one of these pieces runs on SQL Server as written; on the embedded engine the dialect
// layer (sqlite/Overrides.cpp) runs it with the piece's "||" form, which names the code collation,
// in every statement that holds the piece as it stands here.

namespace data::catalog {

// The number of distinct conditions of price-list combination group DPCR (rows R of
// delta_punti_comb_righe): category, group and value, an alternative category (fg_in_or 1)
// once with value :c_neutra.
extern const char* const kCombinationConditionCount;

} // namespace data::catalog
