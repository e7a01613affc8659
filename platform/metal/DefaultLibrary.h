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
        FunctionBody body;
    };

    // False, and the first registration stays, when the name is already taken (by a function of any
    // type) or the callable is empty.
    static bool registerKernel(const std::string& name, KernelFunction kernel);
    static bool registerVertexFunction(const std::string& name, VertexFunction function);
    // With a run form, the rasteriser hands it whole runs of pixels; it must give what the per-pixel form
    // gives each of them. A run form that reads only the first `runVaryings` varyings says so: the others
    // are then not worked out for it. A texel form, beside a run form, may write a run's texels itself
    // where it can give exactly the bytes the run form's colours would be written as.
    static bool registerFragmentFunction(const std::string& name, FragmentFunction function,
                                         FragmentRunFunction run = {}, size_t runVaryings = MaxVaryings,
                                         FragmentTexelRunFunction texels = {});
    // A kernel written per thread (see perThread).
    template <class F> static bool registerThreadKernel(const std::string& name, F perThreadFunction)
    {
        return registerKernel(name, perThread(std::move(perThreadFunction)));
    }

    static std::shared_ptr<const Entry> find(const std::string& name);
    static std::vector<std::string> functionNames();

private:
    static DefaultLibrary& instance();
    static bool add(const std::string& name, FunctionBody body);

    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const Entry>> m_entries;
};

} // namespace MTL
