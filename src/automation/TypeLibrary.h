#pragma once
// The type library of the automation interface, as one declarative table (TypeLibraryTable.cpp):
// 36 dual interfaces with their members and 36 coclasses. The C++ interface declarations
// ("automation/Interfaces.h") are generated from the same table at build time.
#include "platform/com/TypeDesc.h"

namespace automation {

const com::TypeLibraryDesc& TypeLibrary();

} // namespace automation
