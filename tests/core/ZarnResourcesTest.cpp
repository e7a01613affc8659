/*
 * Checks which style sheet is loaded, the built-in one or a "zarn_app.qss" from a folder, and that
 * icons and fonts can be read from the program's resources. The fixture sets the resources up and
 * takes them down around each test, and its captured log shows whether a custom sheet was found.
 * One test instead starts a copy of this program, as the default folder can only be tried with a
 * file beside the executable.
 */
#include "core/ZarnResources.h"

#include "core/CapturedLog.h"
#include "core/WidgetApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>
#include <string>

namespace {

class ZarnResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ZarnResourcesInit();
    }
    void TearDown() override { ZarnResourcesDeInit(); }

    // The file is closed on return, so its bytes are on disk before the loader opens it.
    void writeCustom(QByteArray const& bytes)
    {
        QFile file(dir.path() + "/zarn_app.qss");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    CapturedLog log;
};

// Has to match the logged text, or the tests that expect its absence would pass without checking
// anything.
char const* const CustomMessage = "Loading custom style sheet from app directory.";

TEST_F(ZarnResourcesTest, BuiltInSheetWithoutCustomFile)
{
    QString const sheet = ZarnResourcesLoadStylesheet(dir.path());
    EXPECT_TRUE(sheet.contains("AccordionTitleBar")) << sheet.left(200).toStdString();
    EXPECT_TRUE(sheet.contains("TovaSpinBox"));
    EXPECT_FALSE(log.contains(CustomMessage));
    // The executable's own folder has no custom sheet in the build tree either.
    EXPECT_EQ(ZarnResourcesLoadStylesheet(), sheet);
}

TEST_F(ZarnResourcesTest, CustomFileReplacesTheBuiltInSheet)
{
    writeCustom("QWidget { color: red; } /* \xc3\xa9 */");
    QString const sheet = ZarnResourcesLoadStylesheet(dir.path());
    EXPECT_EQ(sheet, QString::fromUtf8("QWidget { color: red; } /* \xc3\xa9 */"));
    EXPECT_TRUE(log.contains(CustomMessage));
}

TEST_F(ZarnResourcesTest, CustomFileIsCutAtAZeroByte)
{
    // The length is passed so that the bytes behind the zero reach the file: 23 of style sheet,
    // the zero, and 13 more make 37.
    writeCustom(QByteArray("QLabel { color: blue; }\0garbage after", 37));
    EXPECT_EQ(ZarnResourcesLoadStylesheet(dir.path()), QString("QLabel { color: blue; }"));
}

TEST_F(ZarnResourcesTest, UnreadableCustomFileFallsBackToTheBuiltInSheet)
{
    // A folder of that name exists but cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("zarn_app.qss"));
    QString const sheet = ZarnResourcesLoadStylesheet(dir.path());
    EXPECT_TRUE(sheet.contains("AccordionTitleBar"));
    // The message appears although the built-in sheet is returned: it tells that something of that
    // name was found, not that it could be read.
    EXPECT_TRUE(log.contains(CustomMessage));
}

// An empty file still counts as a custom sheet and does not bring back the built-in one.
TEST_F(ZarnResourcesTest, EmptyCustomFileGivesAnEmptySheet)
{
    writeCustom(QByteArray());
    EXPECT_TRUE(ZarnResourcesLoadStylesheet(dir.path()).isEmpty());
}

// Run twice: as the test, it copies its own executable into a folder with a "zarn_app.qss" and runs the
// copy; the copy, told by the environment, writes the sheet it loads to a file.
TEST(ZarnResourcesBesideExecutable, CustomFileNextToTheProgramReplacesTheSheet)
{
    // The variable tells the two roles apart: it is set only for the child and holds the path of
    // the file the child has to write.
    QByteArray const childOut = qgetenv("PELLIX_STYLESHEET_OUT");
    if (!childOut.isEmpty()) {
        ASSERT_NE(widgetApplication(), nullptr);
        ZarnResourcesInit();
        QFile out(QString::fromUtf8(childOut));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(ZarnResourcesLoadStylesheet().toUtf8());
        // Ends the child's part. Going on would make it copy and start the program once more.
        return;
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    namespace fs = std::filesystem;
    // The link leads to the running program whatever name or folder it was started from.
    fs::path const self = fs::read_symlink("/proc/self/exe");
    // The copy's own folder is the temporary one, so a load without an argument looks there and
    // not in the build tree.
    fs::path const copy = fs::path(dir.path().toStdString()) / self.filename();
    fs::copy_file(self, copy);
    QByteArray const custom = "QWidget { background: #123456; }";
    {
        QFile sheet(dir.path() + "/zarn_app.qss");
        ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
        // Eight bytes, the zero and "ignored", which must be missing from what the child writes.
        sheet.write(custom + QByteArray("\0ignored", 8));
    }

    QString const outPath = dir.path() + "/loaded.qss";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PELLIX_STYLESHEET_OUT", outPath);
    child.setProcessEnvironment(env);
    // The filter limits the child to this one test, so the name in it has to change along with the
    // test's.
    child.start(QString::fromStdString(copy.string()),
                {"--gtest_filter=ZarnResourcesBesideExecutable.CustomFileNextToTheProgramReplacesTheSheet"});
    // Waits up to ten minutes, given in milliseconds.
    ASSERT_TRUE(child.waitForFinished(600000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();

    QFile loaded(outPath);
    ASSERT_TRUE(loaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(loaded.readAll(), custom);
}

} // namespace

TEST_F(ZarnResourcesTest, EveryIconAndFaceTheProgramsNameLoads)
{
    // Fonts can be registered only while a GUI application exists.
    ASSERT_TRUE(widgetApplication());
    // The status panel's level icons and the file browser's fallback volume icon.
    for (char const* icon : {":/images/palette/log_error", ":/images/palette/log_warning",
                             ":/images/file_browser/icons/computer"}) {
        EXPECT_FALSE(QImage(icon).isNull()) << icon;
    }
    // The faces start-up registers.
    for (char const* font :
         {":/fonts/stonesans_semibold", ":/fonts/basic_commercial_light", ":/fonts/basic_commercial_bold",
          ":/fonts/basic_commercial_roman", ":/fonts/basic_commercial_black", ":/fonts/Arial",
          ":/fonts/helvetica_neuel_cn"}) {
        // Qt returns -1 for a font it cannot load. The id is also needed to remove the font again,
        // so that later tests do not find it registered.
        int const id = QFontDatabase::addApplicationFont(font);
        EXPECT_NE(id, -1) << font;
        EXPECT_FALSE(QFontDatabase::applicationFontFamilies(id).isEmpty()) << font;
        QFontDatabase::removeApplicationFont(id);
    }
}
