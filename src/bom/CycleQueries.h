#pragma once
// The queries of a cycle explosion (phases, materials, times, alternative work centres), each
// made on first use: a cycle keeps its own, and the rows kept for a tree (TKLCicloLetture) keep
// those of the tree's cycles.
#include <array>
#include <memory>

class TQueryW9;

enum class CycleQuery { Phases, Materials, Times, AlternativeCentres };
using CycleQueries = std::array<std::unique_ptr<TQueryW9>, 4>;
