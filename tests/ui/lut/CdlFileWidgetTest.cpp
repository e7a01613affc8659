/*
 * Drives the CDL file panel on a real grading controller and checks what reaches the clip's look,
 * the undo stack and the message box. A load fills the id box and applies its first entry; a
 * change of the box's index applies another, each as one undo step. Failed loads must leave both
 * the list and the stack as they were. The panel is wired without sliders or wheels, so values
 * travel from it through the controller to the clip.
 */
#include "ui/lut/CdlFileWidget.h"

#include "support/ModalScript.h"
#include "tests/ui/lut/CdlGradingFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The ids stand out of order so that sorting shows. The correction b has a description, a has no
// saturation, and c has no values at all.
char const* const TwoCorrections = R"(<ColorCorrectionCollection>
  <ColorCorrection id="b"><SOPNode><Description>Day</Description><Slope>1.1 1.2 1.3</Slope>
    <Offset>0.01 0.02 0.03</Offset><Power>0.9 0.8 0.7</Power></SOPNode>
    <SATNode><Saturation>1.4</Saturation></SATNode></ColorCorrection>
  <ColorCorrection id="a"><SOPNode><Slope>2 2 2</Slope><Offset>0 0 0</Offset><Power>1 1 1</Power></SOPNode>
  </ColorCorrection>
  <ColorCorrection id="c"></ColorCorrection>
</ColorCorrectionCollection>
)";

class CdlFileWidgetTest : public CdlGradingTest
{
protected:
    void wire() override
    {
        // The true argument gives the panel its enable box; a panel built without it has none.
        panel = std::make_unique<CdlFileWidget>(true);
        panel->connectTo(controller.get(), nullptr, nullptr);
    }
    void unwire() override { panel.reset(); }

    QString write(QString const& name, QByteArray const& text)
    {
        QFile f(folder.filePath(name));
        // EXPECT is used because ASSERT cannot return from a function that yields a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        // The name is copied out before f is destroyed, and that destruction closes the file, so
        // the text is on disk when the caller loads it.
        return f.fileName();
    }

    std::unique_ptr<CdlFileWidget> panel;
};

TEST_F(CdlFileWidgetTest, ListsByIdAppliesTheFirstAndThenTheChosenOne)
{
    QSignalSpy applied(panel.get(), &CdlFileWidget::cdlChanged);
    panel->loadCdlFile(write("grade.ccc", TwoCorrections));
    QComboBox* const ids = panel->idBox();
    // The order follows the ids a, b, c, but b is shown by its description, Day.
    ASSERT_EQ(ids->count(), 3);
    EXPECT_EQ(ids->itemText(0), "a");
    EXPECT_EQ(ids->itemText(1), "Day");
    EXPECT_EQ(ids->itemText(2), "c");
    // Filling the box and choosing its first entry must count as one change, not one for each
    // entry added.
    EXPECT_EQ(applied.count(), 1);
    EXPECT_FLOAT_EQ(clip->raw().SlopeGreen().get(), 2.0f);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), "CDL Changed");

    // Setting the index from code is enough to apply the entry; no click is needed.
    ids->setCurrentIndex(1);
    EXPECT_FLOAT_EQ(clip->raw().SlopeRed().get(), 1.1f);
    EXPECT_FLOAT_EQ(clip->raw().OffsetBlue().get(), 0.03f);
    EXPECT_FLOAT_EQ(clip->raw().PowerGreen().get(), 0.8f);
    EXPECT_FLOAT_EQ(clip->raw().SaturationCDL().get(), 1.4f);

    // No values: the loader's neutral ones.
    ids->setCurrentIndex(2);
    EXPECT_FLOAT_EQ(clip->raw().SlopeRed().get(), 1.0f);
    EXPECT_FLOAT_EQ(clip->raw().OffsetBlue().get(), 0.0f);
    EXPECT_FLOAT_EQ(clip->raw().SaturationCDL().get(), 1.0f);
    EXPECT_EQ(stack().count(), 3);
    // Three choices made three steps, so one undo goes from c back to Day and its saturation of
    // 1.4.
    stack().undo();
    EXPECT_FLOAT_EQ(clip->raw().SaturationCDL().get(), 1.4f);

    // The box stood at c and the clip held Day, so a reload has to move both back to the first
    // entry.
    panel->loadCdlFile(folder.filePath("grade.ccc"));
    EXPECT_EQ(ids->currentIndex(), 0);
    EXPECT_FLOAT_EQ(clip->raw().SlopeGreen().get(), 2.0f);
}

