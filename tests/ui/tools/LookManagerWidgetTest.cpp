/*
 * Tests the list of a clip's looks from both ends: real mouse clicks go to the widget's buttons
 * and rows, and direct calls go to the table model behind them. The outcome is read from the
 * clip's active look, the names the model shows and the entries on the shared undo stack. Each
 * test starts with a fresh raw clip holding one look, so row numbers and undo counts in a test
 * follow from its own steps alone.
 */
#include "ToolsTestSupport.h"

#include "core/LookMimeData.h"
#include "imaging/core/LogCapture.h"
#include "look/ClipLookSettings.h"
#include "look/ClipLookTypes.h"
#include "sidecar/VmkLookPresetSidecar.h"
#include "ui/tools/look/LookManagerCommands.h"
#include "ui/tools/look/LookManagerTableModel.h"
#include "ui/tools/look/LookManagerWidget.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace {

class LookManagerWidgetTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        VmkLookPresetSidecar::install();
        clip = rawClip();
        widget = std::make_unique<LookManagerWidget>();
        widget->resize(240, 300);
        widget->show();
        widget->setClip(clip);
    }
    void TearDown() override
    {
        // As a member the widget would live until the fixture is destroyed, which is after the
        // base teardown, so it is released here first.
        widget.reset();
        ToolsTest::TearDown();
    }

    LookManagerTableModel& model() const { return *widget->model(); }
    QPushButton* button(QString const& text) const
    {
        // The text must match exactly; null comes back when no button carries it.
        for (QPushButton* b : widget->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    QStringList names() const
    {
        QStringList shown;
        for (int row = 0; row < model().rowCount(); ++row)
            shown << model().data(model().index(row, 0)).toString();
        return shown;
    }
    // A look of the other colour version, added to the clip behind the model's back.
    ClipLookSettingsPtr foreignLook(QString const& name)
    {
        ClipLookSettingsPtr const look = clip->getLookSettings()->copy();
        // Picks the side the clip is not on: a clip above version 2 gets a legacy look, any other
        // clip a QLM2 one.
        look->ColorVersion().set(clip->getColorVersion() > 2 ? ClipLookTypes::ColorVersionLegacy2
                                                             : ClipLookTypes::ColorVersionQlm2);
        look->Name().set(name);
        clip->addLook(look);
        // The model is handed the same clip again so that the added look turns up in its rows.
        model().setClip(clip);
        return look;
    }
    void click(int row)
    {
        QListView* view = widget->listView();
        // visualRect() answers in viewport coordinates, so the click has to go to the viewport and
        // not to the view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model().index(row, 0)).center());
    }

    Clipptr_t clip;
    std::unique_ptr<LookManagerWidget> widget;
};

TEST_F(LookManagerWidgetTest, PlusCopiesTheSelectedLookAndUndoTakesItBack)
{
    ASSERT_EQ(model().rowCount(), 1);
    ClipLookSettingsPtr const first = clip->getLookSettings();
    EXPECT_FALSE(button("-")->isEnabled());
    // "Look 01" is only displayed; the look's stored name is still empty, as the undo in the
    // renaming test shows.
    EXPECT_EQ(names(), QStringList{"Look 01"});

    QTest::mouseClick(button("+"), Qt::LeftButton);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Add Look"));
    EXPECT_EQ(names(), QStringList({"Look 01", "Look 02"}));
    EXPECT_EQ(clip->getLookSettings(), model().getLookAt(1));
    // An open item editor is a line edit inside the viewport, so finding one proves that the new
    // look is ready to be renamed.
    EXPECT_TRUE(widget->listView()->viewport()->findChild<QLineEdit*>());
    EXPECT_TRUE(button("-")->isEnabled());

    stack().undo();
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_EQ(clip->getLookSettings(), first);
    EXPECT_FALSE(button("-")->isEnabled());
}

TEST_F(LookManagerWidgetTest, MinusActivatesTheLookNowLastAndUndoBringsItBackFresh)
{
    QTest::mouseClick(button("+"), Qt::LeftButton);
    ClipLookSettingsPtr const second = model().getLookAt(1);
    widget->listView()->setCurrentIndex(model().index(1, 0));
    QTest::mouseClick(button("-"), Qt::LeftButton);
    // The add already lies on the stack, so the newest entry is read instead of a fixed position.
    ASSERT_EQ(stack().text(stack().count() - 1), QStringLiteral("Remove Look"));
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_EQ(clip->getLookSettings(), model().getLookAt(0));

    // The look is changed while it is off the clip. The undo must bring back the very same object,
    // but named "Look 02" again and not "Old name".
    second->Name().set(QStringLiteral("Old name"));
    stack().undo();
    ASSERT_EQ(model().rowCount(), 2);
    EXPECT_EQ(model().getLookAt(1), second);
    EXPECT_EQ(clip->getLookSettings(), second);
    EXPECT_EQ(second->Name().get(), QStringLiteral("Look 02"));
}

TEST_F(LookManagerWidgetTest, RenamingStoresTheRootNameOnly)
{
    QModelIndex const row = model().index(0, 0);
    // The prefix is matched whatever its case and dropped together with the spaces around the
    // rest, which leaves "Night".
    EXPECT_TRUE(model().setData(row, QStringLiteral("  qLm2: Night  ")));
    EXPECT_EQ(model().getLookAt(0)->Name().get(), QStringLiteral("Night"));
    EXPECT_EQ(stack().text(0), QStringLiteral("Rename Look"));
    // This too comes down to "Night", the name already stored, so nothing changes and no second
    // entry appears.
    EXPECT_FALSE(model().setData(row, QStringLiteral("Legacy:Night")));
    EXPECT_EQ(stack().count(), 1);
    stack().undo();
    EXPECT_EQ(model().getLookAt(0)->Name().get(), QString());

    struct Case
    {
        char const* name;
        char const* root;
    };
    // Spaces are trimmed only where a prefix was removed, so "  Plain  " keeps its own. Only the
    // leading prefix goes, which turns " QLM2:a:b" into "a:b", and an empty name falls back to
    // "Look 01".
    Case const cases[] = {{"Legacy:  Day ", "Day"}, {"  Plain  ", "  Plain  "}, {"", "Look 01"},
                          {" QLM2:a:b", "a:b"}};
    for (Case const& c : cases)
        EXPECT_EQ(LookManagerTableModel::getLooksRootName(QString::fromLatin1(c.name)), QString::fromLatin1(c.root))
            << c.name;
}

TEST_F(LookManagerWidgetTest, UnnamedLooksShowTheFirstFreeNames)
{
    model().addNewLook();
    EXPECT_EQ(names(), QStringList({"Look 01", "Look 02"}));
    // The second look has no stored name, so its shown name is worked out anew: with "Look 02"
    // taken by the first row, the first free name is "Look 01".
    model().getLookAt(0)->Name().set(QStringLiteral("Look 02"));
    EXPECT_EQ(names(), QStringList({"Look 02", "Look 01"}));
}

TEST_F(LookManagerWidgetTest, AnotherVersionsLookIsGreyedAndRefused)
{
    ClipLookSettingsPtr const active = clip->getLookSettings();
    ClipLookSettingsPtr const foreign = foreignLook(QStringLiteral("Other"));
    QString const prefix = clip->getColorVersion() > 2 ? QStringLiteral("Legacy:") : QStringLiteral("QLM2:");
    EXPECT_EQ(names().last(), prefix + QStringLiteral("Other"));
    EXPECT_EQ(model().flags(model().index(1, 0)), Qt::NoItemFlags);

    LogCapture log;
    // A row without flags cannot be clicked, so the model is called directly to reach the refusal,
    // which has to leave one log line.
    model().setCurrentLook(model().index(1, 0));
    EXPECT_EQ(log.count("Look's settings to"), 1);
    EXPECT_EQ(clip->getLookSettings(), active);
    // The active look's row: nothing to do either.
    click(0);
    EXPECT_EQ(stack().count(), 0);

    // No look at the index: nothing to activate, no entry.
    model().setCurrentLook(QModelIndex());
    EXPECT_EQ(stack().count(), 0);
    Q_UNUSED(foreign);
}

TEST_F(LookManagerWidgetTest, ClicksActivateAndDragsCarryALookPreset)
{
    model().addNewLook();
    ClipLookSettingsPtr const first = model().getLookAt(0);
    model().getLookAt(0)->Name().set(QStringLiteral("Day"));
    click(0);
    // The two entries are the add and the activation; setting the name straight on the look makes
    // none.
    ASSERT_EQ(stack().count(), 2);
    EXPECT_EQ(stack().text(1), QStringLiteral("Set Look"));
    EXPECT_EQ(clip->getLookSettings(), first);
    EXPECT_EQ(widget->listView()->currentIndex().row(), 0);

    EXPECT_EQ(model().mimeTypes(), QStringList{"application/tova/look"});
    // The caller owns the mime data that a model returns, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(model().mimeData({model().index(0, 0)}));
    auto* look = qobject_cast<LookMimeData*>(data.get());
    ASSERT_TRUE(look);
    EXPECT_TRUE(look->hasFormat(QStringLiteral("application/tova/look")));
    ASSERT_TRUE(look->getLook());
    EXPECT_EQ(look->getLook()->getName(), QStringLiteral("Day"));
    EXPECT_EQ(look->getLook()->getColorVersion(), clip->getColorVersion() > 2 ? 3 : 2);
}

TEST_F(LookManagerWidgetTest, ARemoveUndoneElsewhereActivatesTheNearestCompatibleLookTowardsTheFront)
{
    model().addNewLook();
    model().addNewLook();
    ClipLookSettingsPtr const first = model().getLookAt(0);
    ClipLookSettingsPtr const last = model().getLookAt(2);
    foreignLook(QStringLiteral("Other"));
    ClipLookSettingsPtr const second = model().getLookAt(1);
    ASSERT_EQ(clip->getLookSettings(), last);
    // Looks: first, second, last (active), foreign. The panel has moved on to another clip: the foreign look
    // now at the removed row is skipped and the second becomes active.
    std::unique_ptr<QUndoCommand> remove(LookManagerCommands::makeRemoveLookCommand(nullptr, clip, last, nullptr));
    // The command runs by hand, outside the stack. With row 2 removed the foreign look moves up to
    // row 2 and is passed over, and the search goes on to row 1.
    remove->redo();
    EXPECT_EQ(clip->getLooks().size(), 3);
    EXPECT_EQ(clip->getLookSettings(), second);
    remove->undo();
    EXPECT_EQ(clip->getLooks().size(), 4);
    EXPECT_EQ(clip->getLookSettings(), last);
    Q_UNUSED(first);
    Q_UNUSED(last);
}

} // namespace
