// A value typed into the Levels panel of the shown clip, whether its Levels effect came from the sidecar the
// clip was opened with or was switched on in the window: the clip's look and sidecar hold it, and Ctrl+Z gives
// the sidecar its value before.
#include "MainWindowClips.h"

#include "clip/ClipFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageLevelsEffect.h"
#include "look/ClipLookSettings.h"
#include "ui/effects/EffectsManagerWidget.h"
#include "ui/effects/LevelsEffectWidget.h"
#include "ui/effects/LevelsWidget.h"
#include "ui/widgets/FoldingPanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <optional>

namespace {

using namespace mainwindowtest;

using MainWindowLevelsTypedTest = MainWindowClipsTest;

namespace levelstyped {

// The effect's class id as a QString, the key with which levelsOf looks the effect up in a clip's
// stack.
QString const LevelsId = QString::fromLatin1(ZarnImageLevelsEffect::ClassId);

// Null at whichever step is missing: no look settings, no effect stack, or no effect of this class
// in it. The callers test or assert the result before they read levels from it.
boost::shared_ptr<ZarnImageLevelsEffect> levelsOf(TOVA::Clip& clip)
{
    auto const look = clip.getLookSettings();
    auto const stack = look ? look->getEffectStack() : nullptr;
    return stack ? boost::dynamic_pointer_cast<ZarnImageLevelsEffect>(stack->getEffectWithClassId(LevelsId))
                 : nullptr;
}

// The RGB levels the clip's sidecar holds, as a fresh clip object reads them; none while the effect is off.
std::optional<std::vector<float>> savedLevels(QString const& media)
{
    // A new clip object per call, loaded explicitly below, so that the answer comes from the file
    // and not from the look the window holds in memory. Auto-save goes off before the load, as
    // this object is there to read the sidecar and not to write it.
    auto const fresh = ClipFactory::clipWithoutVmk(media, 0);
    fresh->setAutoSaveEnabled(false);
    // A missing sidecar and one that fails to load give the same empty result as a switched-off
    // effect, so a caller cannot tell the three apart.
    if (!QFileInfo::exists(fresh->getVmkPath(QString())) || !fresh->loadVmk())
        return std::nullopt;
    auto const levels = levelsOf(*fresh);
    if (!levels || !levels->isEnabled())
        return std::nullopt;
    return levels->rgbLevels();
}

// Reads the sidecar again on each try until its input white is `white`, and gives false after 60
// seconds. qWaitFor runs the event loop between tries, which lets the window's own work, its
// saving included, go on meanwhile.
bool comesToHoldInputWhite(QString const& media, float white)
{
    return QTest::qWaitFor(
        [&] {
            auto const levels = savedLevels(media);
            // The size is tested before the index is used. The tolerance allows for rounding on
            // the way through the file: 200.0004 passes for 200, 200.5 does not.
            return levels && levels->size() == 5 && std::fabs((*levels)[ZarnImageLevelsEffect::InputWhite] - white) < 1e-3;
        },
        60000);
}

// Text for a failure message. It reads the sidecar anew, so it tells the state after the wait gave
// up; a missing or unreadable sidecar is reported as no effect switched on too.
std::string describe(QString const& media)
{
    auto const levels = savedLevels(media);
    if (!levels)
        return "no Levels effect switched on";
    std::string text;
    for (float v : *levels)
        text += std::to_string(v) + " ";
    return text;
}

// The sidecar an earlier session left: the Levels effect switched on with these RGB levels, or none at all.
void writeSidecar(QString const& media, std::optional<std::vector<float>> const& rgb)
{
    // The assertions here leave this helper alone, not the test, hence the ASSERT_NO_FATAL_FAILURE
    // around its calls. Without `rgb` a sidecar is still written, from the clip as it was created.
    auto const clip = ClipFactory::clipWithoutVmk(media, 0);
    ASSERT_TRUE(clip);
    clip->setAutoSaveEnabled(false);
    if (rgb) {
        auto const levels = levelsOf(*clip);
        ASSERT_TRUE(levels);
        levels->setRgbLevels(*rgb);
        // Needed besides the levels themselves: savedLevels reports none for an effect that is
        // present but disabled.
        levels->setEnabled(true);
    }
    // Written as another program writes it, unseen by this one.
    QByteArray bytes;
    ASSERT_TRUE(clip->saveToVmk(bytes));
    // The same path savedLevels reads. Truncating matters when a sidecar is already there, as in
    // the rewritten row: a shorter text would otherwise leave the old one's tail behind it.
    QFile file(clip->getVmkPath(QString()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The Levels row of the effects list ticked, as a click on its check box does.
void switchOnInList(WiredWindow& w)
{
    auto* const manager = w->findChild<EffectsManagerWidget*>();
    ASSERT_NE(manager, nullptr);
    auto* const list = manager->findChild<QAbstractItemView*>();
    ASSERT_NE(list, nullptr);
    QModelIndex row;
    for (int r = 0; r < list->model()->rowCount() && !row.isValid(); ++r) {
        QModelIndex const at = list->model()->index(r, 0);
        if (at.data().toString() == QLatin1String(ZarnImageLevelsEffect::Name))
            row = at;
    }
    ASSERT_TRUE(row.isValid());
    // A click toggles the box, so on a row already ticked it would switch the effect off. The
    // sidecar must therefore not have the effect enabled when this is called.
    ASSERT_EQ(row.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Opens the collapsed panels from the list up to its window, nested ones included. It is done
    // without animation and before the row is measured, since the click below depends on the final
    // layout.
    for (QWidget* up = list; up; up = up->parentWidget())
        if (auto* const folding = qobject_cast<FoldingPanel*>(up); folding && folding->isCollapsed())
            folding->setCollapsedWithoutAnimation(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 20000));
    // visualRect is in viewport coordinates and follows the scroll position, so a row scrolled out
    // of view has to be brought in first or the click would miss it.
    list->scrollTo(row);
    // The style is asked where it draws the check box within the row. The option must carry the
    // row's rectangle and the check indicator feature for the style to give the box a place.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualRect(row);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    QRect const box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.data(Qt::CheckStateRole).toInt() == int(Qt::Checked); }, 20000));
}

// The shown Levels panel's input white field, its folding panels opened as a user opens them.
TovaDoubleSpinBox* inputWhiteField(WiredWindow& w)
{
    // Null when there is no Levels editor, when it has no levels widget yet, or when the field is
    // still not visible after 20 seconds; callers assert on it.
    auto* const editor = w->findChild<LevelsEffectWidget*>();
    if (!editor || !editor->levelsWidget())
        return nullptr;
    TovaDoubleSpinBox* const box = editor->levelsWidget()->box(LevelsWidget::InputWhite);
    for (QWidget* up = box; up; up = up->parentWidget())
        if (auto* const folding = qobject_cast<FoldingPanel*>(up); folding && folding->isCollapsed())
            folding->setCollapsedWithoutAnimation(false);
    return QTest::qWaitFor([&] { return box->isVisible(); }, 20000) ? box : nullptr;
}

// A click into the field, the value over what it shows, Return.
void typeLevel(TovaDoubleSpinBox* box, QString const& value)
{
    QLineEdit* const edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    // The keys go to the widget that the click gave the focus, as real key strokes would, which
    // need not be the line edit itself.
    QWidget* const keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    // Selects the old text so that the digits replace it. Otherwise 200 typed in front of 240
    // would read 200240.
    QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(keys, value);
    QTest::keyClick(keys, Qt::Key_Return);
}

} // namespace levelstyped

using namespace levelstyped;

// Every road by which the shown clip gets its look, with the Levels effect from its sidecar or switched on
// in the window: typed, Return, the sidecar read; Ctrl+Z, the sidecar read.
TEST_F(MainWindowLevelsTypedTest, AValueTypedIntoTheLevelsPanelReachesTheShownClipsSidecarAndUndoes)
{
    // None of these is 200, the value typed later, so both the typing and its undo have to change
    // the file to pass.
    std::vector<float> const fromSidecar{10.0f, 1.0f, 240.0f, 0.0f, 255.0f};
    enum class Road
    {
        Opened,
        OpenedTwice,
        BackFromAnother,
        RewrittenElsewhere,
        SystemShell,
        EarlierSession,
    };
    struct Row
    {
        char const* name;
        bool inSidecar; // else switched on in the window
        Road road;
    } const rows[] = {
        {"from the sidecar at open", true, Road::Opened},
        {"switched on in the window", false, Road::Opened},
        {"from the sidecar, opened twice", true, Road::OpenedTwice},
        {"from the sidecar, shown again after another clip", true, Road::BackFromAnother},
        {"from a sidecar rewritten elsewhere while another clip was shown", true, Road::RewrittenElsewhere},
        {"from the sidecar, handed over by the desktop", true, Road::SystemShell},
        {"from the sidecar an earlier window wrote", true, Road::EarlierSession},
    };
    int made = 0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets clips of its own, so no sidecar or look of an earlier row can answer for a
        // later one.
        ++made;
        QString const media = rawClip(QStringLiteral("levels%1").arg(made));
        QString const other = rawClip(QStringLiteral("other%1").arg(made));
        // The input white expected before typing and again after Ctrl+Z. The neutral value holds
        // for an effect switched on in the window; the other roads replace it below.
        float before = ZarnImageLevelsEffect::neutralLevels()[ZarnImageLevelsEffect::InputWhite];
        // Tested ahead of inSidecar, which this row sets as well: its levels must come from a
        // window's own saving and not from writeSidecar.
        if (row.road == Road::EarlierSession) {
            // Switched on and set to 240 in a window that then quit.
            ASSERT_NO_FATAL_FAILURE(writeSidecar(media, std::nullopt));
            auto earlier = std::make_unique<WiredWindow>();
            ASSERT_TRUE(earlier->startShownActive());
            ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(*earlier, media));
            ASSERT_NO_FATAL_FAILURE(switchOnInList(*earlier));
            TovaDoubleSpinBox* const box = inputWhiteField(*earlier);
            ASSERT_NE(box, nullptr);
            ASSERT_NO_FATAL_FAILURE(typeLevel(box, QStringLiteral("240")));
            // The value has to be on disk before the window quits, so this row does not depend on
            // what quitting saves.
            ASSERT_TRUE(comesToHoldInputWhite(media, 240.0f)) << describe(media);
            quit(earlier);
            before = 240.0f;
        } else if (row.inSidecar) {
            ASSERT_NO_FATAL_FAILURE(writeSidecar(media, fromSidecar));
            before = fromSidecar[ZarnImageLevelsEffect::InputWhite];
        } else {
            ASSERT_NO_FATAL_FAILURE(writeSidecar(media, std::nullopt));
        }

        WiredWindow w;
        ASSERT_TRUE(w.startShownActive());
        switch (row.road) {
        case Road::Opened:
        case Road::EarlierSession:
            ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, media));
            break;
        case Road::OpenedTwice:
            ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, media));
            ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, media));
            break;
        case Road::BackFromAnother:
            ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, media));
            ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, other));
            ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, media));
            break;
        case Road::RewrittenElsewhere: {
            ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, media));
            ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, other));
            std::vector<float> again = fromSidecar;
            // Sets the rewritten level and the expected one together. 230 differs from what the
            // clip was first opened with, so a look kept from that first opening fails the check
            // of the panel below.
            again[ZarnImageLevelsEffect::InputWhite] = before = 230.0f;
            ASSERT_NO_FATAL_FAILURE(writeSidecar(media, again));
            ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, media));
            break;
        }
        case Road::SystemShell:
            plxApplication()->openFile(media);
            break;
        }
        ColorCorrection* const controller = Access::colorCorrection(*w.window);
        // Waits for both the viewer to show this clip and the grading to hold that same look
        // object. Ticking or typing earlier could reach the look of the clip shown before.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Clipptr_t const shown = w.viewer->getCurrentClip();
                return shown && QFileInfo(shown->path()) == QFileInfo(media) &&
                       controller->getLookSettings() == shown->getLookSettings();
            },
            60000));
        if (!row.inSidecar) {
            ASSERT_NO_FATAL_FAILURE(switchOnInList(w));
        }

        TovaDoubleSpinBox* const box = inputWhiteField(w);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::fabs(box->value() - before) < 1e-3; }, 20000))
            << "the panel shows " << box->value() << ", the clip holds " << before;
        // Compares the objects, not their values: a panel left on an older effect with equal
        // levels would show the right number and still edit the wrong look.
        EXPECT_EQ(w->findChild<LevelsEffectWidget*>()->getEffect(), levelsOf(*w.viewer->getCurrentClip()))
            << "the panel edits a Levels effect the shown look does not hold";

        ASSERT_NO_FATAL_FAILURE(typeLevel(box, QStringLiteral("200")));
        EXPECT_TRUE(comesToHoldInputWhite(media, 200.0f)) << describe(media);
        auto const shownLevels = levelsOf(*w.viewer->getCurrentClip());
        ASSERT_TRUE(shownLevels);
        EXPECT_NEAR(shownLevels->rgbLevels()[ZarnImageLevelsEffect::InputWhite], 200.0f, 1e-3)
            << "the shown clip's look does not hold the typed value";

        // Ctrl+Z goes wherever Return left the focus, so undo is tested from the place a user
        // would be in after typing.
        QWidget* const keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
        // In the rewritten row, for example, the file goes from 230 to 200 and has to come back to
        // 230, and the field with it.
        EXPECT_TRUE(comesToHoldInputWhite(media, before)) << describe(media);
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::fabs(box->value() - before) < 1e-3; }, 20000))
            << box->value();
    }
}

} // namespace
