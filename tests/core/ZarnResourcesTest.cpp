#include "core/ZarnResources.h"

#include "core/Logger.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <mutex>
#include <string>
#include <vector>

namespace {

class TextSink : public LogSink
{
public:
    void log(int, char const* line, char const*) override
    {
        std::lock_guard<std::mutex> const lock(mutex);
        lines.emplace_back(line);
    }
    void flush() override {}
    bool contains(std::string const& text)
    {
        std::lock_guard<std::mutex> const lock(mutex);
        for (std::string const& line : lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::mutex mutex;
    std::vector<std::string> lines;
};

class ZarnResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ZarnResourcesInit();
        Logger::Instance().removeAllSinks();
        Logger::Instance().addSink(sink);
    }
    void TearDown() override
    {
        Logger::Instance().removeAllSinks();
        ZarnResourcesDeInit();
    }

    void writeCustom(QByteArray const& bytes)
    {
        QFile file(dir.path() + "/zarn_app.qss");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    boost::shared_ptr<TextSink> sink = boost::make_shared<TextSink>();
};

char const* const CustomMessage = "Loading custom style sheet from app directory.";

TEST_F(ZarnResourcesTest, BuiltInSheetWithoutCustomFile)
{
    QString const sheet = ZarnResourcesLoadStylesheet(dir.path());
    EXPECT_TRUE(sheet.contains("AccordionTitleBar")) << sheet.left(200).toStdString();
    EXPECT_TRUE(sheet.contains("TovaSpinBox"));
    EXPECT_FALSE(sink->contains(CustomMessage));
    // The executable's own folder has no custom sheet in the build tree either.
    EXPECT_EQ(ZarnResourcesLoadStylesheet(), sheet);
}

TEST_F(ZarnResourcesTest, CustomFileReplacesTheBuiltInSheet)
{
    writeCustom("QWidget { color: red; } /* \xc3\xa9 */");
    QString const sheet = ZarnResourcesLoadStylesheet(dir.path());
    EXPECT_EQ(sheet, QString::fromUtf8("QWidget { color: red; } /* \xc3\xa9 */"));
    EXPECT_TRUE(sink->contains(CustomMessage));
}

TEST_F(ZarnResourcesTest, CustomFileIsCutAtAZeroByte)
{
    writeCustom(QByteArray("QLabel { color: blue; }\0garbage after", 37));
    EXPECT_EQ(ZarnResourcesLoadStylesheet(dir.path()), QString("QLabel { color: blue; }"));
}

TEST_F(ZarnResourcesTest, UnreadableCustomFileFallsBackToTheBuiltInSheet)
{
    // A folder of that name exists but cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("zarn_app.qss"));
    QString const sheet = ZarnResourcesLoadStylesheet(dir.path());
    EXPECT_TRUE(sheet.contains("AccordionTitleBar"));
    EXPECT_TRUE(sink->contains(CustomMessage));
}

TEST_F(ZarnResourcesTest, EmptyCustomFileGivesAnEmptySheet)
{
    writeCustom(QByteArray());
    EXPECT_TRUE(ZarnResourcesLoadStylesheet(dir.path()).isEmpty());
}

} // namespace
