#pragma once

#include <memory>
#include <string>

namespace K7QSDK {

// One handle of the system's dynamic loader. A library made from an existing handle is borrowed and never
// closed by this object.
class DynamicLibrary
{
public:
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Opens with lazy binding and local symbols; null and the loader's error text on failure.
    static std::unique_ptr<DynamicLibrary> load(std::string const& path, std::string& error);
    static std::unique_ptr<DynamicLibrary> load(void const* handle);

    // Closes an owned handle, forgets a borrowed one. On failure the handle is kept.
    bool unload(std::string& error);

    void* getSymbol(std::string const& name) const;
    // Stores the symbol (null when missing) into *slot; true when found.
    bool getSymbol(bool trace, void** slot, char const* name) const;
    // Pairs (void** slot, char const* name), ended by a null pair; true only when every name was found.
    bool getSymbols(int trace, ...) const;

    void const* handle() const { return m_handle; }
    bool borrowed() const { return m_borrowed; }

private:
    DynamicLibrary(void* handle, bool borrowed) : m_handle(handle), m_borrowed(borrowed) {}

    void* m_handle;
    bool m_borrowed;
};

} // namespace K7QSDK
