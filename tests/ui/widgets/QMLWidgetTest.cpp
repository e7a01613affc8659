/*
 * Loads QML forms into a QMLWidget from text, from a file and from built-in resources, and checks
 * that values pass correctly between the widget and the form's root item. Cases reach that item
 * directly through shownForm, so they can compare what the widget reports with what the form
 * holds, or change the form behind the widget's back. The fixture hooks a QmlLogLines sink into
 * the process-wide logger, because calls of init() and refused writes are also recognised by their
 * log lines. Line counts add up over a case, so a later expectation includes the earlier ones.
 */
#include "ui/widgets/QMLWidget.h"

#include "WidgetTestSupport.h"
#include "core/Logger.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A plug-in settings form with two values of its own.
QString const settingsForm = QStringLiteral(R"(import QtQuick 2.0
Rectangle {
    width: 120; height: 40
    color: "#204080"
    property int quality: 7
    property string codec: "dpx"
})");

// The same kind of form with an init() that counts its calls.
QString const formWithInit = QStringLiteral(R"(import QtQuick 2.0
Item {
    property int quality: 7
    property int initCalls: 0
    function init() { initCalls = initCalls + 1 }
})");

// The item the widget shows, which is the one whose values it reads and writes.
QObject* shownForm(QMLWidget& widget)
{
    // Null when there is no view and also when the view has no root object, so a form that failed
    // to load looks the same as none. Ask again after setQmlContent, since the earlier item
    // belongs to the replaced form.
    auto* view = widget.findChild<QQuickWidget*>();
    return view != nullptr ? view->rootObject() : nullptr;
}

// Keeps the text of level 8 messages for counting and drops the other levels. The mutex covers
// both the writing and the counting, in case a message arrives from another thread.
class QmlLogLines : public LogSink
{
public:
    void log(int level, char const* line, char const*) override
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        if (level == 8) {
            std::string text = line;
            // Line ends are cut off so that count() can compare whole lines: "text\r\n" is kept as
            // "text".
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
                text.pop_back();
            }
            m_lines.push_back(text);
        }
    }
    void flush() override {}

    // Counts exact matches only; a line that merely contains the text does not count.
    int count(std::string const& line)
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), line));
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

class QMLWidgetTest : public WidgetsTest
{
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        // The logger outlives the case, so its level is remembered here and put back in TearDown.
        // Level 8 is the one the sink records.
        m_savedLevel = Logger::Instance().logLevel();
        Logger::Instance().setLogLevel(8);
        Logger::Instance().addSink(m_log);
    }
    void TearDown() override
    {
        // Without this the logger would go on feeding this case's sink during later ones.
        Logger::Instance().removeAllSinks();
        Logger::Instance().setLogLevel(m_savedLevel);
    }

    boost::shared_ptr<QmlLogLines> m_log = boost::make_shared<QmlLogLines>();
    int m_savedLevel = 0;
};

TEST_F(QMLWidgetTest, ReadsTheFormsOwnValuesOrTheDeclaredNames)
{
    QMLWidget widget(settingsForm);
    ASSERT_NE(shownForm(widget), nullptr);

    QMap<QString, QVariant> const own = widget.getValueMap();
    // QMap sorts its keys, so codec comes before quality although the form declares them the other
    // way round.
    EXPECT_EQ(own.keys(), (QList<QString>{"codec", "quality"})); // not the Rectangle's width or colour
    EXPECT_EQ(own.value("quality").toInt(), 7);
    EXPECT_EQ(own.value("codec").toString(), QStringLiteral("dpx"));

    // Declared names take the place of the form's own: codec drops out, and bitrate, which the
    // form lacks, is still listed but with an invalid value.
    widget.setDeclaredProperties({"quality", "bitrate"});
    EXPECT_EQ(widget.declaredProperties(), (QList<QString>{"quality", "bitrate"}));
    QMap<QString, QVariant> const declared = widget.getValueMap();
    EXPECT_EQ(declared.size(), 2);
    EXPECT_EQ(declared.value("quality").toInt(), 7);
    EXPECT_TRUE(declared.contains("bitrate"));
    EXPECT_FALSE(declared.value("bitrate").isValid());
}

TEST_F(QMLWidgetTest, CallsInitAfterEachWrite)
{
    QMLWidget withInit(formWithInit);
    ASSERT_NE(shownForm(withInit), nullptr);
    withInit.setPropertyValue("quality", 3);
    withInit.setPropertyValue("quality", 4);
    EXPECT_EQ(shownForm(withInit)->property("initCalls").toInt(), 2);
    EXPECT_EQ(shownForm(withInit)->property("quality").toInt(), 4);
    EXPECT_EQ(m_log->count("Calling QML init() method"), 2);

    // This form has no init(), so the write goes through and the count of logged calls stays at 2.
    QMLWidget plain(settingsForm);
    plain.setPropertyValue("codec", QStringLiteral("exr"));
    EXPECT_EQ(plain.getValueMap().value("codec").toString(), QStringLiteral("exr"));
    EXPECT_EQ(m_log->count("Calling QML init() method"), 2);
}

