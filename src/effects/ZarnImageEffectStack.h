#pragma once

#include "effects/ZarnImageEffect.h"

#include <QList>
#include <QReadWriteLock>
#include <QString>

// A look's ordered list of effects, in the order the graph builders apply them. The stack shares its
// effect objects with whoever holds them and finds them by identity; only copy() makes new effects.
// Every operation is whole against the others under the stack's lock; key builders work on a snapshot.
class ZarnImageEffectStack
{
public:
    using EffectList = QList<boost::shared_ptr<ZarnImageEffect>>;

    ZarnImageEffectStack() = default;
    ZarnImageEffectStack(ZarnImageEffectStack const&) = delete;
    ZarnImageEffectStack& operator=(ZarnImageEffectStack const&) = delete;

    boost::shared_ptr<ZarnImageEffectStack> copy() const;

    void setEffects(EffectList const& effects);
    void addEffect(boost::shared_ptr<ZarnImageEffect> const& effect);
    // An index of 0 or less inserts at the front, one at or past the end appends.
    void insertEffect(int index, boost::shared_ptr<ZarnImageEffect> const& effect);
    void removeEffect(boost::shared_ptr<ZarnImageEffect> const& effect);
    void removeEffectAt(int index);
    // Nothing for an absent effect or a negative index; an index at or past the end moves it last.
    void moveEffect(boost::shared_ptr<ZarnImageEffect> const& effect, int index);
    void clearEffects();

    EffectList getEffects() const;
    // The effects a look of the colour version applies: a QLM2 look (3) leaves out those it does not
    // offer, which stay in the stack as they are, so that nothing the user set is lost.
    EffectList getEffectsForColorVersion(int colorVersion) const;
    boost::shared_ptr<ZarnImageEffect> getEffectAt(int index) const;
    int indexOf(boost::shared_ptr<ZarnImageEffect> const& effect) const;
    int size() const;

    boost::shared_ptr<ZarnImageEffect> getEffectWithClassId(QString const& classId) const;
    bool hasEnabledEffects() const;
    // For each key-relevant effect: 'E' or 'e' for on or off, its class id, its own key.
    QByteArray getKey() const;
    // The key of the effects before the first one of the given kind.
    QByteArray getKeyUpTo(ZarnImageEffect::AvailableEffects kind) const;

private:
    static QByteArray keyOf(EffectList const& effects, int stopKind);

    EffectList m_effects;
    mutable QReadWriteLock m_lock;
};

using ZarnImageEffectStackPtr = boost::shared_ptr<ZarnImageEffectStack>;
