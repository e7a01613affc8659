#pragma once

#include "effects/ZarnImageEffect.h"

#include <QList>
#include <QPixmap>
#include <QString>

#include <boost/shared_ptr.hpp>

// The effect kinds a user can add to a stack, in the order the library shows them.
class EffectsLibraryList
{
public:
    struct Item
    {
        QString classId;
        // Empty when no effect could be made.
        QString name;
        QPixmap icon;
        // The entry's own effect, for its name and flags. Receivers get a fresh one (createEffect).
        ZarnImageEffectPtr effect;

        ZarnImageEffectPtr createEffect() const;
    };
    using ItemPtr = boost::shared_ptr<Item>;

    EffectsLibraryList();

    void addItem(ItemPtr const& item);
    QList<ItemPtr> const& items() const { return m_items; }

private:
    QList<ItemPtr> m_items;
};
