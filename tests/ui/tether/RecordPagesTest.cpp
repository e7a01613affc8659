/*
 * Checks the record settings pages for burst, frame trigger and time lapse against a simulated
 * camera or, where nothing should be supported, a controller without a connection. PageRig starts
 * the simulator, connects a session and puts it into the controller, and the page is then built on
 * that controller. Values travel both ways with a delay: the camera's appear in the page's
 * editors, and an edit reaches the simulator as a set. The tests therefore wait before they
 * compare, and let the camera's first values arrive before they edit.
 */
#include "TetherTestSupport.h"
#include "camera/stream/Camera.h"
#include "ui/tether/ConfigPageBurst.h"
#include "ui/tether/ConfigPageFrameTrigger.h"
#include "ui/tether/ConfigPageTimeLapse.h"
#include "ui/tether/UIntEditor.h"
#include "tools/camera-sim/CameraSimulator.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>

namespace {

// A controller whose session is connected to the simulator on 127.0.0.2, off the fixed control port.
struct PageRig
{
    // Without connect the simulator is not started and the controller keeps the session it was
    // built with. A failed start or a timeout ends the same way, so a test must check connected()
    // before it relies on the camera.
    explicit PageRig(CameraSimScenario scenario, bool connect = true) : sim(std::move(scenario))
    {
        ensureApplication();
        if (!connect || !sim.start())
            return;
        boost::shared_ptr<K7QStreamServer::Camera> session(
            new K7QStreamServer::Camera("Pellix test", "1.0", "127.0.0.2", int(sim.port())));
        // Atomic, so that the session may report its state from another thread. It is declared
        // before the scoped connection, which is therefore cut before the flag goes away.
        std::atomic<bool> up{false};
        boost::signals2::scoped_connection link =
            session->connectionStateChanged.connect([&](bool c) { up = c; });
        session->connect();
        if (spin([&] { return up.load(); }, kConnectWaitMs))
            controller.camera = session;
    }
    // Ends the session while the simulator still exists: sim is declared before the controller and
    // so is destroyed after it.
    ~PageRig()
    {
        if (controller.camera->isConnected())
            controller.camera->disconnect();
    }
    bool connected() const { return controller.camera->isConnected(); }

    CameraSimulator sim;
    CameraController controller{nullptr, "Pellix test", "1.0"};
};

CameraSimScenario recordCamera()
{
    CameraSimScenario s;
    s.address = "127.0.0.2";
    // The counts all differ, 10, 11 and 120 for pre and 20, 21 and 240 for post, so a value in the
    // wrong row or column is caught.
    s.values["RECORD_PRE_FRAME_COUNT"] = "10";
    s.values["RECORD_POST_FRAME_COUNT"] = "20";
    s.values["RECORD_PRE_FRAME_COUNT_AVAILABLE"] = "120";
    s.values["RECORD_PRE_FRAME_COUNT_ACTUAL"] = "11";
    s.values["RECORD_POST_FRAME_COUNT_AVAILABLE"] = "240";
    s.values["RECORD_POST_FRAME_COUNT_ACTUAL"] = "21";
    s.values["RECORD_TIMELAPSE_FRAMES"] = "5";
    s.values["RECORD_TIMELAPSE_INTERVAL"] = "250";
    return s;
}

// The text of a label, or the value of a count editor, at one cell of the grid; "" when empty.
QString cell(QGridLayout const& grid, int row, int column)
{
    QLayoutItem* const item = grid.itemAtPosition(row, column);
    if (item == nullptr || item->widget() == nullptr)
        return QString();
    if (auto const* label = qobject_cast<QLabel*>(item->widget()))
        return label->text();
    // The brackets tell an editor from a label with the same number: "[10]" against "10".
    if (auto const* editor = qobject_cast<UIntEditor*>(item->widget()))
        return QStringLiteral("[%1]").arg(editor->value());
    // Any other widget gives a mark of its own, so it cannot pass for an empty cell.
    return QStringLiteral("?");
}

// Gives four cells whatever the grid's width, so a row with two columns is padded with "" and
// compares as a whole.
QStringList row(QGridLayout const& grid, int index)
{
    QStringList cells;
    for (int column = 0; column < 4; ++column)
        cells << cell(grid, index, column);
    return cells;
}

} // namespace

TEST(RecordPages, TheCountGridFollowsWhatTheCameraSupports)
{
    struct Case
    {
        char const* name;
        bool connected;
        QStringList header, pre, post;
    };
    // A session that is not connected supports nothing, as a camera without the count parameters.
    Case const cases[] = {
        {"all four",
         true,
         {"", "Available", "Actual", "Desired"},
         {"Pre Count:", "120", "11", "[10]"},
         {"Post Count:", "240", "21", "[20]"}},
        {"none",
         false,
         {"", "Desired", "", ""},
         {"Pre Count:", "[0]", "", ""},
         {"Post Count:", "[0]", "", ""}},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        PageRig rig(recordCamera(), k.connected);
        ASSERT_EQ(rig.connected(), k.connected);
        ConfigPageBurst page(&rig.controller, nullptr, Qt::WindowFlags());
        auto const* grid = qobject_cast<QGridLayout*>(page.layout());
        ASSERT_NE(grid, nullptr);
        // The result is not checked: after at most five seconds the comparisons below run anyway
        // and print the cells that differ.
        spin([&] { return row(*grid, 1) == k.pre && row(*grid, 2) == k.post; }, 5000);
        EXPECT_EQ(row(*grid, 0), k.header);
        EXPECT_EQ(row(*grid, 1), k.pre);
        EXPECT_EQ(row(*grid, 2), k.post);
        if (k.connected) {
            EXPECT_TRUE(rig.sim.waitFor("G", "REPOFR1", 60000));
        }
    }
}

