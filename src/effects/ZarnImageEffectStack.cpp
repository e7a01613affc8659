/*
 * Keeps the ordered effect list behind a read-write lock and derives cache keys from it. Changes
 * take the write lock for the whole step, while searches by class id, the enabled check and the
 * key builders first take a copy of the list through getEffects() and then question the effects
 * with the lock released. That copy shares the effect objects, so a setting changed meanwhile can
 * still show up in the result.
 */
#include "effects/ZarnImageEffectStack.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace {

// The effect kinds are numbered from 0 upwards, so a negative value cannot match one of them.
constexpr int NoStopKind = -1;

} // namespace

boost::shared_ptr<ZarnImageEffectStack> ZarnImageEffectStack::copy() const
{
    auto stack = boost::make_shared<ZarnImageEffectStack>();
    // Only the source needs locking, since the new stack is not yet known to anyone else. The lock
    // is held while the effects are copied, so the list cannot change halfway. Null entries are
    // kept, which preserves the positions.
    QReadLocker locker(&m_lock);
    for (auto const& effect : m_effects)
        stack->m_effects.append(effect ? effect->copy() : effect);
    return stack;
}

void ZarnImageEffectStack::setEffects(EffectList const& effects)
{
    QWriteLocker locker(&m_lock);
    if (&effects != &m_effects)
        m_effects = effects;
}

void ZarnImageEffectStack::addEffect(boost::shared_ptr<ZarnImageEffect> const& effect)
{
    QWriteLocker locker(&m_lock);
    m_effects.append(effect);
}

void ZarnImageEffectStack::insertEffect(int index, boost::shared_ptr<ZarnImageEffect> const& effect)
{
    QWriteLocker locker(&m_lock);
    m_effects.insert(std::clamp(index, 0, int(m_effects.size())), effect);
}

void ZarnImageEffectStack::removeEffect(boost::shared_ptr<ZarnImageEffect> const& effect)
{
    QWriteLocker locker(&m_lock);
    int const index = m_effects.indexOf(effect);
    if (index >= 0)
        m_effects.removeAt(index);
}

void ZarnImageEffectStack::removeEffectAt(int index)
{
    QWriteLocker locker(&m_lock);
    if (index >= 0 && index < m_effects.size())
        m_effects.removeAt(index);
}

void ZarnImageEffectStack::moveEffect(boost::shared_ptr<ZarnImageEffect> const& effect, int index)
{
    QWriteLocker locker(&m_lock);
    int const from = m_effects.indexOf(effect);
    if (from < 0 || index < 0)
        return;
    // The index is the position after the move. With A, B, C, moving A to 1 gives B, A, C. Moving
    // A to 3 takes the other branch and gives B, C, A, because QList::move() needs both positions
    // inside the list.
    if (index < m_effects.size()) {
        m_effects.move(from, index);
    } else {
        m_effects.removeAt(from);
        m_effects.append(effect);
    }
}

void ZarnImageEffectStack::clearEffects()
{
    QWriteLocker locker(&m_lock);
    m_effects.clear();
}

ZarnImageEffectStack::EffectList ZarnImageEffectStack::getEffects() const
{
    QReadLocker locker(&m_lock);
    return m_effects;
}

ZarnImageEffectStack::EffectList ZarnImageEffectStack::getEffectsForColorVersion(int colorVersion) const
{
    EffectList effects = getEffects();
    // The erase works on the local copy, so the stack itself is unchanged. Null entries stay in
    // the result, and callers have to expect them.
    if (colorVersion == 3)
        effects.erase(
            std::remove_if(effects.begin(), effects.end(),
                           [](auto const& effect) { return effect && !effect->isAvailableInQlm2(); }),
            effects.end());
    return effects;
}

boost::shared_ptr<ZarnImageEffect> ZarnImageEffectStack::getEffectAt(int index) const
{
    QReadLocker locker(&m_lock);
    if (index < 0 || index >= m_effects.size())
        return {};
    return m_effects.at(index);
}

int ZarnImageEffectStack::indexOf(boost::shared_ptr<ZarnImageEffect> const& effect) const
{
    QReadLocker locker(&m_lock);
    return m_effects.indexOf(effect);
}

int ZarnImageEffectStack::size() const
{
    QReadLocker locker(&m_lock);
    return m_effects.size();
}

boost::shared_ptr<ZarnImageEffect> ZarnImageEffectStack::getEffectWithClassId(QString const& classId) const
{
    for (auto const& effect : getEffects()) {
        if (effect && effect->getClassID().toQString() == classId)
            return effect;
    }
    return {};
}

bool ZarnImageEffectStack::hasEnabledEffects() const
{
    for (auto const& effect : getEffects()) {
        if (effect && effect->isEnabled())
            return true;
    }
    return false;
}

QByteArray ZarnImageEffectStack::getKey() const
{
    return keyOf(getEffects(), NoStopKind);
}

QByteArray ZarnImageEffectStack::getKeyUpTo(ZarnImageEffect::AvailableEffects kind) const
{
    return keyOf(getEffects(), kind);
}

QByteArray ZarnImageEffectStack::keyOf(EffectList const& effects, int stopKind)
{
    QByteArray key;
    for (auto const& effect : effects) {
        if (!effect)
            continue;
        // The stop test comes before the key test, so an effect of the given kind ends the key
        // even when it is switched off or does not count for the key.
        if (stopKind != NoStopKind && int(effect->getEffectId()) == stopKind)
            break;
        if (!effect->isKeyEnabled())
            continue;
        // The small letter arises when an effect counts for the key without being enabled, as the
        // HDR effect does with the Sennavel setting. An effect that does not count adds nothing at
        // all, not even a mark.
        key.append(effect->isEnabled() ? 'E' : 'e');
        key.append(effect->getClassID().c_str());
        key.append(effect->getKey());
    }
    return key;
}
