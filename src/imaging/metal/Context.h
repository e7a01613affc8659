#pragma once

// Stand-in until the Metal runtime is merged: the Metal context that Metal components are made with.

namespace Metal {

class Context
{
public:
    Context() = default;
    Context(Context const&) = delete;
    Context& operator=(Context const&) = delete;
};

} // namespace Metal
