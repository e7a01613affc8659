// The creative LUT of a raw clip, chosen through the grading controller as the LUT manager's check does.
#include "GradingTestSupport.h"

#include "clip/kinds/K7QClip.h"
#include "decode/sdk/Sdk.h"
#include "grading/LutCreatorHooks.h"
#include "support/K7QFixture.h"
#include "support/RawSdk.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <cstdlib>
#include <iterator>

namespace {

using pellix::test::rawSdkReady;

void writeText(QString const& path, QByteArray const& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray cube(int edge)
{
    QByteArray text = "# written by a grading tool\nTITLE \"Warm\"\nLUT_3D_SIZE " + QByteArray::number(edge) +
                      "\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n";
    for (int b = 0; b < edge; ++b)
        for (int g = 0; g < edge; ++g)
            for (int r = 0; r < edge; ++r)
                text += QByteArray::number(double(r) / (edge - 1)) + ' ' +
                        QByteArray::number(double(g) / (edge - 1)) + ' ' +
                        QByteArray::number(double(b) / (edge - 1) * 0.5) + '\n';
    return text;
}

class GradingCreativeLutTest : public GradingTest
{
protected:
    void SetUp() override
    {
        GradingTest::SetUp();
        ASSERT_TRUE(rawSdkReady());
    }
    boost::shared_ptr<TOVA::K7QClip> openClip()
    {
        std::string const where = m_folder.file("CARD");
        QDir().mkpath(QString::fromStdString(where));
        QString const path =
            QString::fromStdString(pellix::test::makeK7QClip(where, pellix::test::tinySpec(), 2));
        return boost::shared_ptr<TOVA::K7QClip>(new TOVA::K7QClip(path, true, 0, __FILE__, __LINE__));
    }
};

// The LUT manager's check hands the controller a path; a LUT the decoder cannot read leaves the clip
// without one, and the user is told so rather than shown the LUT's name over an ungraded picture.
TEST_F(GradingCreativeLutTest, ALutTheDecoderCannotReadIsNamedAndNotShownAsChosen)
{
    QList<QStringList> messages;
    LutCreatorHooks::setHooks({}, [&](QString const& text, QString const& title) {
        messages << QStringList{text, title};
    });
    ColorCorrection& cc = controller(0);
    auto const clip = openClip();
    ASSERT_TRUE(clip->is_loaded()) << clip->error_text().toStdString();
    cc.onClipChanged(clip);
    QSignalSpy shown(&cc, SIGNAL(setCreativeLut(QString)));

    QString const warm = QString::fromStdString(m_folder.file("Warm.cube"));
    writeText(warm, cube(33));
    QString const fine = QString::fromStdString(m_folder.file("Fine.cube"));
    writeText(fine, cube(65));
    for (QString const& good : {warm, fine}) {
        cc.creativeLutChanged(good);
        EXPECT_EQ(QString::fromStdString(clip->getCreativeLut()), good);
        EXPECT_TRUE(messages.isEmpty()) << messages.value(0).value(0).toStdString();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last().value(0).toString(), good);
    }

    struct Case
    {
        char const* name;
        QByteArray text; // empty: no file at all
        char const* reason;
    };
    QByteArray shaper = "TITLE \"Shaper\"\nLUT_1D_SIZE 2\nLUT_3D_SIZE 2\n0 0 0\n1 1 1\n";
    for (int i = 0; i < 8; ++i)
        shaper += "0.5 0.5 0.5\n";
    QByteArray withNaN = cube(2);
    withNaN.replace("0.5\n1 1", "nan\n1 1");
    // A size-17 cube cut off after 100 of its 4913 entries.
    QByteArray const whole17 = cube(17);
    int cut = whole17.indexOf("DOMAIN_MAX");
    for (int line = 0; line < 101; ++line)
        cut = whole17.indexOf('\n', cut) + 1;
    Case const cases[] = {
        {"Moved.cube", {}, "the file does not exist"},
        {"Shaper.cube", shaper, "it holds a 1D LUT (LUT_1D_SIZE), which is not read as a 3D LUT"},
        {"OneD.cube", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n",
         "it holds a 1D LUT (LUT_1D_SIZE), which is not read as a 3D LUT"},
        {"Short.cube", "LUT_3D_SIZE 2\n0 0 0\n1 1 1\n",
         "it holds 2 of the 8 entries of a size 2 cube, the last on line 3"},
        {"Notes.cube", "these are not numbers\n", "it has no LUT_3D_SIZE line"},
        {"Huge.cube", "LUT_3D_SIZE 1000\n0 0 0\n",
         "line 1 declares a size of 1000 (sizes 2 to 256 are read)"},
        {"NaN.cube", withNaN, "line 12 holds a NaN where an entry's three numbers belong"},
        {"Flat.cube",
         "DOMAIN_MIN 0.5 0.5 0.5\nDOMAIN_MAX 0.5 0.5 0.5\nLUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n"
         "1 0 1\n0 1 1\n1 1 1\n",
         "line 2 gives a domain of no width: DOMAIN_MIN 0.5 0.5 0.5 and DOMAIN_MAX 0.5 0.5 0.5"},
        {"Cut.cube", whole17.left(cut),
         "it holds 100 of the 4913 entries of a size 17 cube, the last on line 105"},
    };
    ASSERT_TRUE(withNaN.contains("nan"));
    int const steps = stack().count();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        shown.clear();
        QString const path = QString::fromStdString(m_folder.file(c.name));
        if (!c.text.isEmpty())
            writeText(path, c.text);
        cc.creativeLutChanged(path);
        EXPECT_EQ(clip->getCreativeLut(), std::string());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0][0], path + QLatin1String(" could not be read as a 3D LUT: ") + c.reason +
                                      QLatin1String(". The clip is shown without a creative LUT; Undo puts "
                                                    "back the LUT it had."));
        EXPECT_EQ(messages[0][1], QStringLiteral("3D LUT"));
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last().value(0).toString(), QString())
            << "the line shows no file, not the dropped one";
        // Nothing refused is kept as the look: the sidecar a save writes does not name it.
        QByteArray sidecar;
        ASSERT_TRUE(clip->saveToVmk(sidecar));
        EXPECT_FALSE(sidecar.contains(c.name)) << sidecar.constData();
    }
    // The first refusal took the LUT the clip had off it, in one step; the others had nothing to take.
    EXPECT_EQ(stack().count(), steps + 1);

    // Undo puts back the LUT the clip had.
    messages.clear();
    stack().undo();
    EXPECT_EQ(QString::fromStdString(clip->getCreativeLut()), fine);
    EXPECT_TRUE(messages.isEmpty());
    LutCreatorHooks::setHooks({}, {});
}

