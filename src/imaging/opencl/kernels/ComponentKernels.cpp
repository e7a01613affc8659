/*
 * Gathers the kernel texts of five groups into one list and adds to a store those whose names it
 * does not yet hold.
 */
#include "imaging/opencl/kernels/ComponentKernels.h"

#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/kernels/KernelTexts.h"

#include <algorithm>
#include <set>

namespace OpenCL {

const std::vector<BuiltinSource>& componentKernelSources()
{
    // Built on the first call, once even if several threads arrive together.
    static const std::vector<BuiltinSource> sources = [] {
        std::vector<BuiltinSource> all;
        for (auto* part : {&kernels::gradingKernels, &kernels::geometryKernels, &kernels::lutKernels,
                           &kernels::readbackKernels, &kernels::colourKernels})
            for (BuiltinSource& source : (*part)())
                all.push_back(std::move(source));
        return all;
    }();
    return sources;
}

void registerComponentKernels(CLStore& store)
{
    // The names are read once up front, so kernels added during the loop are not in the set.
    std::vector<std::string> names;
    store.getKernelNames(names);
    const std::set<std::string> present(names.begin(), names.end());
    for (const BuiltinSource& source : componentKernelSources())
        if (!present.count(source.name))
            store.add(source.name, source.text, true);
}

} // namespace OpenCL
