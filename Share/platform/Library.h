// Start and stop of the library: every unit that holds process-wide state registers an
// initialisation and a finalisation in the table of Library.cpp, in dependency order.
// Initialisation runs once (explicitly or on first use of a registry); finalisation runs in
// reverse order, from FinalizeLibrary or at process exit.
#pragma once
#include <string>

namespace sharert {

void InitializeLibrary();
void FinalizeLibrary();
bool LibraryInitialized();
const char* LibraryVersion();

// Initialises on construction and finalises on destruction.
class LibraryScope {
public:
  LibraryScope() { InitializeLibrary(); }
  ~LibraryScope() { FinalizeLibrary(); }
  LibraryScope(const LibraryScope&) = delete;
  LibraryScope& operator=(const LibraryScope&) = delete;
};

}  // namespace sharert
