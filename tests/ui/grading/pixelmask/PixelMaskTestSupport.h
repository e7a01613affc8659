// What the pixel masking suites share: an application with a real undo group, a data folder of the test's
// own and generated raw clips with a camera PIN.
#pragma once

#include "ui/widgets/ApplicationStyleGuard.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "core/WidgetApplication.h"
#include "core/ZarnApplication.h"
#include "decode/Context.h"
#include "decode/sdk/Sdk.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "support/UndoGroupApplication.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFont>
#include <QPalette>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <tuple>

// QApplication stands first among the bases because moc needs the QObject side of a multiple
// inheritance there.
class PixelMaskApplication : public QApplication, public UndoGroupApplication
{
    Q_OBJECT
public:
    // argc goes on by reference and QApplication keeps using it, so the caller's variable must
    // outlive the application.
    PixelMaskApplication(int& argc, char** argv) : QApplication(argc, argv) {}
};

// Tests that do not use the fixture below must call this themselves before they build a widget, as
// the CheckBoxDelegate tests do.
inline PixelMaskApplication* pixelMaskApplication()
{
    return testapplication::shared<PixelMaskApplication>("test_ui_grading_pixelmask");
}

// Answers every modal dialog that opens: accept or reject, and remembers each one's text.
class DialogAnswerer : public QObject
{
public:
    explicit DialogAnswerer(bool accept) : m_accept(accept)
    {
        // A modal dialog holds up the test in its own event loop, but timers still fire there.
        // Polling every 10 ms therefore answers a dialog from inside the very call that opened it.
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Text is recorded before the answer closes the dialog. titles and shown grow
            // together, so the same index in both means the same dialog.
            titles << dialog->windowTitle();
            QStringList texts;
            // Labels and buttons alike have a "text" property, so button captions end up in the
            // joined string too. Look for a message with contains(), not with equality.
            for (QObject* child : dialog->findChildren<QObject*>())
                if (QVariant const text = child->property("text");
                    text.isValid() && !text.toString().isEmpty())
                    texts << text.toString();
            shown << texts.join("|");
            m_accept ? dialog->accept() : dialog->reject();
        });
        m_timer.start();
    }
    QStringList titles;
    QStringList shown;

private:
    bool m_accept;
    QTimer m_timer;
};

using Masks = QList<std::tuple<int, int, bool>>;

// A clip's masks as (x, y, enabled), in list order.
inline Masks masksOf(boost::shared_ptr<TOVA::Clip> const& clip)
{
    // The values are copied out of the shared mask objects, so a result taken earlier does not
    // change with later edits.
    Masks out;
    for (K7Q::PixelMaskPtr const& mask : clip->getPixelMasks())
        out << std::make_tuple(mask->x, mask->y, mask->enabled);
    return out;
}

class PixelMaskTest : public ::testing::Test
{
protected:
    // Members are constructed before this body runs. Whatever needs the application, such as the
    // style guard and the undo stack, is therefore made in SetUp.
    PixelMaskTest() { pixelMaskApplication(); }

    static void SetUpTestSuite()
    {
        AutoSaveVmkManager::Init();
        // The static local runs the initialisation once per process, and a later suite built on
        // this fixture checks the same stored result.
        static int const sdk = [] {
            char const* folder = std::getenv("K7QSDKPATH");
            return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
        }();
        ASSERT_EQ(sdk, 0);
    }

    void SetUp() override
    {
        m_style = std::make_unique<ApplicationStyleGuard>();
        // The home is redirected before the settings path is asked for, so the path is worked out
        // with the redirect in force.
        m_home.redirectHome();
        ASSERT_TRUE(QDir().mkpath(ZarnApplication::appSettingsPath() + "/Presets"));
        m_stack = std::make_unique<QUndoStack>();
        pixelMaskApplication()->getUndoGroup()->addStack(m_stack.get());
        // Adding a stack does not make it the active one. Edits made through the model need an
        // active stack, or they change nothing.
        pixelMaskApplication()->getUndoGroup()->setActiveStack(m_stack.get());
    }
    void TearDown() override
    {
        // A QUndoStack leaves its group when destroyed, so the shared application keeps no pointer
        // to this test's stack.
        m_stack.reset();
        m_style.reset();
    }

    // A generated raw clip of its own; an empty PIN writes none.
    // `mosaic`, when given, is the sensor data of every frame.
    boost::shared_ptr<TOVA::Clip> rawClip(std::string const& pin = "PIN42", uint32_t width = 64,
                                          uint32_t height = 32, pellix::test::K7QFixtureOptions options = {})
    {
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.width = width;
        format.height = height;
        // The counter gives each clip of a test its own number and folder: the first is 1 in "c1",
        // the second 2 in "c2".
        format.clip = ++m_clips;
        if (!pin.empty()) {
            EXPECT_TRUE(format.setItem("camera_pin", pin));
        }
        std::string const folder = m_dir.path() + "/c" + std::to_string(m_clips);
        // This overrides any frame count the caller set, so frame 0 is the one frame to decode.
        options.frames = 1;
        boost::shared_ptr<TOVA::Clip> clip = ClipFactory::clipWithoutVmk(
            QString::fromStdString(pellix::test::makeK7QClip(folder, format, options)), 2);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is
        // reported here and the clip is still returned.
        EXPECT_TRUE(clip && clip->is_loaded());
        return clip;
    }

    // SetUp makes the parent Presets folder but not this one.
    static QString presetFolder() { return ZarnApplication::appSettingsPath() + "/Presets/PixelMaskPresets"; }
    QUndoStack& stack() { return *m_stack; }

    std::unique_ptr<ApplicationStyleGuard> m_style;
    pellix::test::TempDir m_home;
    pellix::test::TempDir m_dir;
    std::unique_ptr<QUndoStack> m_stack;
    unsigned m_clips = 0;
};
