/*
 * Runs a ConnectionWidget against a real CameraController and, where a session is needed,
 * CameraSimulators on loopback addresses. An address goes in through the line, the widget's
 * setters or the controller itself; the session's reports then come back and set the button text,
 * the line and the status label. WidgetRig holds these parts together and records whether the
 * cursor matched each busy report. The last test puts a ComboBoxControl on such a live session and
 * follows a chosen value to the simulator and back.
 */
#include "ui/tether/ConnectionWidget.h"
#include "TetherTestSupport.h"
#include "camera/stream/Camera.h"
#include "tools/camera-sim/CameraSimulator.h"
#include "ui/tether/ComboBoxControl.h"

#include <gtest/gtest.h>

#include <QCursor>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct WidgetRig
{
    WidgetRig()
    {
        ensureApplication();
        // The path and the names below affect only QSettings objects made afterwards, so they are
        // set before the widget is built. They also lead a default QSettings in a test to the same
        // store as the widget's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QCoreApplication::setOrganizationName("PellixTest");
        QCoreApplication::setApplicationName("ConnectionWidgetTest");
        widget = std::make_unique<ConnectionWidget>(&controller, nullptr, Qt::WindowFlags());
        line = widget->findChild<QLineEdit*>();
        button = widget->findChild<QPushButton*>();
        // Queued slots run in the order they were connected, so this has to stay after the
        // widget's construction; otherwise the cursor would be looked at before the widget had
        // changed it.
        QObject::connect(
            &controller, &CameraController::busyCursor, qApp,
            [this](bool busy) {
                // The widget's own queued slot ran just before: the cursor must match the attempt.
                QCursor* cursor = QGuiApplication::overrideCursor();
                // Stores whether the cursor was right, not whether the session was busy: a wait
                // cursor is expected on true and no override cursor on false. One good attempt
                // therefore adds true twice.
                cursorDuringAttempt.push_back(busy ? cursor && cursor->shape() == Qt::WaitCursor : !cursor);
                // Only the busy start adds one; the end adds zero.
                attempts += busy;
            },
            Qt::QueuedConnection);
    }

    SessionLogOnFailure log;
    QTemporaryDir settingsDir;
    CameraController controller{nullptr, "Pellix test", "1.0"};
    // Declared after the controller so that it is destroyed first, since it holds a pointer to
    // that controller.
    std::unique_ptr<ConnectionWidget> widget;
    // Both children belong to the widget, and stay null if it has no such child.
    QLineEdit* line = nullptr;
    QPushButton* button = nullptr;
    std::vector<bool> cursorDuringAttempt;
    int attempts = 0;
};

} // namespace

TEST(ConnectionWidget, OnlyDottedIpv4AddressesEnableConnectAndAreStored)
{
    WidgetRig rig;
    ASSERT_TRUE(rig.line && rig.button);
    EXPECT_FALSE(rig.button->isEnabled());
    struct Case
    {
        const char* text;
        bool valid;
    };
    for (const Case& c :
         {Case{"127.0.0.2", true}, Case{"10.0.5", false}, Case{"::1", false}, Case{"camera.local", false},
          Case{"300.1.2.3", false}, Case{"192.168.0.10", true}, Case{"", false}}) {
        rig.widget->setCameraIp(c.text);
        EXPECT_EQ(rig.button->isEnabled(), c.valid) << c.text;
    }
    QSettings settings;
    EXPECT_EQ(settings.value("k7qtether/last_ip_addr").toString(), "192.168.0.10");
    EXPECT_EQ(rig.controller.camera->cameraIP(), "192.168.0.10");
}

TEST(ConnectionWidget, ReturnConnectsAndTheDisplayFollowsTheReports)
{
    CameraSimulator first(cameraOnControlPort("127.0.0.2"));
    CameraSimulator second(cameraOnControlPort("127.0.0.3"));
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    WidgetRig rig;
    rig.widget->show();
    QTest::keyClicks(rig.line, "127.0.0.2");
    QTest::keyClick(rig.line, Qt::Key_Return);
    ASSERT_TRUE(spin([&] { return rig.button->text() == "Disconnect"; }, kConnectWaitMs));
    EXPECT_FALSE(rig.line->isEnabled());
    // Two entries mean the attempt has both begun and ended, so the count of attempts can be
    // checked.
    ASSERT_TRUE(spin([&] { return rig.cursorDuringAttempt.size() == 2; }, 60000));
    EXPECT_EQ(rig.cursorDuringAttempt, (std::vector<bool>{true, true}));
    EXPECT_EQ(rig.attempts, 1);

    // A camera picked in the list while connected: the controller disconnects first.
    rig.widget->setCameraIp("127.0.0.3");
    // Checked without waiting: the session is already down when setCameraIp returns, while the
    // button changes only once the report is handled.
    EXPECT_FALSE(rig.controller.isCameraConnected());
    ASSERT_TRUE(spin([&] { return rig.button->text() == "Connect"; }, 60000));
    rig.widget->setCameraIpAndConnect("127.0.0.3");
    ASSERT_TRUE(spin([&] { return rig.button->text() == "Disconnect"; }, kConnectWaitMs));
    // Asked of the second simulator, so a renewed session with the first one would not pass.
    EXPECT_TRUE(second.waitFor("G", "TETSUP", 0));

    QTest::mouseClick(rig.button, Qt::LeftButton);
    ASSERT_TRUE(spin([&] { return rig.button->text() == "Connect"; }, 60000));
    EXPECT_TRUE(rig.line->isEnabled());
}

