// The action registry's start-up array entry, for a program that links the registry as a shared library:
// only a program's array runs before the initialisers of all the libraries it loads.
void reserveActionIdsAtStartUp();

namespace {

[[gnu::used, gnu::section(".preinit_array")]] void (*const reserveFirst)() = &reserveActionIdsAtStartUp;

} // namespace