TEST_F(CdlFileWidgetTest, FailedLoadsAndResetsKeepWhatIsThere)
{
    panel->loadCdlFile(write("grade.ccc", TwoCorrections));
    int const steps = stack().count();
    {
        // An empty path is a cancelled dialog: nothing is said.
        pellix::test::ModalScript quiet;
        panel->loadCdlFile(QString());
        EXPECT_TRUE(quiet.seen().empty());
    }
    struct Case
    {
        QString path;
        QString reason;
    };
    // The list is built in full before the loop starts, so all these files are written before the
    // first load. In lots.ccc the slope is usable, yet the bad saturation refuses the whole
    // correction.
    for (Case const& c :
         {Case{folder.filePath("missing.ccc"), "the file does not exist."},
          Case{write("bad.ccc", "<not xml"), "it holds no colour correction that can be read."},
          Case{write("grade.txt", TwoCorrections), "only .cdl and .ccc files can be loaded."},
          Case{write("grade", TwoCorrections), "only .cdl and .ccc files can be loaded."},
          Case{write("empty.ccc", "<ColorCorrectionCollection/>"),
               "it holds no colour correction that can be read."},
          // A value that cannot be used is named with the field and the value as the file holds it.
          Case{write("flat.ccc",
                     "<ColorCorrectionCollection><ColorCorrection id=\"f\"><SOPNode>"
                     "<Power>0 0 0</Power></SOPNode></ColorCorrection></ColorCorrectionCollection>"),
               "Power \"0 0 0\": the numbers must be above 0 (ColorCorrection \"f\")."},
          Case{
              write("commas.ccc",
                    "<ColorCorrectionCollection><ColorCorrection id=\"c\"><SOPNode>"
                    "<Slope>1.5,1.0,0.5</Slope></SOPNode></ColorCorrection></ColorCorrectionCollection>"),
              "Slope \"1.5,1.0,0.5\": three numbers separated by spaces are needed (ColorCorrection \"c\")."},
          Case{write("lots.ccc",
                     "<ColorCorrectionCollection><ColorCorrection id=\"s\"><SOPNode><Slope>1.5 1 0.5</Slope>"
                     "</SOPNode><SATNode><Saturation>lots</Saturation></SATNode></ColorCorrection>"
                     "</ColorCorrectionCollection>"),
               "Saturation \"lots\": a number is needed (ColorCorrection \"s\")."}}) {
        SCOPED_TRACE(c.path.toStdString());
        // A new script for each case makes the count of boxes seen start at zero, so exactly one
        // message per failure is proved.
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Load CDL"), QStringLiteral("OK"));
        panel->loadCdlFile(c.path);
        EXPECT_EQ(panel->idBox()->count(), 3);
        ASSERT_EQ(script.seen().size(), 1u);
        // Passing both values to one arg call fills the two places in a single pass, so a percent
        // sign in the path is not taken for a placeholder.
        EXPECT_EQ(script.seen()[0].text,
                  QStringLiteral("The CDL file %1 could not be loaded: %2").arg(c.path, c.reason));
    }
    // No failure above may have changed the grade, or a further undo step would be here.
    EXPECT_EQ(stack().count(), steps);

    // A reset empties the list but adds no undo step.
    panel->onResetCDL();
    EXPECT_EQ(panel->idBox()->count(), 0);
    EXPECT_EQ(stack().count(), steps);
}

TEST_F(CdlFileWidgetTest, EnableBoxEmitsOnlyForTheUser)
{
    QSignalSpy enabled(panel.get(), &CdlFileWidget::cdlEnabledChanged);
    EXPECT_TRUE(panel->getCdlEnabled());
    // A click goes the user's way: it emits the signal and switches the look's own CDL flag.
    panel->enableBox()->click();
    ASSERT_EQ(enabled.count(), 1);
    EXPECT_FALSE(enabled.first().at(0).toBool());
    EXPECT_FALSE(clip->raw().CdlEnabled().get());
    // The setter updates the panel and greys the id box without a signal, so the count stays at
    // the one from the click.
    panel->setCdlEnabled(false);
    EXPECT_FALSE(panel->idBox()->isEnabled());
    panel->setCdlEnabled(true);
    EXPECT_TRUE(panel->getCdlEnabled());
    EXPECT_EQ(enabled.count(), 1);

    CdlFileWidget passive;
    EXPECT_EQ(passive.enableBox(), nullptr);
    EXPECT_FALSE(passive.getCdlEnabled());
}

} // namespace
