/*
 * Builds an effect's display name from its stored implementation value; a value outside the enum
 * gives the bare name.
 */
#include "imaging/core/EffectBase.h"

namespace Effect {

Base::~Base() = default;

std::string Base::name() const
{
    switch (implementation) {
    case Implementation_CPU:
        return effectName + " CPU";
    case Implementation_SSE:
        return effectName + " SSE";
    case Implementation_OCL:
        return effectName + " OCL:";
    }
    return effectName;
}

} // namespace Effect
