// The relinker's search folders are the import's: a folder added there is searched by the next import, kept
// by the preferences' next save, and in the settings file.
#include "InterchangeUiTestSupport.h"

#include "support/ModalScript.h"
#include "ui/tools/relink/RelinkerSearchDialog.h"

#include <QSettings>
#include <QStringListModel>

#include <gtest/gtest.h>

using namespace interchangeui;

TEST(RelinkerSearchFoldersTest, AFolderAddedInTheRelinkerIsSearchedByTheNextImportAndKept)
{
    ImportFixture f;
    QString const media = f.tree.folder(QStringLiteral("media"));
    f.makeClip(1, 10 * 3600 * 24);
    QString const list =
        f.write(QStringLiteral("cut.edl"),
                "TITLE: CUT\nFCM: NON-DROP FRAME\n\n"
                "001  A001C001 V     C        10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n"
                "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n");
    QString const elsewhere = f.tree.folder(QStringLiteral("elsewhere"));
    f.settings().sources = QStringList{elsewhere};
    f.preferences->saveSettings();
    auto const linked = [&] {
        SequencePtr const sequence = f.receiver.sequences.value(f.receiver.sequences.size() - 1);
        if (!sequence || !sequence->mainTrack())
            return false;
        for (auto const& slug : sequence->mainTrack()->getSlugs())
            if (slug->getClip())
                return slug->getClip()->is_loaded();
        return false;
    };
    {
        // Away from the folder searched, the clip comes in offline, which the import says.
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
        f.manager->importFrom(list);
        ASSERT_EQ(f.receiver.sequences.size(), 1);
        EXPECT_FALSE(linked());
    }

    RelinkerSearchDialog::useImportPreferences(f.preferences.get());
    {
        RelinkerSearchDialog dialog;
        EXPECT_EQ(dialog.getSearchDirectories(), QStringList{elsewhere});
        dialog.listModel()->setStringList({elsewhere, media});
        dialog.accept();
    }
    EXPECT_EQ(f.settings().sources, (QStringList{elsewhere, media}));
    {
        pellix::test::ModalScript const noMessage;
        f.manager->importFrom(list);
        ASSERT_EQ(f.receiver.sequences.size(), 2);
        EXPECT_TRUE(linked()) << "the next import searched the folder the relinker was given";
    }
    // The preferences' next save keeps the list, as the file already holds it.
    f.preferences->saveSettings();
    EXPECT_EQ(QSettings(TovaSettings::App_Preferences_Path, QSettings::IniFormat)
                  .value(QStringLiteral("import/import_sources"))
                  .toStringList(),
              (QStringList{elsewhere, media}));
    RelinkerSearchDialog::useImportPreferences(nullptr);
}
