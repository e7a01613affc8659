/*
 * Wraps dlopen, dlsym and dlclose behind an object that knows whether it owns its handle. The two
 * load functions set that ownership, unload acts on it, and the variadic lookup goes through the
 * single-symbol ones.
 */
#include "decode/sdk/DynamicLibrary.h"

#include "decode/sdk/Log.h"

#include <cstdarg>
#include <cstring>
#include <dlfcn.h>

namespace K7QSDK {

DynamicLibrary::~DynamicLibrary()
{
    // A destructor has nobody to report to, so the text of a failed close is dropped.
    std::string ignored;
    unload(ignored);
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::load(std::string const& path, std::string& error)
{
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        // dlerror may return null, and a std::string must not be assigned a null pointer.
        error = text ? text : "unknown loader error";
        return nullptr;
    }
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle, false));
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::load(void const* handle)
{
    if (!handle)
        return nullptr;
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(const_cast<void*>(handle), true));
}

bool DynamicLibrary::unload(std::string& error)
{
    if (!m_handle)
        return true;
    // The borrowed test comes first, so dlclose is not reached for a handle that belongs to
    // someone else.
    if (!m_borrowed && dlclose(m_handle) != 0) {
        const char* text = dlerror();
        error = text ? text : "unknown loader error";
        return false;
    }
    m_handle = nullptr;
    return true;
}

void* DynamicLibrary::getSymbol(std::string const& name) const
{
    // After a successful unload the handle is null and lookups answer null.
    return m_handle ? dlsym(m_handle, name.c_str()) : nullptr;
}

bool DynamicLibrary::getSymbol(bool trace, void** slot, char const* name) const
{
    void* symbol = name ? getSymbol(std::string(name)) : nullptr;
    if (slot)
        std::memcpy(slot, &symbol, sizeof symbol); // slots are function pointers of the same size
    if (!symbol && trace)
        LOG("[NOT FOUND ] %s\n", name ? name : "");
    return symbol != nullptr;
}

bool DynamicLibrary::getSymbols(int trace, ...) const
{
    va_list args;
    va_start(args, trace);
    bool all = true;
    for (;;) {
        // Both values are read before the end test. The closing pair must be pointer-typed nulls,
        // since a plain 0 is passed as an int and would be misread here.
        void** slot = va_arg(args, void**);
        char const* name = va_arg(args, char const*);
        if (!slot && !name)
            break;
        // Looked up before && all, so one missing name does not leave later slots unset.
        all = getSymbol(trace != 0, slot, name) && all;
    }
    va_end(args);
    return all;
}

} // namespace K7QSDK
