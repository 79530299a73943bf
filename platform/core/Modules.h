#pragma once
// Libraries of the program's own that are loaded on first use (the
// spreadsheet writer, the print support), so that a start which never needs
// them does not map them and the system libraries they bring.

#include <string>

// The address of Symbol in the library FileName, loaded once and kept:
// found beside the program, else at Built (where the build made it; may
// be null). Null when neither place has a library that gives Symbol; then
// Why, when given, gets the loader's reason for a library found but not
// loaded (empty when none was found).
void* ModuleSymbol(const char* FileName, const char* Built, const char* Symbol, std::string* Why = nullptr);
