// The timeline display record: the style in the preferences store, snapping in the window's layout file.
#include "prefs/TimelineGuiSettings.h"

#include "prefs/PreferencesTestSupport.h"

namespace {

class TimelineGuiSettingsTest : public PreferencesTest
{
protected:
    static QString layoutPath()
    {
        return ZarnApplication::appPreferencesDir() + "/Layout/TimelineWindow.ini";
    }
};

TEST_F(TimelineGuiSettingsTest, StyleOutsideItsRangeReadsAsZero)
{
    for (QVariant const& style : {QVariant(7), QVariant(-1), QVariant("filmstrip")}) {
        write({{"timeline/thumbnail_style", style}});
        TimelineGuiSettings settings;
        // Starts from 2, so the 0 shows that loading wrote the field rather than leaving it alone.
        settings.thumbnailStyle = 2;
        settings.loadSettings(*store());
        EXPECT_EQ(settings.thumbnailStyle, 0) << style.toString().toStdString();
    }
    write({{"timeline/thumbnail_style", 1}});
    TimelineGuiSettings settings;
    settings.loadSettings(*store());
    EXPECT_EQ(settings.thumbnailStyle, 1);
}

TEST_F(TimelineGuiSettingsTest, SnappingLivesInTheLayoutFileAlone)
{
    {
        // Leaving the inner block destroys this QSettings, which writes the file out before the
        // record below is constructed.
        QSettings layout(layoutPath(), QSettings::IniFormat);
        layout.setValue("snapping_enabled", false);
    }
    // No load is called: the constructor itself reads snapping from the layout file.
    TimelineGuiSettings settings;
    EXPECT_FALSE(settings.snappingEnabled);
    EXPECT_EQ(settings.editTool, 0);

    settings.snappingEnabled = true;
    settings.thumbnailStyle = 2;
    settings.saveQuickSettings();
    // The quick save goes to the layout file, and the flag must not reach the preferences store
    // along the way.
    EXPECT_FALSE(has("snapping_enabled"));
    settings.saveSettings(*store());
    QSettings layout(layoutPath(), QSettings::IniFormat);
    // A missing key would read as false here, so true must have been written.
    EXPECT_TRUE(layout.value("snapping_enabled").toBool());
    EXPECT_FALSE(layout.contains("timeline/thumbnail_style"));
    EXPECT_EQ(stored("timeline/thumbnail_style").toInt(), 2);
}

TEST_F(TimelineGuiSettingsTest, AFreshLayoutFileGetsTheFlagAtItsTopLevel)
{
    ASSERT_FALSE(QFile::exists(layoutPath()));
    TimelineGuiSettings settings;
    EXPECT_TRUE(settings.snappingEnabled);
    // With no layout file the flag is true, so false is the value that proves next read it back
    // from the file.
    settings.snappingEnabled = false;
    settings.saveQuickSettings();
    QFile file(layoutPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The INI form of a key outside any group.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).trimmed(), "[General]\nsnapping_enabled=false");
    TimelineGuiSettings next;
    EXPECT_FALSE(next.snappingEnabled);
}

} // namespace