TEST_F(QMLWidgetTest, ReportsChangesOfTheForm)
{
    QMLWidget widget(settingsForm);
    ASSERT_NE(shownForm(widget), nullptr);
    QSignalSpy changes(&widget, &QMLWidget::onPropertyChanged);
    // Set on the item itself, not through the widget, so the signal must come from the widget
    // watching the form's properties.
    shownForm(widget)->setProperty("quality", 9);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), QStringLiteral("quality"));
    EXPECT_EQ(changes.at(0).at(1).toInt(), 9);
    EXPECT_EQ(m_log->count("qmlPropertyChanged: \"quality\" changed to 9"), 1);

    // A new form replaces the old one and reports through its own properties.
    widget.setQmlContent(formWithInit);
    ASSERT_NE(shownForm(widget), nullptr);
    widget.setPropertyValue("quality", 5);
    ASSERT_EQ(changes.count(), 3); // quality, then initCalls from init()
    EXPECT_EQ(changes.at(1).at(0).toString(), QStringLiteral("quality"));
    EXPECT_EQ(changes.at(2).at(0).toString(), QStringLiteral("initCalls"));
}

TEST_F(QMLWidgetTest, WithoutAFormWritesOnlyLog)
{
    QMLWidget empty;
    EXPECT_EQ(shownForm(empty), nullptr);
    empty.setPropertyValue("quality", 3);
    EXPECT_EQ(m_log->count("Invalid Qml Item."), 1);
    EXPECT_TRUE(empty.getValueMap().isEmpty());

    // A property without a name is a syntax error, so no item is created, and the write adds a
    // second log line to the one from the empty widget.
    QMLWidget broken(QStringLiteral("import QtQuick 2.0\nItem { property int }"));
    EXPECT_EQ(shownForm(broken), nullptr);
    broken.setPropertyValue("quality", 3);
    EXPECT_EQ(m_log->count("Invalid Qml Item."), 2);

    // The older Quick 1 forms do not load here; they leave the widget without a form as well.
    QMLWidget quickOne(QStringLiteral("import QtQuick 1.1\nItem { property int quality: 1 }"));
    EXPECT_EQ(shownForm(quickOne), nullptr);
}

TEST_F(QMLWidgetTest, ShowsAFormLoadedFromAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("Settings.qml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(settingsForm.toUtf8());
    // Closing writes the buffered text to disk, so the widget finds the whole form when it opens
    // the file.
    file.close();

    QMLWidget widget(QUrl::fromLocalFile(file.fileName()));
    ASSERT_NE(shownForm(widget), nullptr);
    EXPECT_EQ(widget.getValueMap().value("quality").toInt(), 7);

    widget.resize(120, 40);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    auto* view = widget.findChild<QQuickWidget*>();
    ASSERT_NE(view, nullptr);
    QImage const shown = view->grabFramebuffer();
    ASSERT_FALSE(shown.isNull());
    // The middle is taken from the image's own size because a framebuffer can be larger than the
    // widget: at a device pixel ratio of 2 it is 240 by 80 and the point is (120, 40).
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor("#204080"));
}

TEST_F(QMLWidgetTest, BuiltInComponentsLoad)
{
    for (char const* name : {"CorrectionControl", "DoubleSlider", "DoubleSpinBox", "TextLabel",
                             "desktop/Button", "desktop/CheckBox", "desktop/ComboBox"}) {
        // A name with a folder keeps it, as in qrc:/qml/desktop/Button.qml. A component that does
        // not load leaves no root item.
        QMLWidget component(QUrl(QStringLiteral("qrc:/qml/%1.qml").arg(QLatin1String(name))));
        EXPECT_NE(shownForm(component), nullptr) << name;
    }
}

TEST_F(QMLWidgetTest, FormsUseTheBuiltInComponents)
{
    // The aliases make values of inner controls properties of the root item, which is where the
    // widget looks for them; without them the slider and the check box would stay out of reach.
    QMLWidget widget(QStringLiteral(R"(import QtQuick 2.0
import "qrc:/qml"
import "qrc:/qml/desktop" as Desktop
Item {
    width: 320; height: 60
    property alias exposure: exposureControl.value
    property alias burnIn: burnInBox.checked
    Column {
        CorrectionControl { id: exposureControl; width: 320; text: "Exposure"; minimumValue: -4; maximumValue: 4 }
        Desktop.CheckBox { id: burnInBox; text: "Burn in" }
    }
})"));
    ASSERT_NE(shownForm(widget), nullptr);
    QMap<QString, QVariant> values = widget.getValueMap();
    EXPECT_EQ(values.keys(), (QList<QString>{"burnIn", "exposure"}));
    EXPECT_EQ(values.value("exposure").toDouble(), 0.0);

    widget.setPropertyValue("exposure", 1.5);
    EXPECT_DOUBLE_EQ(widget.getValueMap().value("exposure").toDouble(), 1.5);

    widget.resize(320, 60);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    auto* view = widget.findChild<QQuickWidget*>();
    ASSERT_NE(view, nullptr);
    // Created after the write to exposure, so that only the change made by the click is counted.
    QSignalSpy changes(&widget, &QMLWidget::onPropertyChanged);
    // The point is in view coordinates, 31 pixels down, where the Column places the check box
    // under the CorrectionControl. A change to that control's height moves the target.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(7, 22 + 9)); // the check box's mark
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), QStringLiteral("burnIn"));
    EXPECT_TRUE(changes.at(0).at(1).toBool());
}

} // namespace
