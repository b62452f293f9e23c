#pragma once
// Pieces of T-SQL texts that join strings with "+". SQL Server concatenates; the embedded engine
// would read the same "+" as a sum of numbers and silently give 0 for texts. A text built with
// one of these pieces runs on SQL Server as written; on the embedded engine the dialect layer
// (sqlite/Overrides.cpp) runs it with the piece's "||" form, in every statement that holds the
// piece as it stands here.

namespace data::catalog {

// The number of distinct conditions of price-list combination group DPCR (rows R of
// delta_punti_comb_righe): category, group and value, an alternative category (fg_in_or 1)
// once with value :c_neutra.
extern const char* const kCombinationConditionCount;

} // namespace data::catalog
