#pragma once
// Small helpers shared by the trace log, the error log and the exception.
#include <string>

// A new random GUID in its braced text form, upper-case hexadecimal digits:
// "{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}".
std::string NewGuidText();

// Makes the folder and every missing parent; raises rtl::EInOutError with the
// folder and the reason when it cannot.
void CreateFolders(const std::string& folder);

// The text to write to a log: the value of every "PWD=" / "Password=" in it
// (a connect string anywhere in the text) replaced by "***".
std::string TextForLog(const std::string& text);
