/*
 * Drives a ComboBoxControl through a CameraController that is never connected, by raising the
 * camera's report signals from a second thread. The control takes up each report some time later,
 * so tests wait with spin before they read the button, the menu or the getters. A list report
 * fills the menu, a value report sets the current and target keys, and the button text comes from
 * both. One test checks the text replacement alone, and the last reads the control from another
 * thread while reports arrive.
 */
#include "ui/tether/ComboBoxControl.h"
#include "TetherTestSupport.h"
#include "camera/stream/Camera.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidgetAction>

#include <atomic>
#include <thread>

using namespace K7QStreamServer;

namespace {

// The session's reports, fired from another thread as its IO thread would.
void fromIoThread(const std::function<void()>& report)
{
    // The thread is joined before returning, so lambdas that capture locals by reference stay
    // valid. The report has then been sent in full, but its effect on the widget may still be
    // pending.
    std::thread io(report);
    io.join();
}

struct MenuItem
{
    QString text;
    int key;
    // Object name of the row's label, which is how a row's mark becomes visible to a test; empty
    // when the action's widget is not a QLabel.
    QString style;
    bool operator==(const MenuItem& o) const { return text == o.text && key == o.key && style == o.style; }
};

std::vector<MenuItem> menuOf(ComboBoxControl& control)
{
    std::vector<MenuItem> out;
    QMenu* menu = control.findChild<QPushButton*>()->menu();
    for (QAction* a : menu->actions()) {
        // The cast is unchecked, so each action in this menu has to be a QWidgetAction.
        auto* label = qobject_cast<QLabel*>(static_cast<QWidgetAction*>(a)->defaultWidget());
        out.push_back({a->text(), a->data().toInt(), label ? label->objectName() : QString()});
    }
    return out;
}

void sendList(Camera& camera, const std::string& name, std::multimap<int, ListEntry> entries)
{
    fromIoThread([&] { camera.listValueChanged(name, entries); });
}

} // namespace

TEST(ComboBoxControl, DefaultPredicateReplacesOnlyTheFirstTokenFound)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // The token is chosen by the function's own order, not by position in the text: in
    // "f/zarnkelvin; f/zarniso;" the later one is replaced and the earlier one stays. All
    // occurrences of the chosen token change, as the two fps rates show.
    for (const Case& c :
         {Case{"f/zarniso;800", "ISO 800"}, Case{"5f/zarnformatk;", "5K"}, Case{"5600f/zarnkelvin;", "5600k"},
          Case{"f/zarn1over;48", "1/48"}, Case{"24f/zarnfps; / 25f/zarnfps;", "24fps / 25fps"},
          Case{"f/zarnkelvin; f/zarniso;", "f/zarnkelvin; ISO "}, Case{"plain", "plain"}})
        EXPECT_EQ(ComboBoxControl::defaultPredicate(c.in), c.out) << c.in;
}

TEST(ComboBoxControl, ButtonShowsTheDisplayTextOrTheListItemOrError)
{
    ensureApplication();
    CameraController controller(nullptr, "Pellix test", "1.0");
    ComboBoxControl control("MVN_PARAM_ISO", "ISO", &controller, ComboBoxControl::Int, nullptr,
                            Qt::WindowFlags());
    auto* button = control.findChild<QPushButton*>();
    EXPECT_FALSE(button->isEnabled());

    // The empty display text sends the control to its list, which holds no entry for 800 yet, so
    // the button reads "Error!" until the list arrives.
    fromIoThread([&] { controller.camera->intValueChanged("MVN_PARAM_ISO", 800, 800, ""); });
    ASSERT_TRUE(spin([&] { return button->text() == "Error!"; }));
    sendList(*controller.camera, "MVN_PARAM_ISO",
             {{400, {"f/zarniso;400", 0, true}}, {800, {"f/zarniso;800", 1, true}}});
    ASSERT_TRUE(spin([&] { return button->text() == "ISO 800"; }));
    // A display text in the report wins over the list, where key 400 would have given "ISO 400".
    fromIoThread([&] { controller.camera->intValueChanged("MVN_PARAM_ISO", 400, 400, "Four hundred"); });
    ASSERT_TRUE(spin([&] { return button->text() == "Four hundred"; }));
    EXPECT_EQ(control.getCurrentValue(), 400);
    EXPECT_EQ(control.getCurrentDisplayValue(), "Four hundred");

    // Called directly on this thread, so the results are checked without waiting.
    control.clearCameraValues();
    EXPECT_EQ(button->text(), "");
    EXPECT_EQ(control.getCurrentValue(), ComboBoxControl::kNoValue);
    EXPECT_TRUE(menuOf(control).empty());
}

