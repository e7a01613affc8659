#include "platform/metal/DefaultLibrary.h"

namespace MTL {

DefaultLibrary& DefaultLibrary::instance()
{
    static DefaultLibrary library;
    return library;
}

bool DefaultLibrary::registerKernel(const std::string& name, KernelFunction kernel)
{
    if (name.empty() || !kernel)
        return false;
    DefaultLibrary& library = instance();
    std::lock_guard lock(library.m_mutex);
    auto entry = std::make_shared<Entry>(Entry{name, FunctionType::Kernel, std::move(kernel)});
    return library.m_entries.emplace(name, std::move(entry)).second;
}

std::shared_ptr<const DefaultLibrary::Entry> DefaultLibrary::find(const std::string& name)
{
    DefaultLibrary& library = instance();
    std::lock_guard lock(library.m_mutex);
    auto it = library.m_entries.find(name);
    return it == library.m_entries.end() ? nullptr : it->second;
}

std::vector<std::string> DefaultLibrary::functionNames()
{
    DefaultLibrary& library = instance();
    std::lock_guard lock(library.m_mutex);
    std::vector<std::string> names;
    for (const auto& [name, entry] : library.m_entries)
        names.push_back(name);
    return names;
}

} // namespace MTL
