#include "ui/effects/EffectsMasterView.h"

#include "EffectsTestSupport.h"

#include "clip/kinds/BlackClip.h"
#include "look/DummyClipLookSettings.h"
#include "support/FakeViewer.h"
#include "ui/effects/EffectSettingsView.h"
#include "ui/effects/EffectsLibraryModel.h"
#include "ui/effects/EffectsLibraryView.h"
#include "ui/effects/EffectsStackModel.h"
#include "ui/effects/EffectsStackView.h"
#include "ui/effects/EffectsWidget.h"
#include "ui/widgets/AccordionPanel.h"

#include <QItemSelectionModel>
#include <QSignalSpy>

namespace {

class EffectsMasterViewTest : public EffectsTest
{
protected:
    EffectsMasterViewTest()
    {
        m_window.clip = boost::make_shared<TOVA::BlackClip>();
        m_view = new EffectsMasterView(&m_window);
        m_window.setCentralWidget(m_view);
        m_look = boost::make_shared<DummyClipLookSettings>();
        m_look->getEffectStack()->clearEffects();
        for (ZarnImageEffectPtr const& e : {levels(), cdl(), saturation(), filmLook()})
            m_look->getEffectStack()->addEffect(e);
        m_view->connectTo(nullptr, &m_viewer);
        m_view->setLook(m_look);
        m_window.show();
    }

    EffectSettingsView* settings() const { return m_view->settingsView(); }

    QList<AccordionPanel*> panels() const
    {
        QList<AccordionPanel*> result;
        for (QWidget* widget : settings()->pane()->getWidgets())
            result << qobject_cast<AccordionPanel*>(widget);
        return result;
    }

    QStringList titles() const
    {
        QStringList result;
        for (AccordionPanel* panel : panels())
            result << (panel ? panel->windowTitle() : QStringLiteral("?"));
        return result;
    }

    QList<bool> active() const
    {
        QList<bool> result;
        for (AccordionPanel* panel : panels())
            result << (panel && panel->isActive());
        return result;
    }

    void select(std::initializer_list<int> rows)
    {
        EffectsStackView* stack = m_view->stackView();
        stack->selectionModel()->clearSelection();
        for (int row : rows)
            stack->selectionModel()->select(stack->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    FakeMainWindow m_window;
    FakeViewer m_viewer;
    EffectsMasterView* m_view;
    boost::shared_ptr<DummyClipLookSettings> m_look;
};

TEST_F(EffectsMasterViewTest, OnePanelPerStackedEffectInStackOrder)
{
    EXPECT_EQ(titles(), (QStringList{"Image : Effect : Levels", "Image : Effect : CDL",
                                     "Image : Effect : Saturation", "Image : Effect : Film Look"}));
    EXPECT_EQ(settings()->width(), 375);
    EXPECT_EQ(m_view->libraryView()->width(), 190);

    // A look without effects empties the pane; a null look too.
    auto empty = boost::make_shared<DummyClipLookSettings>();
    empty->getEffectStack()->clearEffects();
    m_view->setLook(empty);
    EXPECT_TRUE(titles().isEmpty());
    m_view->setLook(m_look);
    m_view->setLook(nullptr);
    EXPECT_TRUE(titles().isEmpty());
}

TEST_F(EffectsMasterViewTest, SelectedRowsAreTheActivePanelsAndNoSelectionShowsAll)
{
    select({1, 3});
    EXPECT_EQ(active(), (QList<bool>{false, true, false, true}));
    select({});
    EXPECT_EQ(active(), (QList<bool>{true, true, true, true}));
}

TEST_F(EffectsMasterViewTest, AddingAndRemovingEffectsFollowsTheRowsAndAsksForAnUpdate)
{
    QSignalSpy batch(settings(), &EffectSettingsView::batchUpdateRequested);
    QSignalSpy changed(settings(), &EffectSettingsView::effectsChanged);
    QStringList order;
    QObject::connect(settings(), &EffectSettingsView::batchUpdateRequested, [&] { order << "batch"; });
    QObject::connect(settings(), &EffectSettingsView::effectsChanged, [&] { order << "changed"; });

    // A double-click in the library appends a fresh effect of that kind.
    EffectsLibraryView* library = m_view->libraryView();
    QModelIndex entry;
    for (int row = 0; row < library->model()->rowCount(); ++row)
        if (library->libraryModel()->getItem(library->model()->index(row, 0))->classId ==
            QLatin1String("com.zarn.effect.highpass.v1"))
            entry = library->model()->index(row, 0);
    ASSERT_TRUE(entry.isValid());
    library->onDoubleClicked(entry);
    ASSERT_EQ(titles().size(), 5);
    QString const highPass = m_look->getEffectStack()->getEffectAt(4)->getName().toQString();
    EXPECT_EQ(titles().last(), QStringLiteral("Image : Effect : ") + highPass);
    EXPECT_EQ(order.mid(0, 2), (QStringList{"batch", "changed"}));
    EXPECT_EQ(m_look->getEffectStack()->size(), 5);

    // Removing the CDL row takes its panel, and only that one.
    select({1});
    QTest::keyClick(m_view->stackView(), Qt::Key_Delete);
    EXPECT_EQ(titles(), (QStringList{"Image : Effect : Levels", "Image : Effect : Saturation",
                                     "Image : Effect : Film Look", "Image : Effect : " + highPass}));
    undo().undo();
    EXPECT_EQ(titles().value(1), QStringLiteral("Image : Effect : CDL"));
    EXPECT_GE(batch.count(), 3);
    EXPECT_EQ(batch.count(), changed.count());
}

TEST_F(EffectsMasterViewTest, AnEditorMadeAfterTheDecodeModeChangedStartsWithIt)
{
    emit m_viewer.decodeModeChanged(3);
    EXPECT_EQ(settings()->decodeMode(), 3);
    // Rebinding makes the editors again: each is told the mode the view holds.
    QSignalSpy told(settings(), &EffectSettingsView::decodeModeChanged);
    m_view->setLook(m_look);
    ASSERT_GE(told.count(), 1);
    for (QList<QVariant> const& call : told)
        EXPECT_EQ(call.at(0).toInt(), 3);
}

} // namespace
