// Binding the SDK libraries: InitializeSdk once at start-up, FinalizeSdk once at shut-down.
#pragma once

#include "decode/sdk/k7qsdk_abi.h"

namespace K7QSDK {

// folder: the one holding the main library, with or without a trailing "/"; options: ApplicationOptions
// for the application. 0 when bound; the failure codes otherwise.
int InitializeSdk(char const* folder, unsigned int options);
// Unloads everything; harmless when nothing is loaded.
void FinalizeSdk();
// The version text, with the loaded libraries' build names and the chosen folder once bound.
char const* GetSdkVersion();
// The entry a library built on this same static half calls from its own initialise entry.
int InitializeInternal(InitializePhase phase, IKeyValueStore* store, void const** handles,
                       unsigned int count);

} // namespace K7QSDK
