#pragma once
// Locating the configuration file "KELO.INI".
#include <string>

#include "core/KLUtilita.h"

// Name of the configuration file.
inline constexpr const char* KLNomeFileIni = "KELO.INI";

// Looks for the configuration file Nome and copies it into place when needed.
// Path is always the user's copy: <user application data>/Ombrix/Kelo/<Nome>
// (empty when that folder cannot be determined; then nothing is found).
// Order: the user's copy; else the common application-data folder's
// Ombrix/Kelo/<Nome>; else (for a bare name) the Windows folder; else the
// "Default" sub-folder of the host program's folder. A file found in one of the
// last three is copied to the user's folder, never over an existing file.
// Returns whether the file was found somewhere (not whether the copy succeeded).
// PCallback, when given, is told of a copy made (message 100047 with a note).
bool KLTrovaFileIni(const std::string& Nome, std::string& Path,
                    const KLCallbackMessaggio& PCallback = nullptr);

// The user's configuration file, located (and copied into place) as above.
// Returns the path of the user's copy even when no file was found, so that
// reading it yields every default.
std::string KLTrovaFileIni();