TEST(RecordPages, TheDesiredCountsAreWrittenToTheCameraAsUnsignedValues)
{
    PageRig rig(recordCamera());
    ASSERT_TRUE(rig.connected());
    ConfigPageBurst page(&rig.controller, nullptr, Qt::WindowFlags());
    auto const* grid = qobject_cast<QGridLayout*>(page.layout());
    // Waiting for the camera's 10 keeps its first report from replacing the 64 set below. It also
    // proves that the cell holds a UIntEditor, the type shown in brackets, so the cast that
    // follows cannot give null.
    ASSERT_TRUE(spin([&] { return cell(*grid, 1, 3) == "[10]"; }));
    auto* const pre = qobject_cast<UIntEditor*>(grid->itemAtPosition(1, 3)->widget());
    pre->QSpinBox::setValue(64);
    ASSERT_TRUE(rig.sim.waitFor("S", "RECPREFR", 60000));
    // A set of the shown value may reach the camera before the user's; the user's is the one that stays.
    EXPECT_TRUE(spin([&] { return rig.sim.value("RECORD_PRE_FRAME_COUNT") == "64"; }, 60000))
        << rig.sim.value("RECORD_PRE_FRAME_COUNT");
}

TEST(RecordPages, TheTimeLapseFramesStayAtLeastOneAndTheIntervalStepsByFourHundredths)
{
    PageRig rig(recordCamera());
    ASSERT_TRUE(rig.connected());
    ConfigPageTimeLapse page(&rig.controller, nullptr, Qt::WindowFlags());
    auto* const frames = page.findChild<UIntEditor*>();
    auto* const interval = page.findChild<FloatDisplayUIntEditor*>();
    ASSERT_NE(frames, nullptr);
    ASSERT_NE(interval, nullptr);
    // The camera's 250 is shown as 2.5: this editor displays the whole number divided by 100.
    ASSERT_TRUE(spin([&] { return frames->value() == 5 && interval->value() == 2.5; }));

    // 5 - 10 would be -5, but the editor stops at 1.
    frames->stepBy(-10);
    EXPECT_EQ(frames->value(), 1);
    ASSERT_TRUE(rig.sim.waitFor("S", "RECTIMFR", 60000));
    // One step is 0.04, so 2.50 becomes 2.54 and the camera receives 254.
    interval->stepBy(1);
    EXPECT_DOUBLE_EQ(interval->value(), 2.54);
    ASSERT_TRUE(rig.sim.waitFor("S", "RECTIMIN", 60000));
    // waitFor shows only that a set of that name arrived, so the values themselves are polled
    // here.
    ASSERT_TRUE(spin(
        [&] {
            return rig.sim.value("RECORD_TIMELAPSE_FRAMES") == "1" &&
                   rig.sim.value("RECORD_TIMELAPSE_INTERVAL") == "254";
        },
        5000));
}

TEST(RecordPages, NewClipEveryTriggerIsStoredAtOnceAndToldToThePanel)
{
    ensureApplication();
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QCoreApplication::setOrganizationName("PellixTest");
    QCoreApplication::setApplicationName("RecordPagesTest");
    {
        // The block ends the QSettings object, which writes the value out before the page is
        // built. The page must start from true, or setChecked(false) below would change nothing
        // and emit nothing.
        QSettings settings;
        settings.setValue("k7qtether/clipPerBurst", true);
    }
    CameraController controller(nullptr, "Pellix test", "1.0"); // no camera: nothing is supported
    ConfigPageFrameTrigger page(&controller, nullptr, Qt::WindowFlags());
    auto* const box = page.findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "New Clip Every Trigger");
    EXPECT_TRUE(box->isChecked());
    auto const* grid = qobject_cast<QGridLayout*>(page.layout());
    // If the box were not in the grid, getItemPosition would leave these values alone and the
    // comparison below would fail.
    int r = -1, c = -1, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(box), &r, &c, &rows, &columns);
    EXPECT_EQ(std::make_tuple(r, c, columns), std::make_tuple(3, 0, 2)); // the label and the editor

    std::vector<bool> told;
    // The lambda runs inside setChecked, so the page has to store the new value before it emits
    // the signal.
    QObject::connect(&page, &ConfigPageFrameTrigger::clipPerBurstEnabled, [&](bool on) {
        told.push_back(on);
        // Read from storage, as another process would, while the page is still open.
        QSettings stored(QSettings::NativeFormat, QSettings::UserScope, "PellixTest", "RecordPagesTest");
        // The default is true, so a missing key fails here just as a stale value does.
        EXPECT_FALSE(stored.value("k7qtether/clipPerBurst", true).toBool());
    });
    box->setChecked(false);
    EXPECT_EQ(told, std::vector<bool>{false});
}
