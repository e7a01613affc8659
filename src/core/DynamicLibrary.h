#pragma once

#include <memory>
#include <string>

// One loaded dynamic library; closes it when destroyed. Held through a shared pointer, never copied.
class DynamicLibrary
{
public:
    DynamicLibrary() = default;
    // Takes over a handle from the system loader.
    explicit DynamicLibrary(void* handle) : m_handle(handle) {}
    ~DynamicLibrary();

    DynamicLibrary(DynamicLibrary const&) = delete;
    DynamicLibrary& operator=(DynamicLibrary const&) = delete;

    // Always an object; its handle is empty and the error text holds the loader's message when the
    // library could not be loaded, the error text is "" otherwise.
    static std::unique_ptr<DynamicLibrary> load(std::string const& path, std::string& error);

    // Null with the loader's message when the symbol is missing.
    void* getSymbol(std::string const& name, std::string& error);
    // Closes the library when one is held; a failure leaves the loader's message in the error text.
    void unload(std::string& error);

    void* handle() const { return m_handle; }

private:
    void* m_handle = nullptr;
};
