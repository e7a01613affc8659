#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

namespace ZarnImageProcessing {

// Something a graph run hands between components and releases when the run ends (device buffers).
class Resource
{
public:
    virtual ~Resource() = default;
    virtual std::string name() { return "RES"; }
    virtual void initialize() {}
    virtual void release() {}
};

using ResourceList = std::vector<boost::shared_ptr<Resource>>;

} // namespace ZarnImageProcessing