// A clip graded with one LUT and then with another of the same file name from another folder reads back
// with the second: the copy of the first beside the clip does not stand in for it.
TEST_F(GradingCreativeLutTest, ASecondLutOfTheSameNameReadsBackAsItself)
{
    ColorCorrection& cc = controller(0);
    QString path;
    {
        auto const clip = openClip();
        path = clip->path();
        cc.onClipChanged(clip);
        QDir().mkpath(QString::fromStdString(m_folder.file("DAY")));
        QDir().mkpath(QString::fromStdString(m_folder.file("NIGHT")));
        QString const day = QString::fromStdString(m_folder.file("DAY/Warm.cube"));
        QString const night = QString::fromStdString(m_folder.file("NIGHT/Warm.cube"));
        writeText(day, cube(5));
        writeText(night, cube(7));
        cc.creativeLutChanged(day);
        ASSERT_TRUE(clip->saveToVmk());
        cc.creativeLutChanged(night);
        ASSERT_EQ(QString::fromStdString(clip->getCreativeLut()), night);
        ASSERT_TRUE(clip->saveToVmk());
        cc.onClipChanged(Clipptr_t());
    }
    boost::shared_ptr<TOVA::K7QClip> const again(new TOVA::K7QClip(path, true, 0, __FILE__, __LINE__));
    ASSERT_TRUE(again->loadVmk());
    QString const read = QString::fromStdString(again->getCreativeLut());
    QFile file(read);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << read.toStdString();
    EXPECT_EQ(file.readAll(), cube(7)) << "the second LUT, read from " << read.toStdString();
}

} // namespace
