/*
 * Wraps one dlopen handle and turns the loader's errors into text. Reading dlerror also clears it,
 * so load, getSymbol and unload empty it first and read it right after their loader call.
 */
#include "core/DynamicLibrary.h"

#include <dlfcn.h>

namespace {

std::string loaderMessage(char const* fallback)
{
    char const* message = dlerror();
    return message ? message : fallback;
}

} // namespace

DynamicLibrary::~DynamicLibrary()
{
    if (m_handle)
        dlclose(m_handle);
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::load(std::string const& path, std::string& error)
{
    dlerror();
    // RTLD_LAZY binds functions at their first call; RTLD_LOCAL keeps the symbols from resolving
    // references in libraries loaded later.
    auto library = std::make_unique<DynamicLibrary>(dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL));
    error = library->m_handle ? std::string() : loaderMessage("cannot load library");
    return library;
}

void* DynamicLibrary::getSymbol(std::string const& name, std::string& error)
{
    if (!m_handle) {
        error = "no library loaded";
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(m_handle, name.c_str());
    // A symbol may legitimately be null; only the loader's message tells a failure.
    char const* message = dlerror();
    error = message ? message : "";
    return message ? nullptr : symbol;
}

void DynamicLibrary::unload(std::string& error)
{
    if (!m_handle)
        return;
    dlerror();
    if (dlclose(m_handle) != 0)
        error = loaderMessage("cannot close library");
    // Dropped even when dlclose failed, so the destructor does not close the handle again.
    m_handle = nullptr;
}
