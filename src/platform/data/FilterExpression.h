#pragma once
// The platform's filter syntax, evaluated on rows in memory (internal to Dataset).
#include "platform/data/DataTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data::detail {

struct FilterExpr;

// Parses a filter text; column names are resolved through lookup (-1: unknown,
// which raises EDatasetError "Field 'x' not found").
std::shared_ptr<FilterExpr> ParseFilter(std::string_view text,
                                        const std::function<int(std::string_view)>& lookup);
bool EvaluateFilter(const FilterExpr& expr, const Row& row, const std::vector<ColumnInfo>& columns,
                    const FilterOptions& options);

} // namespace data::detail
