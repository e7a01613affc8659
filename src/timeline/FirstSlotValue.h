#pragma once

namespace TOVA {

// Combiner that asks only the first connected slot; a default value (0) when none is connected.
template <typename T = unsigned long> struct FirstSlotValue
{
    typedef T result_type;

    template <typename InputIterator> T operator()(InputIterator first, InputIterator last) const
    {
        if (first == last)
            return T();
        return *first;
    }
};

} // namespace TOVA
