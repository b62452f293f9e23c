/*
 * Defines the defaulted destructor, which releases the two owned pointers.
 */
#include "pricing/TKLGesListiniCST.h"

TKLGesListiniCST::~TKLGesListiniCST() = default;
