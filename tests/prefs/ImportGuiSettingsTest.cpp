// The import preference record: range rules and the older single search folder.
#include "prefs/ImportGuiSettings.h"

#include "prefs/PreferencesTestSupport.h"

namespace {

class ImportGuiSettingsTest : public PreferencesTest
{
protected:
    static ImportGuiSettings loaded()
    {
        ImportGuiSettings settings;
        settings.loadSettings(*store());
        return settings;
    }
};

TEST_F(ImportGuiSettingsTest, OutOfRangeIntegersReadAsZero)
{
    // Absent, the destination is the active bin although a new object holds the timeline.
    EXPECT_EQ(ImportGuiSettings().destination, 1);
    EXPECT_EQ(loaded().destination, 0);
    write({{"import/import_fps", 9},
           {"import/import_destination", -1},
           {"import/import_timecode", 2},
           {"import/import_tcsourceout", "one"}});
    ImportGuiSettings const settings = loaded();
    EXPECT_EQ(settings.fps, 0);
    EXPECT_EQ(settings.destination, 0);
    EXPECT_EQ(settings.timecode, 0);
    EXPECT_EQ(settings.tcSourceOut, 0);
    write({{"import/import_fps", 8}, {"import/import_destination", 2}});
    EXPECT_EQ(loaded().fps, 8);
    EXPECT_EQ(loaded().destination, 2);
}

TEST_F(ImportGuiSettingsTest, OlderSingleFolderBecomesTheSearchList)
{
    write({{"import/import_source", "/media/old"}});
    ImportGuiSettings settings = loaded();
    EXPECT_EQ(settings.sources, QStringList{"/media/old"});
    settings.saveSettings(*store());
    EXPECT_EQ(stored("import/import_sources").toStringList(), QStringList{"/media/old"});
    EXPECT_EQ(stored("import/import_source").toString(), QStringLiteral("/media/old"));

    // Once a list is stored, even an empty one, it wins.
    write({{"import/import_sources", QStringList()}});
    EXPECT_TRUE(loaded().sources.isEmpty());
}

TEST_F(ImportGuiSettingsTest, RecordRoundTrips)
{
    ImportGuiSettings written;
    written.destination = 2;
    written.fps = 5;
    written.timecode = 1;
    written.tcSourceOut = 1;
    written.tcSourceOutChosen = true;
    written.sources = QStringList{"/a", "/b"};
    written.relink = false;
    written.prompt = false;
    written.check3d = true;
    written.saveSettings(*store());
    ImportGuiSettings const read = loaded();
    EXPECT_EQ(read.destination, 2);
    EXPECT_EQ(read.fps, 5);
    EXPECT_EQ(read.timecode, 1);
    EXPECT_EQ(read.tcSourceOut, 1);
    EXPECT_TRUE(read.tcSourceOutChosen);
    EXPECT_EQ(read.sources, (QStringList{"/a", "/b"}));
    EXPECT_FALSE(read.relink);
    EXPECT_FALSE(read.prompt);
    EXPECT_TRUE(read.check3d);
}

// Until the user chooses how source outs count, nothing is stored and each edit list decides. An older store
// wrote its 0 without a choice; its 1 was one.
TEST_F(ImportGuiSettingsTest, TheSourceOutRuleIsStoredOnlyOnceChosen)
{
    EXPECT_FALSE(loaded().tcSourceOutChosen);
    write({{"import/import_tcsourceout", 0}});
    EXPECT_FALSE(loaded().tcSourceOutChosen);
    ImportGuiSettings settings = loaded();
    settings.saveSettings(*store());
    EXPECT_FALSE(has("import/import_tcsourceout"));
    EXPECT_FALSE(loaded().tcSourceOutChosen);

    write({{"import/import_tcsourceout", 1}});
    EXPECT_TRUE(loaded().tcSourceOutChosen);
    EXPECT_EQ(loaded().tcSourceOut, 1);

    settings.tcSourceOut = 0;
    settings.tcSourceOutChosen = true;
    settings.saveSettings(*store());
    EXPECT_TRUE(loaded().tcSourceOutChosen);
    EXPECT_EQ(loaded().tcSourceOut, 0);
}

} // namespace
