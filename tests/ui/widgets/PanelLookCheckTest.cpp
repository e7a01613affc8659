// The window-look check finds what a user would see amiss: glyphs a bar paints beside its shown tabs, a
// header caption cut in its section, a label cut with room to spare; and passes what is drawn as it should.
#include "ui/widgets/PanelLookCheck.h"
#include "WidgetTestSupport.h"

#include "ui/widgets/TovaElidedLabel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTabBar>
#include <QTableWidget>

namespace {

class PanelLookCheckTest : public WidgetsTest
{
};

// Sizes its last two tabs to nothing, as the mode bar once did the other modes' tabs, and still paints their
// captions unless they are hidden.
class FoldingTabBar : public QTabBar
{
public:
    QSize tabSizeHint(int index) const override { return index < 2 ? QSize(100, 23) : QSize(0, 0); }
};

TEST_F(PanelLookCheckTest, ABarIsCaughtPaintingTabsItDoesNotShow)
{
    struct Case
    {
        char const* what;
        bool hideFolded;
        int width;
        bool clean;
    };
    Case const cases[] = {
        {"folded tabs still painted", false, 400, false},
        {"folded tabs hidden", true, 400, true},
        // Its scroll buttons and the base line across it are the bar's own.
        {"a crowded bar with its scroll buttons", true, 150, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* const bar = new FoldingTabBar;
        bar->setParent(&window);
        bar->setDrawBase(true);
        bar->setUsesScrollButtons(true);
        bar->setExpanding(false);
        for (char const* caption : {"EDIT", "EXPORT", "IMPORT", "TRANSCODE"})
            bar->addTab(QString::fromLatin1(caption));
        for (int i : {2, 3})
            bar->setTabVisible(i, !c.hideFolded);
        bar->setGeometry(0, 0, c.width, 30);
        window.resize(c.width, 30);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(bool(panellook::paintsOnlyItsTabs(bar)), c.clean)
            << panellook::paintsOnlyItsTabs(bar).message();
        bool scrolls = false;
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            scrolls = scrolls || button->isVisible();
        EXPECT_EQ(scrolls, c.width < 200);
    }
}

// A section's font larger than the header's own: the header measures the caption in its font and finds it
// fits, the style draws it larger, centred and cut at both ends.
TEST_F(PanelLookCheckTest, AHeaderCaptionCutInItsSectionIsCaught)
{
    struct Case
    {
        char const* what;
        char const* sheet;
        int width;
        // What finds the cut: the caption's extent, or only the grab of what is painted.
        char const* cut;
    };
    Case const cases[] = {
        {"wide enough", "", 120, nullptr},
        {"too narrow for its caption", "", 30, "\"Start Time\" needs"},
        {"drawn larger than measured", "QHeaderView::section { font-size: 22px; }", 80,
         "\"Start Time\" painted"},
        {"drawn larger, with room", "QHeaderView::section { font-size: 22px; }", 160, nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QTableWidget table(2, 3);
        table.setHorizontalHeaderLabels({"#", "Name", "Start Time"});
        table.setStyleSheet(QString::fromLatin1(c.sheet));
        table.horizontalHeader()->setStretchLastSection(false);
        table.setColumnWidth(0, 30);
        table.setColumnWidth(1, 80);
        table.setColumnWidth(2, c.width);
        table.resize(400, 120);
        table.show();
        QCoreApplication::processEvents();
        QHeaderView* const header = table.horizontalHeader();
        ::testing::AssertionResult const result = panellook::captionsWhole(header, header->rect());
        EXPECT_EQ(bool(result), !c.cut) << result.message();
        if (c.cut) {
            EXPECT_NE(std::string(result.message()).find(c.cut), std::string::npos) << result.message();
        }
    }
}

TEST_F(PanelLookCheckTest, AnElidedLabelIsCaughtCutWithRoomToSpare)
{
    QString const text = QStringLiteral("Source: Timeline: Sequence 01");
    struct Case
    {
        char const* what;
        int rowWidth;
        int labelLimit;
        bool fair;
    };
    Case const cases[] = {
        {"whole", 600, QWIDGETSIZE_MAX, true},
        {"cut beside an empty stretch", 600, 40, false},
        {"cut in a crowded row", 150, QWIDGETSIZE_MAX, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget row;
        auto* const layout = new QHBoxLayout(&row);
        auto* const label = new TovaElidedLabel(text);
        label->setMaximumWidth(c.labelLimit);
        layout->addWidget(label);
        layout->addStretch(1);
        auto* const fixed = new QWidget;
        fixed->setFixedWidth(100);
        layout->addWidget(fixed);
        row.resize(c.rowWidth, 30);
        row.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(label->text() == text, c.fair && c.rowWidth > 300);
        ::testing::AssertionResult const result = panellook::cutOnlyForWantOfRoom(label);
        EXPECT_EQ(bool(result), c.fair) << result.message();
    }
}

} // namespace
