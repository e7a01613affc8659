// A value typed into a curve field and left by each road a user leaves a field by, with another
// clip double-clicked in the file browser at once after: the clip it was typed on saves it; Ctrl+Z gives that
// clip its own value before on disk and Ctrl+Shift+Z the typed one again, while the other clip keeps its own.
#include "MainWindowClips.h"

#include "clip/ClipFactory.h"
#include "look/ClipLookSettings.h"
#include "ui/grading/curves/CurveCorrectionControl.h"
#include "ui/grading/curves/CurveSettingsWidget.h"
#include "ui/grading/imagegrading/ImageGradingWidget.h"
#include "ui/widgets/FoldingPanel.h"
#include "ui/widgets/GridLayoutRowCollapser.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <functional>

namespace {

using namespace mainwindowtest;

class MainWindowTypedSwitchTest : public MainWindowClipsTest
{
protected:
    // The look a fresh clip reads from the sidecar beside the media.
    static boost::shared_ptr<TOVA::Clip> saved(QString const& media)
    {
        auto const fresh = ClipFactory::clipWithoutVmk(media, 0);
        fresh->setAutoSaveEnabled(false);
        if (QFileInfo::exists(fresh->getVmkPath(QString()))) {
            EXPECT_TRUE(fresh->loadVmk());
        }
        return fresh;
    }
    // A sidecar as an earlier session left it: the luma curve's Lights Y at `lightsY`.
    static void writeSidecar(QString const& media, float lightsY)
    {
        auto const clip = ClipFactory::clipWithoutVmk(media, 0);
        ASSERT_TRUE(clip);
        clip->setAutoSaveEnabled(false);
        clip->getLookSettings()->LumaCurve().set(7, lightsY);
        ASSERT_TRUE(clip->saveToVmk());
    }
    static bool comesToBeSaved(QString const& media, std::function<double(ClipLookSettings&)> const& read,
                               double value)
    {
        return QTest::qWaitFor(
            [&] { return std::fabs(read(*saved(media)->getLookSettings()) - value) < 1e-3; }, 60000);
    }
    static bool opened(WiredWindow& w, QString const& media)
    {
        FileBrowserTableView* table = nullptr;
        QRect cell;
        showInFileBrowser(w, media, table, cell);
        if (!table)
            return false;
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        ColorCorrection* const controller = Access::colorCorrection(*w.window);
        return QTest::qWaitFor(
            [&] {
                Clipptr_t const shown = w.viewer->getCurrentClip();
                return shown && QFileInfo(shown->path()) == QFileInfo(media) &&
                       controller->getLookSettings() == shown->getLookSettings();
            },
            60000);
    }
    // The panels around the field unfolded, as a user opens them by their title bars.
    static QString unfold(QWidget* target)
    {
        for (QWidget* up = target; up; up = up->parentWidget())
            if (auto* const folding = qobject_cast<FoldingPanel*>(up); folding && folding->isCollapsed())
                folding->setCollapsedWithoutAnimation(false);
        for (QWidget* up = target; up; up = up->parentWidget())
            if (up->isHidden())
                return QString::fromLatin1(up->metaObject()->className()) + QLatin1Char(' ') + up->objectName();
        return QString();
    }
    static void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* const keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        QTest::keyClick(keys, Qt::Key(k), modifiers);
    }
};

