/*
 * Keeps one process-wide table of named functions behind a mutex. The three register methods
 * refuse empty callables, then go through add, which files the body under its name; find and
 * functionNames read the same table.
 */
#include "platform/metal/DefaultLibrary.h"

#include <algorithm>

namespace MTL {

DefaultLibrary& DefaultLibrary::instance()
{
    // Built on first use, so registration from another file's static initialiser finds the table
    // ready.
    static DefaultLibrary library;
    return library;
}

bool DefaultLibrary::add(const std::string& name, FunctionBody body)
{
    if (name.empty())
        return false;
    DefaultLibrary& library = instance();
    std::lock_guard lock(library.m_mutex);
    // emplace leaves an existing entry untouched and reports false in second, which is how the
    // first registration wins.
    return library.m_entries.emplace(name, std::make_shared<Entry>(Entry{name, std::move(body)})).second;
}

bool DefaultLibrary::registerKernel(const std::string& name, KernelFunction kernel)
{
    return kernel && add(name, FunctionBody{FunctionType::Kernel, std::move(kernel), {}, {}, {}});
}

bool DefaultLibrary::registerVertexFunction(const std::string& name, VertexFunction function)
{
    return function && add(name, FunctionBody{FunctionType::Vertex, {}, std::move(function), {}, {}});
}

bool DefaultLibrary::registerFragmentFunction(const std::string& name, FragmentFunction function,
                                              FragmentRunFunction run, size_t runVaryings,
                                              FragmentTexelRunFunction texels)
{
    // A texel form is refused without a run form beside it.
    if (texels && !run)
        return false;
    // The varying count is capped at MaxVaryings, so a larger request is stored as that maximum.
    return function && add(name, FunctionBody{FunctionType::Fragment, {}, {}, std::move(function),
                                              std::move(run), std::min(runVaryings, MaxVaryings),
                                              std::move(texels)});
}

std::shared_ptr<const DefaultLibrary::Entry> DefaultLibrary::find(const std::string& name)
{
    DefaultLibrary& library = instance();
    std::lock_guard lock(library.m_mutex);
    auto it = library.m_entries.find(name);
    // The caller shares ownership of the entry and can use it after the lock is released.
    return it == library.m_entries.end() ? nullptr : it->second;
}

std::vector<std::string> DefaultLibrary::functionNames()
{
    DefaultLibrary& library = instance();
    std::lock_guard lock(library.m_mutex);
    std::vector<std::string> names;
    // Names come out in the map's sorted order, not in order of registration.
    for (const auto& [name, entry] : library.m_entries)
        names.push_back(name);
    return names;
}

} // namespace MTL
