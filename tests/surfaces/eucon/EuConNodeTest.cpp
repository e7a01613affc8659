// The EuCon node and its processors against our simulated runtime: what is declared at start in which
// order and with which values, each failing step, the teardown, and surface events coming in on the
// runtime's own thread.
#include "EuConFixture.h"

#include <QRegularExpression>

namespace {

using ZarnUiDevice::EuConDevice;

class EuConNodeTest : public EuConFixture
{
protected:
    // The handles of the three processors in the order the node registered them.
    static std::vector<unsigned long long> registered(QStringList const& log)
    {
        std::vector<unsigned long long> handles;
        QRegularExpression const line(QStringLiteral("^RegisterProcessor #\\d+ (\\d+)$"));
        for (QString const& call : log)
            if (auto const match = line.match(call); match.hasMatch())
                handles.push_back(match.captured(1).toULongLong());
        return handles;
    }
    static int indexOf(QStringList const& log, QString const& start, int from = 0)
    {
        for (int i = from; i < log.size(); ++i)
            if (log[i].startsWith(start))
                return i;
        return -1;
    }
    static QStringList texts(QStringList const& log, QString const& operation)
    {
        QStringList result;
        QRegularExpression const line(QStringLiteral("^%1 #\\d+[^\"]*\"(.*)\"$").arg(operation));
        for (QString const& call : log)
            if (auto const match = line.match(call); match.hasMatch())
                result << match.captured(1);
        return result;
    }
};

TEST_F(EuConNodeTest, StartUpDeclaresTheProcessorsAndTheirControlsInOrder)
{
    auto device = std::make_unique<EuConDevice>(2);
    ASSERT_TRUE(device->node()->deviceReady());
    QStringList const log = m_sim.take();

    EXPECT_EQ(log.value(0), QStringLiteral("EuConManager::Initialize #0 2,32"));
    EXPECT_EQ(log.value(1), QStringLiteral("EuConManager::GetInitializationStatus #0"));
    EXPECT_EQ(log.value(2), QStringLiteral("EuConManager::GetVersionInfo #0"));
    EXPECT_TRUE(log.value(3).startsWith("Freeze #"));
    EXPECT_TRUE(log.value(4).startsWith("SetPersistenceID #") && log.value(4).endsWith("\"Pellix Pro\""));
    EXPECT_TRUE(log.value(5).startsWith("SetAttributeText #") && log.value(5).endsWith(" 1,0 \"PELLIX\""));
    EXPECT_GE(loggedLevel("EuCon Version: \"Simulated EuCon\" 2 1.4.0"), 8);
    EXPECT_EQ(loggedLevel("Appset XML file does not exist"), 8);
    EXPECT_EQ(loggedLevel("xml path: " + QCoreApplication::applicationDirPath().toStdString() + "/../Resources/Pellix Pro.xml"), 8);
    EXPECT_EQ(registered(log).size(), 3u);

    int const thaw = indexOf(log, "Thaw #");
    int const node = indexOf(log, "EuCon::RegisterNode #");
    EXPECT_GT(thaw, indexOf(log, "RegisterProcessor #", indexOf(log, "RegisterProcessor #", indexOf(log, "RegisterProcessor #") + 1) + 1));
    EXPECT_EQ(node, thaw + 1);

    // Names (attribute 5), after the node's: the colour processor, its soft-key container and keys, its switches, then the
    // transport and edit processors with theirs.
    QStringList const names = texts(log, "SetAttributeText");
    ASSERT_GE(names.size(), 1 + 1 + 16 + 28 + 1 + 10 + 1 + 2);
    EXPECT_EQ(names.mid(0, 4), (QStringList{"PELLIX", "MC Color", "Curve Functions", "Load Curve Preset 1"}));
    EXPECT_EQ(names[18], QStringLiteral("Prev Curve Type"));
    EXPECT_EQ(names[19], QStringLiteral("R1"));
    EXPECT_EQ(names[25], QStringLiteral("Nav"));
    EXPECT_EQ(names[46], QStringLiteral("Page Select"));
    EXPECT_EQ(names.mid(47, 4), (QStringList{"MC Transport", "Stop", "Play", "Play Reverse"}));
    EXPECT_EQ(names.mid(names.size() - 3), (QStringList{"MC Edit Control", "Jog Enabled", "Shuttle Enabled"}));

    // The twelve displays with their repeated ids, after the knob-cell array (id 3).
    QStringList ids;
    for (QString const& call : log)
        if (call.startsWith("SetId #"))
            ids << call.section(' ', 2);
    ASSERT_GE(ids.size(), 4 + 3 + 1 + 12 + 28);
    EXPECT_EQ(ids.mid(0, 5), (QStringList{"4", "0", "1", "2", "3"}));
    EXPECT_EQ(ids.mid(5, 12), (QStringList{"33", "36", "34", "36", "34", "37", "39", "42", "40", "42", "40", "43"}));
    EXPECT_EQ(ids[17], QStringLiteral("5"));
    EXPECT_EQ(ids[44], QStringLiteral("32"));

    // The knob cells: six positions of 65535, the centre text, a confirmation for each.
    int knobs = 0;
    for (QString const& call : log)
        knobs += call.startsWith("Initialize #") && call.endsWith(" 3,65535");
    EXPECT_EQ(knobs, 6);
    QStringList const loaded = texts(log, "LoadValueAt");
    EXPECT_TRUE(loaded.contains("Knob 6|Knob 6|Knob 6"));
    for (char const* text : {"00:00:00:00", "000:00:000", "00:00:01:00", "00:00:02:00"})
        EXPECT_TRUE(loaded.contains(QStringLiteral("%1|%1|%1").arg(text))) << text;
    // Stop starts lit: the one index set before the edit processor.
    int const rightLocator = log.indexOf(QRegularExpression(".*00:00:02:00.*"));
    ASSERT_GE(rightLocator, 0);
    int const lit = indexOf(log, "SetCurrentIndex #", rightLocator);
    ASSERT_GT(lit, rightLocator);
    EXPECT_TRUE(log[lit].endsWith(" 1,0"));

    // The factory page 0 reaches the knob cells and the displays, name then value, balls before wheels.
    QStringList const shown = texts(log, "ChangeText");
    EXPECT_EQ(shown, (QStringList{"Quarn", "Shadow", "Saturation", "Contrast", "Brightness", "Exposure", "Lift", "Lift",
                                  "Gamma", "Gamma", "Gain", "Gain", "Lift Bias", "Lift Bias", "Gamma Bias",
                                  "Gamma Bias", "Gain Bias", "Gain Bias"}));

    device.reset();
    QStringList const end = m_sim.take();
    QStringList order;
    for (QString const& call : end) {
        QString const operation = call.section(' ', 0, 0);
        if (order.isEmpty() || order.last() != operation)
            order << operation;
    }
    EXPECT_EQ(order, (QStringList{"NodeIsFrozen", "Freeze", "UnregisterProcessor", "RemoveControl",
                                  "UnregisterProcessor", "RemoveControl", "UnregisterProcessor", "RemoveControl",
                                  "Thaw", "EuCon::UnregisterNode", "EuConManager::Destroy"}));
    int removed = 0;
    for (QString const& call : end)
        removed += call.startsWith("RemoveControl");
    EXPECT_EQ(removed, 3 + 18 + 28 + 1 + 16 + 1 + 14 + 3);
}

TEST_F(EuConNodeTest, EachFailingStepLogsItsMessageAndLeavesTheNodeUnready)
{
    struct Case
    {
        char const* operation;
        char const* message;
        int level;
        bool ready;
        bool colour;
    };
    Case const cases[] = {
        {"EuConManager::Initialize", "EuCon Could not be initialized", 4, false, false},
        {"EuConManager::GetInitializationStatus", "Error retrieving initialization status for EuCon: 7", 1, false, false},
        {"EuConManager::GetVersionInfo", "Error getting EuCon version info: 7", 1, false, false},
        {"Freeze", "Error freezing the EuCon node: 7", 1, false, false},
        {"RegisterProcessor", "Error adding Zarn Color Processor: 7", 1, false, true},
        {"Thaw", "Error thawing EuCon: 7", 1, false, true},
        {"EuCon::RegisterNode", "Error registering EuCon Node: 7", 1, false, true},
    };
    for (Case const& c : cases) {
        m_log->lines.clear();
        m_sim.failNext(c.operation, 7);
        {
            EuConDevice device(2);
            EXPECT_EQ(device.node()->deviceReady(), c.ready) << c.operation;
            EXPECT_EQ(device.node()->getColorProcessor() != nullptr, c.colour) << c.operation;
            EXPECT_EQ(device.pageCount(), 0u) << c.operation; // no mapping without a ready node
        }
        EXPECT_EQ(loggedLevel(c.message), c.level) << c.operation;
        EXPECT_TRUE(m_sim.take().endsWith("EuConManager::Destroy #0")) << c.operation;
    }

    // The other two processors only log.
    m_log->lines.clear();
    m_sim.failNext("SetAppsetForSurface", 1); // not reached: no appset file
    {
        EuConDevice device(2);
        EXPECT_TRUE(device.node()->deviceReady());
    }
    EXPECT_EQ(loggedLevel("Appset XML file does not exist"), 8);
    m_sim.failNext("SetAppsetForSurface", 0);
    m_sim.take();
}

TEST_F(EuConNodeTest, WithoutARuntimeNothingIsCreatedAndTheSdkIsStillShutDown)
{
    ::setenv("EUCON_RUNTIME_PATH", "/nonexistent/libEuCon2.so", 1);
    {
        EuConDevice device(2);
        EXPECT_FALSE(device.node()->deviceReady());
        EXPECT_EQ(device.node()->getColorProcessor(), nullptr);
        device.updateKey(ZarnUiDevice::Play, ZarnUiDevice::KeyDown); // dropped: no pages
    }
    EXPECT_EQ(loggedLevel("EuCon Could not be initialized"), 4);
    EXPECT_TRUE(posted().empty());
    EXPECT_TRUE(m_sim.take().isEmpty()); // the simulated runtime was never asked
}

TEST_F(EuConNodeTest, SurfaceEventsArriveOnTheRuntimeThreadAndBecomeActions)
{
    // Sensitivity 1 for what the cases move, so the raw values show; Nav plays the loop.
    write({{QStringLiteral("external_ui/euphonix/mc_color/sensitivity/%1").arg(H::PLXActionEvent_LGG_GammaXChanged).toLatin1(), 1},
           {QStringLiteral("external_ui/euphonix/mc_color/sensitivity/%1").arg(H::PLXActionEvent_LGG_GammaYChanged).toLatin1(), 1},
           {QStringLiteral("external_ui/euphonix/mc_color/sensitivity/%1").arg(H::PLXActionEvent_LGG_GainBiasChanged).toLatin1(), 1},
           {QStringLiteral("external_ui/euphonix/mc_color/sensitivity/%1").arg(H::PLXActionEvent_Color_Quarn).toLatin1(), 1},
           {QStringLiteral("external_ui/euphonix/mc_color/sensitivity/%1").arg(H::PLXActionEvent_Color_Shadow).toLatin1(), 1},
           {"external_ui/euphonix/mc_color/page0/buttons/11", H::PLXActionEvent_Player_Loop}});
    EuConDevice device(2);
    std::vector<unsigned long long> const processors = registered(m_sim.take());
    ASSERT_EQ(processors.size(), 3u);
    unsigned long long const colour = processors[0], transport = processors[1], edit = processors[2];
    int const quarn = H::PLXActionEvent_Color_Quarn;

    // Knob 1 down to 0 comes back in at 65534 (a delta of -1); up to 65534 it comes back at 1 (+1).
    m_sim.event(colour, 43, 3, 1, 0, 0, 0, 0, 32770); // the first turn counts from 32767
    m_sim.confirm(colour, 3, 0, 0, 0);
    m_sim.event(colour, 43, 3, 0, 0, 0, 0, 0, 65534);
    m_sim.confirm(colour, 3, 0, 0, 65534);
    m_sim.event(colour, 44, 3, 0, 0, 0, 0, 0, 1);
    m_sim.confirm(colour, 3, 0, 0, 65535);
    m_sim.confirm(colour, 0, 0, 0, 0); // only knobs are confirmed
    EXPECT_EQ(m_sim.drain(), QStringLiteral("65534,1,65535,0"));
    EXPECT_EQ(posted(), (std::vector<Posted>{{H::PLXActionEvent_Color_Shadow, 3.0, true},
                                              {quarn, -1.0, true},
                                              {quarn, 1.0, true}}));

    m_sim.event(colour, 43, 1, 0, 0, 0, 3, -2);  // ball of unit 2
    m_sim.event(colour, 43, 2, 0, 5, 0, 5);      // ring of unit 3
    m_sim.event(colour, 43, 11, 0, 0, 1);        // Nav down
    m_sim.event(colour, 43, 11, 0, 0, 0);        // and up
    m_sim.event(colour, 43, 4, 15, 0, 1);        // the sixteenth soft key
    m_sim.event(colour, 43, 4, 15, 0, 0);        // released: nothing more
    m_sim.event(colour, 43, 4, 99, 0, 1);        // no such key
    m_sim.event(colour, 44, 11, 0, 0, 1);        // 44 only reaches knobs
    m_sim.event(colour, 44, 0, 0, 0, 0, 9, 9);
    m_sim.event(edit, 43, 0, 0, 0, 0, -7);       // jog
    m_sim.event(edit, 43, 1, 0, 0, 1);           // Jog Enabled: nothing
    m_sim.drain();
    EXPECT_EQ(posted(), (std::vector<Posted>{{H::PLXActionEvent_LGG_GammaXChanged, -3.0, true},
                                              {H::PLXActionEvent_LGG_GammaYChanged, 2.0, true},
                                              {H::PLXActionEvent_LGG_GainBiasChanged, 5.0, true},
                                              {H::PLXActionEvent_Player_Loop, 0.0, true},
                                              {H::PLXActionEvent_Player_Loop, 0.0, false},
                                              {H::PLXActionEvent_Curve_Prev, 0.0, true},
                                              {H::PLXActionEvent_Player_Jog, -7.0, true}}));

    // Play clears Stop and Play Reverse; its release and one-state keys' releases change nothing.
    m_sim.take();
    m_sim.event(transport, 43, 1, 0, 0, 1);
    m_sim.drain();
    QStringList lit = m_sim.take().filter("SetCurrentIndex");
    ASSERT_EQ(lit.size(), 2);
    EXPECT_TRUE(lit[0].endsWith(" 0,0") && lit[1].endsWith(" 0,0"));
    for (unsigned control : {1u, 2u, 8u, 4u})
        m_sim.event(transport, 43, control, 0, 0, 0);  // releases
    m_sim.event(transport, 43, 2, 0, 0, 1);             // Snapshot pressed
    m_sim.event(transport, 43, 9, 0, 0, 1);             // a display
    m_sim.event(transport, 42, 0, 0, 0, 1);             // not a change
    m_sim.drain();
    EXPECT_TRUE(m_sim.take().filter("SetCurrentIndex").isEmpty());
    EXPECT_EQ(posted(), (std::vector<Posted>{{H::PLXActionEvent_Player_Play, 0.0, true},
                                              {H::PLXActionEvent_Player_Play, 0.0, false},
                                              {H::PLXActionEvent_Player_Loop, 0.0, false},
                                              {H::PLXActionEvent_Player_Snapshot, 0.0, true}}));
}

} // namespace
