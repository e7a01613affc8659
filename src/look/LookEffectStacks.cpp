/*
 * Joins the keys of a look's three stacks and copies them, loading each pointer separately through
 * its atomic getter.
 */
#include "look/LookEffectStacks.h"

#include "effects/ZarnImageEffectStack.h"

#include <boost/make_shared.hpp>

LookEffectStacks::LookEffectStacks()
    : m_effects(boost::make_shared<ZarnImageEffectStack>()),
      m_builtIn(boost::make_shared<ZarnImageEffectStack>()),
      m_builtInPost(boost::make_shared<ZarnImageEffectStack>())
{
}

QByteArray LookEffectStacks::key() const
{
    // The shared pointer each getter returns keeps its stack alive until the key is built, even if
    // a setter replaces it meanwhile.
    return builtIn()->getKey() + effects()->getKey() + builtInPost()->getKey();
}

QByteArray LookEffectStacks::keyUpTo(int kind) const
{
    auto const k = static_cast<ZarnImageEffect::AvailableEffects>(kind);
    return builtIn()->getKeyUpTo(k) + effects()->getKeyUpTo(k) + builtInPost()->getKeyUpTo(k);
}

void LookEffectStacks::copyInto(LookEffectStacks& target) const
{
    // Target readers see each pointer old or new, but the three change one after another.
    target.setEffects(effects()->copy());
    target.setBuiltIn(builtIn()->copy());
    target.setBuiltInPost(builtInPost()->copy());
}