// Each field's road, each way out of the field; every row starts from what A then holds.
TEST_F(MainWindowTypedSwitchTest, AValueTypedThenLeftByAnyRoadBeforeAClipSwitchUndoesOnItsOwnClip)
{
    QString const a = rawClip(QStringLiteral("typed"));
    QString const b = rawClip(QStringLiteral("typed"));
    ASSERT_NO_FATAL_FAILURE(writeSidecar(a, 0.9f));
    ASSERT_NO_FATAL_FAILURE(writeSidecar(b, 0.8f));

    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    QApplication::setActiveWindow(w.window.get());

    struct Field
    {
        char const* name;
        std::function<QAbstractSpinBox*()> box;
        std::function<double(ClipLookSettings&)> read;
        double typed[4];
    };
    Field const fields[] = {
        {"curve Lights Y",
         [&]() -> QAbstractSpinBox* {
             // Image > Curves & Contrast, opened.
             auto* const grading = w->findChild<ImageGradingWidget*>();
             auto* const settings = grading ? grading->findChild<CurveSettingsWidget*>() : nullptr;
             if (!settings)
                 return nullptr;
             grading->collapser(3)->collapse(false);
             settings->collapser(CurveSettingsWidget::Lights)->collapse(false);
             return settings->outputControl(CurveSettingsWidget::Lights)->getSpinBox();
         },
         [](ClipLookSettings& look) { return double(look.LumaCurve().get(7)); },
         {0.95, 0.85, 0.7, 0.92}},
    };
    enum class Leave
    {
        Return,
        Tab,
        ClipSwitch,
        Save
    };
    struct Road
    {
        char const* name;
        Leave how;
    } const roads[] = {{"Return", Leave::Return},
                       {"Tab", Leave::Tab},
                       {"the double click itself", Leave::ClipSwitch},
                       {"Ctrl+S", Leave::Save}};

    for (Field const& field : fields) {
        for (int r = 0; r < int(std::size(roads)); ++r) {
            Road const& road = roads[r];
            SCOPED_TRACE(std::string(field.name) + ", left by " + road.name);
            ASSERT_TRUE(opened(w, a));
            double const aOwn = field.read(*saved(a)->getLookSettings());
            double const bOwn = field.read(*saved(b)->getLookSettings());
            QAbstractSpinBox* box = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (box = field.box()) != nullptr; }, 20000));
            QString const hidden = unfold(box);
            ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible(); }, 20000)) << hidden.toStdString();
            QLineEdit* const edit = box->findChild<QLineEdit*>();
            QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
            ASSERT_NO_FATAL_FAILURE(key(Qt::Key_A, Qt::ControlModifier));
            double const typed = field.typed[r];
            QTest::keyClicks(QApplication::focusWidget(), QString::number(typed));
            if (road.how == Leave::Return || road.how == Leave::Tab) {
                ASSERT_NO_FATAL_FAILURE(key(road.how == Leave::Return ? Qt::Key_Return : Qt::Key_Tab));
            } else if (road.how == Leave::Save) {
                // The project's first save asks where; the field's value is committed before it asks.
                pellix::test::ModalScript script;
                script.chooseFile(QString());
                ASSERT_NO_FATAL_FAILURE(key(Qt::Key_S, Qt::ControlModifier));
                EXPECT_TRUE(script.done());
                QApplication::setActiveWindow(w.window.get());
            }
            ASSERT_TRUE(opened(w, b));
            EXPECT_TRUE(comesToBeSaved(a, field.read, typed)) << field.read(*saved(a)->getLookSettings());

            ASSERT_NO_FATAL_FAILURE(key(Qt::Key_Z, Qt::ControlModifier));
            EXPECT_TRUE(comesToBeSaved(a, field.read, aOwn))
                << "undone to " << field.read(*saved(a)->getLookSettings()) << ", its own was " << aOwn;
            EXPECT_TRUE(comesToBeSaved(b, field.read, bOwn)) << field.read(*saved(b)->getLookSettings());
            ASSERT_NO_FATAL_FAILURE(key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
            EXPECT_TRUE(comesToBeSaved(a, field.read, typed)) << field.read(*saved(a)->getLookSettings());
            EXPECT_TRUE(comesToBeSaved(b, field.read, bOwn)) << field.read(*saved(b)->getLookSettings());
            // Shown again, A shows what its sidecar holds.
            ASSERT_TRUE(opened(w, a));
            ASSERT_TRUE(QTest::qWaitFor([&] { return field.box() && field.box()->isVisible(); }, 20000));
            EXPECT_NEAR(static_cast<QDoubleSpinBox*>(field.box())->value(), typed, 1e-3);
        }
    }
}

} // namespace
