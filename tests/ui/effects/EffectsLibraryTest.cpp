/*
 * Holds the effects library to a fixed, read-only list of seven effect kinds whose drags and
 * double-clicks give out new effect objects. The first test reads the model row by row and then
 * tries a write and a row past the end. The second takes a drag payload straight from the model,
 * then double-clicks in a shown view and reads the effects out of the recorded signal.
 */
#include "ui/effects/EffectsLibraryModel.h"
#include "ui/effects/EffectsLibraryView.h"
#include "ui/effects/EffectsMimeData.h"

#include "EffectsTestSupport.h"

#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

class EffectsLibraryTest : public EffectsTest
{
};

TEST_F(EffectsLibraryTest, SevenEntriesInTheirOrderWithTheEffectsNamesAndNoIcons)
{
    EffectsLibraryModel model;
    // The ids and the names run in parallel by row: row 5 pairs "com.zarn.effect.levels.v1" with
    // "Levels". A change in the library's order has to be made in both lists.
    QStringList const classIds{"com.zarn.effect.alchemygroup", "com.zarn.effect.filmlook.v1",
                               "com.zarn.effect.saturation",   "com.zarn.effect.unsharpmask.v1",
                               "com.zarn.effect.highpass.v1",  "com.zarn.effect.levels.v1",
                               "com.zarn.effect.cdl"};
    QStringList const names{"Alchemy Group",     "Film Look", "Saturation", "Unsharp Mask",
                            "High Pass Sharpen", "Levels",    "CDL"};
    // Stops the test on a wrong count, since the loop dereferences the item and the effect of each
    // row.
    ASSERT_EQ(model.rowCount(), 7);
    EXPECT_EQ(model.columnCount(), 1);
    for (int row = 0; row < 7; ++row) {
        QModelIndex const index = model.index(row, 0);
        EXPECT_EQ(index.data().toString(), names[row]);
        EXPECT_EQ(model.getItem(index)->classId, classIds[row]);
        EXPECT_EQ(model.getEffect(index)->getClassID().toQString(), classIds[row]);
        EXPECT_TRUE(index.data(Qt::DecorationRole).value<QPixmap>().isNull());
        EXPECT_FALSE(index.data(Qt::ForegroundRole).isValid());
        EXPECT_EQ(model.flags(index), Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    }
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_FALSE(model.getEffect(model.index(7, 0)));
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("x"), Qt::EditRole));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Alchemy Group"));
}

// Every drag and double-click hands out an effect of its own: two stacks must never share one.
TEST_F(EffectsLibraryTest, PayloadsAndDoubleClicksCarryFreshEffectsOfTheEntriesKinds)
{
    EffectsLibraryModel model;
    // The rows are out of order, and row 9 lies past the seven entries. The payload keeps the
    // order asked for and holds a null effect in the third place, so a reader has to check each
    // one.
    std::unique_ptr<QMimeData> data(
        model.mimeData({model.index(5, 0), model.index(0, 0), model.index(9, 0)}));
    auto const* payload = qobject_cast<EffectsMimeData const*>(data.get());
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->getSource(), EffectsMimeData::Library);
    EXPECT_EQ(payload->formats(), QStringList{EffectsMimeData::MimeType});
    QList<ZarnImageEffectPtr> const effects = payload->getEffects();
    ASSERT_EQ(effects.size(), 3);
    EXPECT_EQ(effects[0]->getName().toQString(), QStringLiteral("Levels"));
    EXPECT_EQ(effects[1]->getName().toQString(), QStringLiteral("Alchemy Group"));
    EXPECT_FALSE(effects[2]);
    EXPECT_NE(effects[0], model.getEffect(model.index(5, 0)));

    EffectsLibraryView view;
    view.resize(200, 300);
    view.show();
    QSignalSpy selected(&view, &EffectsLibraryView::effectSelected);
    doubleClick(view, view.model()->index(5, 0));
    doubleClick(view, view.model()->index(5, 0));
    ASSERT_EQ(selected.count(), 2);
    // A value of another type would come out as null here, which the assertion catches before
    // first is dereferenced.
    auto const first = selected.at(0).at(0).value<image_effect_ptr_t>();
    auto const second = selected.at(1).at(0).value<image_effect_ptr_t>();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getClassID().toQString(), QStringLiteral("com.zarn.effect.levels.v1"));
    EXPECT_EQ(view.dragDropMode(), QAbstractItemView::DragOnly);
}

} // namespace
