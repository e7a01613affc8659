/*
 * Checks how the control bindings and editors pass camera values to the GUI and changes back.
 * Inbound, a session signal fired on another thread is filtered by parameter name and delivered on
 * the GUI thread, so the tests spin the event loop before they look. Outbound, a write or request
 * goes through a connected session to the simulator, whose values and received packets are then
 * inspected. The editors join both ways: a camera value has to arrive before an edit is written.
 */
#include "TetherTestSupport.h"
#include "camera/stream/Camera.h"
#include "ui/tether/UIntEditor.h"
#include "tools/camera-sim/CameraSimulator.h"

#include <gtest/gtest.h>

#include <QMultiMap>
#include <QThread>

#include <atomic>
#include <thread>

using namespace K7QStreamServer;

namespace {

// Bindings over a session that never connects: the tests fire the session's signals themselves, from
// another thread as the IO thread would.
boost::shared_ptr<Camera> idleSession()
{
    return boost::shared_ptr<Camera>(new Camera("Pellix test", "1.0", "127.0.0.2", 1));
}

CameraSimScenario tetherCamera()
{
    CameraSimScenario s;
    s.address = "127.0.0.2";
    s.values["TETHERING_SUPPORTED"] = "1";
    s.values["TETHERING_SUPPORTED_ON_THIS_INTERFACE"] = "1";
    return s;
}

// A session connected to the simulator, or none.
boost::shared_ptr<Camera> connectedSession(const CameraSimulator& sim)
{
    boost::shared_ptr<Camera> camera(new Camera("Pellix test", "1.0", "127.0.0.2", int(sim.port())));
    // Atomic because the session may report from its own thread. The slot is attached before
    // connect() so that no change is missed, and the scoped connection detaches it on return,
    // before the local flag it refers to is gone.
    std::atomic<bool> up{false};
    boost::signals2::scoped_connection link = camera->connectionStateChanged.connect([&](bool c) { up = c; });
    camera->connect();
    return spin([&] { return up.load(); }, kConnectWaitMs) ? camera : nullptr;
}

// Joins before returning, so all reports have been fired by then, while their queued deliveries
// still wait for the event loop.
void fromIoThread(const std::function<void()>& report)
{
    std::thread io(report);
    io.join();
}

} // namespace

TEST(CameraControl, ReportsOnlyItsOwnNameQueuedToTheGuiThread)
{
    ensureApplication();
    auto camera = idleSession();
    IntControl control(camera, "MVN_PARAM_ISO", nullptr);
    std::vector<std::tuple<int, int, QString>> values;
    QObject::connect(&control, &IntControl::valueChanged, qApp,
                     [&](int current, int target, const QString& display) {
                         EXPECT_EQ(QThread::currentThread(), qApp->thread());
                         values.emplace_back(current, target, display);
                     });
    std::vector<bool> enabled;
    // Without a context object the lambda runs in the thread that emits, so this plain vector
    // relies on the binding emitting on the GUI thread.
    QObject::connect(&control, &CameraControl::controlEnabled, [&](bool on) { enabled.push_back(on); });
    // The names around MVN_PARAM_ISO are one cut short and two longer ones, so a prefix match in
    // either direction would let a wrong report through.
    fromIoThread([&] {
        camera->intValueChanged("MVN_PARAM_ISO_PULL", 1, 1, "no");
        camera->intValueChanged("MVN_PARAM_IS", 2, 2, "no");
        camera->intValueChanged("MVN_PARAM_ISO", 800, 1600, "ISO \xc2\xb0");
        camera->enabledStateChanged("MVN_PARAM_ISO", false);
        camera->enabledStateChanged("MVN_PARAM_ISOX", true);
    });
    ASSERT_TRUE(spin([&] { return !values.empty() && !enabled.empty(); }));
    // Gives wrongly accepted reports time to arrive before the counts are checked.
    spin([] { return false; }, 100);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], std::make_tuple(800, 1600, QString::fromUtf8("ISO \xc2\xb0")));
    EXPECT_EQ(enabled, std::vector<bool>{false});
}

TEST(CameraControl, ListsKeepEqualKeysAndEachKindCarriesItsValue)
{
    ensureApplication();
    auto camera = idleSession();
    CameraControl list(camera, "MVN_PARAM_ISO", nullptr);
    UIntControl unsignedControl(camera, "MVN_PARAM_MEDIA_SIZE", nullptr);
    StringControl text(camera, "MVN_PARAM_CLIP_NAME", nullptr);
    K7QStreamValueMap received;
    unsigned uintValue = 0;
    QString textValue;
    QObject::connect(&list, &CameraControl::listChanged,
                     [&](const K7QStreamValueMap& map) { received = map; });
    QObject::connect(&unsignedControl, &UIntControl::valueChanged,
                     [&](unsigned current, unsigned, const QString&) { uintValue = current; });
    QObject::connect(&text, &StringControl::valueChanged, [&](const QString& v) { textValue = v; });
    fromIoThread([&] {
        std::multimap<int, ListEntry> entries{
            {5, {"First", 0, true}}, {5, {"Second", 1, true}}, {9, {"Nine", 2, false}}};
        camera->listValueChanged("MVN_PARAM_ISO", entries);
        // 4000000000 is above the int maximum of 2147483647 and would turn negative as a signed
        // value.
        camera->uintValueChanged("MVN_PARAM_MEDIA_SIZE", 4000000000u, 0, "");
        camera->stringValueChanged("MVN_PARAM_CLIP_NAME", "A001_C002");
    });
    ASSERT_TRUE(spin([&] { return !received.isEmpty() && uintValue && !textValue.isEmpty(); }));
    ASSERT_EQ(received.size(), 3);
    QList<ListEntry> const fives = QMultiMap<int, ListEntry>(received).values(5);
    ASSERT_EQ(fives.size(), 2);
    EXPECT_EQ(received.find(5)->text, "Second"); // the later of equal keys comes first
    EXPECT_FALSE(received.value(9).valid);
    EXPECT_EQ(uintValue, 4000000000u);
    EXPECT_EQ(textValue, "A001_C002");
}

