#pragma once

#include "platform/metal/Function.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace MTL {

// The functions of the application's default library: on a GPU they are compiled into the bundle, here
// they are C++ callables registered by name before a library is opened. Registration may happen at any
// time; a library finds every function registered by the time it is asked.
class DefaultLibrary
{
public:
    struct Entry
    {
        std::string name;
        FunctionType type = FunctionType::Kernel;
        KernelFunction kernel;
    };

    // False, and the first registration stays, when the name is already taken.
    static bool registerKernel(const std::string& name, KernelFunction kernel);
    // A kernel written per thread (see perThread).
    template <class F> static bool registerThreadKernel(const std::string& name, F perThreadFunction)
    {
        return registerKernel(name, perThread(std::move(perThreadFunction)));
    }

    static std::shared_ptr<const Entry> find(const std::string& name);
    static std::vector<std::string> functionNames();

private:
    static DefaultLibrary& instance();

    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const Entry>> m_entries;
};

} // namespace MTL