// A camera double-clicked in the list while the button still shows the press of Return: the second click
// by animation finds the first one's animation running, and is acted on all the same.
TEST(ConnectionWidget, AClickByAnimationWhileTheLastOneStillRunsIsActedOn)
{
    CameraSimulator camera(cameraOnControlPort("127.0.0.2"));
    ASSERT_TRUE(camera.start());
    CapturedLog log;
    WidgetRig rig;
    rig.widget->show();
    QTest::keyClicks(rig.line, "127.0.0.2");
    QTest::keyClick(rig.line, Qt::Key_Return);
    // This is the precondition of the test. Nothing may run the event loop between the key press
    // and the next call, or the animation could end and the second click would find the button up.
    ASSERT_TRUE(rig.button->isDown()) << "the press of Return is still shown";
    rig.widget->setCameraIpAndConnect("127.0.0.2");
    // Both presses are counted before any waiting, so the second was handled at once and not held
    // back until the first animation ended.
    EXPECT_EQ(log.count("Connect Pressed!"), 2);
    ASSERT_TRUE(spin([&] { return rig.button->text() == "Disconnect"; }, kConnectWaitMs));
    QTest::mouseClick(rig.button, Qt::LeftButton);
    ASSERT_TRUE(spin([&] { return rig.button->text() == "Connect"; }, 60000));
}

// A connection the program made at start (the tether window's auto-connect goes to the controller, the
// address line stays empty): the camera can still be disconnected from the button.
TEST(ConnectionWidget, AConnectionMadeWithoutTheAddressLineCanBeEndedFromTheButton)
{
    CameraSimulator camera(cameraOnControlPort("127.0.0.2"));
    ASSERT_TRUE(camera.start());
    WidgetRig rig;
    rig.widget->show();
    // Goes past the widget, so the line stays empty and the button can be enabled only because of
    // the connection.
    rig.controller.setCameraIPAddress("127.0.0.2");
    rig.controller.connect();
    ASSERT_TRUE(spin([&] { return rig.button->text() == "Disconnect"; }, kConnectWaitMs));
    EXPECT_TRUE(rig.line->text().isEmpty());
    ASSERT_TRUE(rig.button->isEnabled());
    QTest::mouseClick(rig.button, Qt::LeftButton);
    ASSERT_TRUE(spin([&] { return rig.button->text() == "Connect"; }, 60000));
    EXPECT_FALSE(rig.controller.isCameraConnected());
    // Back to the line's own rule: nothing valid typed, nothing to connect to.
    EXPECT_FALSE(rig.button->isEnabled());
    QTest::keyClicks(rig.line, "127.0.0.2");
    EXPECT_TRUE(rig.button->isEnabled());
}

// A camera that speaks another protocol or parameter-set version: the window gives that reason for the
// failed try, not a camera that did not answer, and Stop gives up. Both cameras are tried at once.
TEST(ConnectionWidget, AVersionTheProgramDoesNotSpeakIsTheReasonShown)
{
    struct Case
    {
        const char* address;
        std::function<void(CameraSimScenario&)> version;
        QString reason;
    };
    // Each case changes one field of an otherwise usable scenario. Of the "7.50" in the second
    // reason, only the 7 is set here.
    const std::vector<Case> cases = {
        {"127.0.0.2", [](CameraSimScenario& s) { s.protocolVersion = 3; },
         "the camera speaks another version of the control protocol than this program. Check for an updated "
         "version of the camera firmware and/or this program"},
        {"127.0.0.3", [](CameraSimScenario& s) { s.major = 7; },
         "the camera's parameter set is version 7.50, which this program does not speak. Check for an "
         "updated "
         "version of the camera firmware and/or this program"},
    };
    // Declared before the rigs, so the widgets and controllers are destroyed before the simulators
    // they talk to.
    std::vector<std::unique_ptr<CameraSimulator>> cameras;
    // Held by pointer because a rig's busyCursor slot captures its address, which must not change
    // when the vector grows.
    std::vector<std::unique_ptr<WidgetRig>> rigs;
    for (const Case& c : cases) {
        CameraSimScenario scenario = cameraOnControlPort(c.address);
        c.version(scenario);
        cameras.push_back(std::make_unique<CameraSimulator>(scenario));
        ASSERT_TRUE(cameras.back()->start());
        rigs.push_back(std::make_unique<WidgetRig>());
        rigs.back()->widget->show();
        rigs.back()->widget->setCameraIpAndConnect(c.address);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].address);
        WidgetRig& rig = *rigs[i];
        // The try number is part of the match, so a label that already counts try 2 would not do.
        // The two-argument form of arg fills both places in one pass, leaving any percent sign in
        // the reason untouched.
        const QString shown =
            QStringLiteral("Connecting to %1: try 1 of 6 failed (%2). Trying again; press Stop to give up.")
                .arg(QString::fromLatin1(cases[i].address), cases[i].reason);
        EXPECT_TRUE(spin([&] { return rig.widget->statusLabel()->text() == shown; }, kConnectWaitMs))
            << rig.widget->statusLabel()->text().toStdString();
        // The session is still retrying here, so the click acts as Stop. The checks in this loop
        // do not end the test, so the second camera is looked at even if the first fails.
        QTest::mouseClick(rig.button, Qt::LeftButton);
        EXPECT_TRUE(spin([&] { return rig.button->text() == "Connect"; }, 60000));
    }
}

