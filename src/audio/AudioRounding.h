#pragma once

namespace AudioRounding {

// nearest() of the audio code: int(x + 0.5) at or above 0, int(x - 1) + int(x - int(x - 1) + 0.5) below,
// in the precision of the argument (single unless a caller says otherwise).
template <typename Real> long nearest(Real x)
{
    if (x >= 0)
        return static_cast<long>(x + Real(0.5));
    const long whole = static_cast<long>(x - 1);
    return whole + static_cast<long>(x - static_cast<Real>(whole) + Real(0.5));
}

} // namespace AudioRounding