TEST(CameraControl, ABindingGoingWhileReportsArriveReceivesNoneAfterwards)
{
    ensureApplication();
    auto camera = idleSession();
    std::atomic<bool> stop{false};
    std::atomic<int> afterDeath{0};
    // Fires without pause while the loop below creates and deletes 200 bindings, so a deletion can
    // fall into the middle of a report.
    std::thread io([&] {
        while (!stop)
            camera->intValueChanged("MVN_PARAM_ISO", 1, 1, "");
    });
    for (int round = 0; round < 200; ++round) {
        auto* control = new IntControl(camera, "MVN_PARAM_ISO", nullptr);
        // Shared with the lambda, so the flag can still be read after the binding is deleted.
        auto alive = std::make_shared<std::atomic<bool>>(true);
        // Direct, so a late emission would run the lambda at once and be counted; a queued call
        // would be dropped together with its receiver and stay unseen.
        QObject::connect(
            control, &IntControl::valueChanged, control,
            [alive, &afterDeath](int, int, const QString&) {
                if (!*alive)
                    ++afterDeath;
            },
            Qt::DirectConnection);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        delete control;
        *alive = false;
    }
    stop = true;
    io.join();
    EXPECT_EQ(afterDeath, 0);
}

TEST(CameraControl, WritesGoToTheSetNameWhileRequestsKeepTheCommandName)
{
    ensureApplication();
    CameraSimScenario scenario = tetherCamera();
    CameraSimulator sim(scenario);
    ASSERT_TRUE(sim.start());
    boost::shared_ptr<Camera> camera = connectedSession(sim);
    ASSERT_TRUE(camera);
    IntControl control(camera, "MVN_PARAM_ISO", nullptr);
    // From here the write of 500 goes to MEDIA_FORMAT_REEL_NO and the request still asks for ISO,
    // whose value in the simulator therefore stays empty.
    control.setSetCommandName("MVN_PARAM_MEDIA_FORMAT_REEL_NO");
    EXPECT_EQ(control.commandName(), "MVN_PARAM_ISO");
    EXPECT_EQ(control.setCommandName(), "MVN_PARAM_MEDIA_FORMAT_REEL_NO");
    control.setIntValue(500);
    control.requestValue();
    ASSERT_TRUE(sim.waitFor("S", "MEDFORRE", 60000));
    ASSERT_TRUE(sim.waitFor("G", "ISO", 60000));
    EXPECT_TRUE(spin([&] { return sim.value("MEDIA_FORMAT_REEL_NO") == "500"; }, 60000));
    EXPECT_EQ(sim.value("ISO"), "");
}

TEST(UIntEditor, ShowsTheCameraValueAndWritesOnlyAfterIt)
{
    ensureApplication();
    CameraSimScenario scenario = tetherCamera();
    // Two of the few parameters the table types unsigned.
    scenario.values["TETHERED_SERVER_SPACE_TOTAL"] = "2350";
    scenario.unanswered = {"TETHERED_SERVER_SPACE_REMAINING"};
    CameraSimulator sim(scenario);
    ASSERT_TRUE(sim.start());
    boost::shared_ptr<Camera> camera = connectedSession(sim);
    ASSERT_TRUE(camera);

    // A camera that never answers: nothing the user types is written.
    UIntEditor silent(camera, "MVN_PARAM_TETHERED_SERVER_SPACE_REMAINING", nullptr);
    silent.setRange(0, 1000);
    // The qualified call changes the spin box directly, as typing would. The packets are searched
    // after a pause because a write that must not happen cannot be waited for.
    silent.QSpinBox::setValue(77);
    spin([] { return false; }, 300);
    for (const CameraSimPacket& p : sim.received())
        EXPECT_FALSE(p.type == "S" && p.tokens.size() == 1 && p.tokens[0] == "77") << p.name;

    FloatDisplayUIntEditor hundredths(camera, "MVN_PARAM_TETHERED_SERVER_SPACE_TOTAL", nullptr);
    hundredths.setRange(0, 1000);
    // Two decimals make the camera's whole number hundredths: 2350 shows as 23.5.
    hundredths.setDecimals(2);
    ASSERT_TRUE(spin([&] { return hundredths.value() == 23.5; }, 60000)) << hundredths.value();
    EXPECT_EQ(sim.value("TETHERED_SERVER_SPACE_TOTAL"), "2350"); // the camera's value is not sent back
    // In double arithmetic 0.29 times 100 comes out just under 29 and the fraction is cut off, so
    // 28 is what arrives.
    hundredths.QDoubleSpinBox::setValue(0.29);
    EXPECT_TRUE(spin([&] { return sim.value("TETHERED_SERVER_SPACE_TOTAL") == "28"; }, 60000))
        << sim.value("TETHERED_SERVER_SPACE_TOTAL");
}