TEST(ConnectionWidget, AStaleDisconnectOnlyRestoresTheDisplay)
{
    WidgetRig rig;
    // With a valid address set, a click wrongly taken as Connect would start an attempt, which the
    // count at the end would show.
    rig.widget->setCameraIp("127.0.0.2");
    // The widget believes a connection the session no longer has.
    ASSERT_TRUE(QMetaObject::invokeMethod(rig.widget.get(), "onConnectionStateChanged", Q_ARG(bool, true)));
    EXPECT_EQ(rig.button->text(), "Disconnect");
    QTest::mouseClick(rig.button, Qt::LeftButton);
    // No report will come from a session that is not connected, so the click itself has to restore
    // the display, and it does so before returning.
    EXPECT_EQ(rig.button->text(), "Connect");
    EXPECT_TRUE(rig.line->isEnabled());
    // Leaves 300 ms for an attempt to show itself before the count is taken as zero.
    spin([] { return false; }, 300);
    EXPECT_EQ(rig.attempts, 0);
}

TEST(ComboBoxControl, ChoosingAnItemWritesItAndOpeningTheMenuAsksForAFreshList)
{
    ensureApplication();
    SessionLogOnFailure log;
    CameraSimScenario scenario = cameraOnControlPort();
    // After two leading fields the string holds pairs of key and text, 400 and 800, which become
    // the two menu rows. It has to be in the scenario before the simulator is built from it.
    scenario.lists.emplace("ISO", "0|0|400|f/zarniso;400|800|f/zarniso;800|");
    CameraSimulator sim(scenario);
    ASSERT_TRUE(sim.start());
    CameraController controller(nullptr, "Pellix test", "1.0");
    controller.setCameraIPAddress("127.0.0.2");
    // Atomic because the handler may run on the session's thread while this one polls it. It is
    // connected before connect() so that the change cannot be missed.
    std::atomic<bool> up{false};
    controller.camera->connectionStateChanged.connect([&](bool c) { up = c; });
    controller.connect();
    ASSERT_TRUE(spin([&] { return up.load(); }, kConnectWaitMs));
    ComboBoxControl control("MVN_PARAM_ISO", "ISO", &controller, ComboBoxControl::Int, nullptr,
                            Qt::WindowFlags());
    control.setEnabled(true, false, false, QString());
    QMenu* menu = control.findChild<QPushButton*>()->menu();
    // The first list has to be in before the counter below is attached, or it would be counted as
    // an answer to an opening.
    ASSERT_TRUE(spin([&] { return menu->actions().size() == 2; }, 60000));
    // The library answers a list it holds from its cache; each opening still gets one.
    int lists = 0;
    // With qApp as the receiver the lambda runs on the main thread, so a plain int is enough for
    // the count.
    QObject::connect(control.findChild<CameraControl*>(), &CameraControl::listChanged, qApp,
                     [&](const K7QStreamValueMap&) { ++lists; });
    // Emitting the signal stands for opening the menu, without a popup that would wait for input.
    emit menu->aboutToShow();
    emit menu->aboutToShow();
    EXPECT_TRUE(spin([&] { return lists == 2; }, 60000)) << lists;
    // Taken after both lists are in, so it belongs to the menu as it now stands. Rows are in key
    // order, which puts 800 at index 1.
    QAction* eight = menu->actions().at(1);
    ASSERT_EQ(eight->text(), "ISO 800");
    emit menu->triggered(eight);
    // First the write has to reach the simulator, then the button has to show the text for the new
    // value.
    EXPECT_TRUE(spin([&] { return sim.value("ISO") == "800"; }, 60000));
    EXPECT_TRUE(spin([&] { return control.findChild<QPushButton*>()->text() == "ISO 800"; }, 60000))
        << control.findChild<QPushButton*>()->text().toStdString();
}
