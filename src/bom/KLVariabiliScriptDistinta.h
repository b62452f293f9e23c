#pragma once
// The script variables as the formulas of an explosion see them for one node of its tree.
class TKLDistintaBaseNodo;
class TKLGestoreVariabiliScript;
class TKLVariabileScript;

// The script variables of the graphic context (4) take their default value as text; then,
// from PNodo up through its ancestors, the first graphic node whose graphic row (the key of
// its row numbers among the manager's graphic rows) holds a value for a variable gives it
// that value.
void SetGraphicVariables(TKLGestoreVariabiliScript& PGestore, const TKLDistintaBaseNodo& PNodo);

// The context variable computed for the node: its warehouse, component, exploded sheet code,
// reduced dimensions 1 to 3 and exploded sheet.
void EvaluateNodeVariable(TKLVariabileScript& PVariabile, TKLDistintaBaseNodo& PNodo);

// The context kind whose variables are computed for each node (the others keep their value).
inline constexpr int KLContestoVariabileNodo = 2;
// The context kind of the graphic variables.
inline constexpr int KLContestoVariabileGrafica = 4;
