/*
 * Fills the library with a fixed set of effect kinds at construction. Each class id goes through
 * the factory once, and the effect that comes back is kept in the entry and gives it its name.
 * createEffect asks the factory again by class id, so the kept effect is not handed out by it.
 */
#include "ui/effects/EffectsLibraryList.h"

#include "effects/ZarnImageEffectFactory.h"

#include <boost/make_shared.hpp>

namespace {

EffectsLibraryList::ItemPtr makeItem(QString const& classId, QPixmap const& icon)
{
    auto item = boost::make_shared<EffectsLibraryList::Item>();
    item->classId = classId;
    item->effect = ZarnImageEffectFactory::createImageEffect(classId);
    item->icon = icon;
    if (item->effect)
        item->name = item->effect->getName().toQString();
    return item;
}

} // namespace

ZarnImageEffectPtr EffectsLibraryList::Item::createEffect() const
{
    // A null kept effect means the factory made nothing for this class id, so it is not asked
    // again.
    return effect ? ZarnImageEffectFactory::createImageEffect(classId) : ZarnImageEffectPtr();
}

EffectsLibraryList::EffectsLibraryList()
{
    for (char const* classId : {"com.zarn.effect.alchemygroup", "com.zarn.effect.filmlook.v1",
                                "com.zarn.effect.saturation", "com.zarn.effect.unsharpmask.v1",
                                "com.zarn.effect.highpass.v1", "com.zarn.effect.levels.v1", "com.zarn.effect.cdl"})
        addItem(makeItem(QString::fromLatin1(classId), QPixmap()));
}

void EffectsLibraryList::addItem(ItemPtr const& item)
{
    m_items.append(item);
}