TEST(ComboBoxControl, MenuMarksCurrentAndKeptTargetAndOffersInvalidEntries)
{
    ensureApplication();
    CameraController controller(nullptr, "Pellix test", "1.0");
    ComboBoxControl control("MVN_PARAM_ISO", "ISO", &controller, ComboBoxControl::Int, nullptr,
                            Qt::WindowFlags());
    // Enabled by the first non-empty list; "N/A" meanwhile.
    control.setEnabled(false, true, false, "N/A");
    auto* button = control.findChild<QPushButton*>();
    EXPECT_EQ(button->text(), "N/A");
    // Current value 5, target 10; the next value report moves only the current one.
    fromIoThread([&] { controller.camera->intValueChanged("MVN_PARAM_ISO", 5, 10, ""); });
    sendList(
        *controller.camera, "MVN_PARAM_ISO",
        {{10, {"Ten", 2, true}}, {5, {"Five", 0, true}}, {7, {"Seven", 1, true}}, {3, {"Three", 3, false}}});
    ASSERT_TRUE(spin([&] { return menuOf(control).size() == 4; }));
    EXPECT_TRUE(button->isEnabled());
    // A report without a target keeps the one before.
    fromIoThread(
        [&] { controller.camera->intValueChanged("MVN_PARAM_ISO", 7, ComboBoxControl::kNoValue, ""); });
    ASSERT_TRUE(spin([&] { return control.getCurrentValue() == 7; }));
    // The predicate is never true, so this just runs events for 50 ms, giving a late change of
    // target or menu time to show.
    spin([] { return false; }, 50);
    EXPECT_EQ(control.getTargetValue(), 10);
    // Rows come in key order; the second field of the entries would have put Five first and Three
    // last. Current 7 and kept target 10 share one mark, and the entry flagged false is still
    // listed.
    EXPECT_EQ(menuOf(control), (std::vector<MenuItem>{{"Three", 3, "MVNMenuLabelDisabled"},
                                                      {"Five", 5, "MVNMenuLabel"},
                                                      {"Seven", 7, "MVNMenuLabelTarget"},
                                                      {"Ten", 10, "MVNMenuLabelTarget"}}));
}

TEST(ComboBoxControl, TextMenuIsSortedWithoutRegardToCase)
{
    ensureApplication();
    CameraController controller(nullptr, "Pellix test", "1.0");
    ComboBoxControl control("MVN_PARAM_CLIP_NAME", "Look", &controller, ComboBoxControl::String, nullptr,
                            Qt::WindowFlags());
    // Keys 1 to 4 would give delta, Alpha, charlie, Bravo, so the expected order shows that a
    // String control sorts by text and not by key.
    sendList(*controller.camera, "MVN_PARAM_CLIP_NAME",
             {{1, {"delta", 0, true}},
              {2, {"Alpha", 1, true}},
              {3, {"charlie", 2, true}},
              {4, {"Bravo", 3, true}}});
    ASSERT_TRUE(spin([&] { return menuOf(control).size() == 4; }));
    std::vector<QString> texts;
    for (const MenuItem& m : menuOf(control))
        texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<QString>{"Alpha", "Bravo", "charlie", "delta"}));
}

TEST(ComboBoxControl, AnotherThreadReadsTheValueWhileReportsArrive)
{
    ensureApplication();
    CameraController controller(nullptr, "Pellix test", "1.0");
    ComboBoxControl control("MVN_PARAM_ISO", "ISO", &controller, ComboBoxControl::Int, nullptr,
                            Qt::WindowFlags());
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    // As the panel reads them on the stream server's thread: a value and the text that came with it.
    std::thread reader([&] {
        while (!stop) {
            // These are two separate calls and a report can land between them, so the pair need
            // not match; only the text is checked for being whole.
            int const value = control.getCurrentValue();
            QString const text = control.getCurrentDisplayValue();
            // Empty is allowed because the reader may run before the first report.
            if (!text.isEmpty() && !text.startsWith("ISO "))
                ++torn;
            (void)value;
        }
    });
    fromIoThread([&] {
        for (int i = 1; i <= 300; ++i)
            controller.camera->intValueChanged("MVN_PARAM_ISO", i, i, "ISO " + std::to_string(i));
    });
    ASSERT_TRUE(spin([&] { return control.getCurrentValue() == 300; }));
    // Must come before the join, as the reader loops until it sees the flag.
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(control.getCurrentDisplayValue(), "ISO 300");
}
