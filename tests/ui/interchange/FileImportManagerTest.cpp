// The import command end to end: suffixes, the recent list, destinations, relink policy, errors, prompts
// and cancelling, with the dialogs answered as a user would.
#include "InterchangeUiTestSupport.h"

#include "clip/kinds/K7QClip.h"
#include "core/CapturedLog.h"
#include "export/jobs/ExportClipListJobDescriptionConcrete.h"
#include "interchange/EDLFileExporter.h"
#include "interchange/FcpXmlFileExporter.h"
#include "interchange/XMLFileExporter.h"
#include "look/ClipLookSettings.h"
#include "project/RelinkItemFactory.h"
#include "support/ModalScript.h"
#include "support/RelinkerAnswer.h"
#include "tests/audio/WavFileBuilder.h"
#include "tests/interchange/ExportTestSupport.h"
#include "timeline/SequenceClip.h"
#include "timeline/SlugGroup.h"
#include "ui/interchange/ImportProjectSelectionDialog.h"
#include "ui/interchange/ImportSettingsDialog.h"
#include "ui/prefs/ZarnTovaPreferencesImportPage.h"
#include "ui/tools/relink/ClipRelinkingModel.h"
#include "ui/tools/relink/ClipRelinkingTool.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <gtest/gtest.h>

using namespace interchangeui;
using pellix::test::ModalScript;

namespace {

// An EDL of the clips' first frames: one second of each clip at 10:00:00:00, and a one-second black slug
// after the first.
QByteArray edlOf(QStringList const& reels)
{
    QByteArray text = "TITLE: Cut\nFCM: NON-DROP FRAME\n\n";
    int event = 1;
    int record = 0;
    for (QString const& reel : reels) {
        bool const slug = reel == QLatin1String("BL");
        text += QString::asprintf("%03d %s V\tC\t%s %s 00:%02d:%02d:00 00:%02d:%02d:00\n", event++,
                                  slug ? "BL" : reel.toUtf8().constData(),
                                  slug ? "00:00:00:00" : "10:00:00:00", slug ? "00:00:00:23" : "10:00:00:23",
                                  record / 60, record % 60, (record + 1) / 60, (record + 1) % 60)
                    .toUtf8();
        if (!slug)
            text += "* FROM CLIP NAME: " + reel.toUtf8() + ".K7Q\n";
        text += "\n";
        ++record;
    }
    return text;
}

// The card clip B007_C013_0622ZZ the lists name, its time code from 14:22:00:00 at `fps` frames a second.
k7q::ClipSpec b007Spec(unsigned fps)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.cameraLetter = 'B';
    spec.reel = 7;
    spec.clip = 13;
    spec.monthDay = "0622";
    spec.suffix = "ZZ";
    spec.fpsNumerator = fps;
    spec.fpsDenominator = 1;
    spec.absTimecodeStart = (14 * 3600 + 22 * 60) * int(fps);
    return spec;
}

// Imports `path`, answering its closing message with OK, which must name `note`.
void importNaming(ImportFixture& f, QString const& path, QString const& note)
{
    ModalScript script;
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.manager->importFrom(path);
    ASSERT_TRUE(script.done());
    EXPECT_TRUE(script.seen()[0].text.contains(note)) << script.seen()[0].text.toStdString();
}

TEST(FileImportManagerTest, AnEdlInAnyLetterCaseBecomesATimelineAndOtherSuffixesDoNothing)
{
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 24);
    const QString upper = f.write(QStringLiteral("CUT.EDL"), edlOf({QStringLiteral("A001_C001_0101AB_001")}));
    f.manager->importFrom(upper);
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    EXPECT_EQ(f.receiver.sequences[0]->getName(), QStringLiteral("Cut"));
    EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)),
              (std::vector<SlugView>{{0, 24, QStringLiteral("A001_C001_0101AB"), 0, 23}}));

    f.manager->importFrom(
        f.write(QStringLiteral("cut.txt"), edlOf({QStringLiteral("A001_C001_0101AB_001")})));
    f.manager->importFrom(QString());
    EXPECT_EQ(f.receiver.received(), 1);
}

TEST(FileImportManagerTest, TheRecentListKeepsEachFileOnceNewestFirstAndAtMostTen)
{
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 24);
    QStringList paths;
    for (int i = 0; i < 11; ++i)
        paths << f.write(QStringLiteral("cut%1.edl").arg(i), edlOf({QStringLiteral("A001_C001_0101AB_001")}));
    f.manager->importFrom(paths[0]);
    f.manager->importFrom(paths[1]);
    f.manager->importFrom(paths[0]);
    EXPECT_EQ(f.manager->recentImports(), (QStringList{paths[0], paths[1]}));
    for (int i = 1; i < 11; ++i)
        f.manager->importFrom(paths[i]);
    QStringList newest;
    for (int i = 10; i >= 1; --i)
        newest << paths[i];
    EXPECT_EQ(f.manager->recentImports(), newest);
    FileImportManager::waitForSettingsWritten();
    QSettings stored(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("import_io/recent_imports")).toStringList(), newest);
    // A new manager reads the list back.
    EXPECT_EQ(FileImportManager().recentImports(), newest);
}

// The window's quit destroys the manager and then the program: no write of the recent imports may outlive
// it, or it runs into the settings' shared state as the program tears it down.
TEST(FileImportManagerTest, TheRecentImportsAreOnDiskOnceTheManagerIsGone)
{
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 24);
    // Several imports in a row queue several writes, each synced to disk.
    QStringList newest;
    for (int i = 0; i < 6; ++i) {
        QString const path =
            f.write(QStringLiteral("cut%1.edl").arg(i), edlOf({QStringLiteral("A001_C001_0101AB_001")}));
        f.manager->importFrom(path);
        newest.prepend(path);
    }
    f.manager.reset();
    QSettings stored(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("import_io/recent_imports")).toStringList(), newest);
}

TEST(FileImportManagerTest, DestinationsTakeClipsSlugsAndExportJobsByTheSettings)
{
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 24);
    f.makeClip(2, 10 * 3600 * 24);
    const QString edl =
        f.write(QStringLiteral("cut.edl"),
                edlOf({QStringLiteral("A001_C002_0101AB_001"), QStringLiteral("BL"),
                       QStringLiteral("A001_C001_0101AB_001"), QStringLiteral("A009_C009_0101AB_001")}));

    // Active bin: the loaded clips in order; the slug and the missing clip are not there. Each import names
    // the missing clip's event.
    ModalScript script;
    for (int import = 0; import < 4; ++import)
        script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.settings().destination = 0;
    f.settings().relink = false;
    f.manager->importFrom(edl);
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    QStringList names;
    for (auto const& lazy : f.receiver.clipLists[0])
        names << lazy->getClip()->name();
    EXPECT_EQ(names, (QStringList{QStringLiteral("A001_C002_0101AB"), QStringLiteral("A001_C001_0101AB")}));

    // Timeline with relinking off: the missing clip is an empty slug of its edit's length.
    f.settings().destination = 1;
    f.manager->importFrom(edl);
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)),
              (std::vector<SlugView>{{0, 24, QStringLiteral("A001_C002_0101AB"), 0, 23},
                                     {24, 24, QString(), 0, 23},
                                     {48, 24, QStringLiteral("A001_C001_0101AB"), 0, 23},
                                     {72, 24, QString(), 864000, 864023}}));

    // Export: one job description of the loaded clips with the selected preset; none without a preset.
    f.settings().destination = 2;
    f.presets.preset = boost::make_shared<ExportPreset>();
    f.manager->importFrom(edl);
    ASSERT_EQ(f.receiver.jobs.size(), 1);
    ASSERT_TRUE(f.receiver.jobs[0]);
    EXPECT_EQ(f.receiver.jobs[0]->getPreset(), f.presets.preset);
    auto const job = boost::dynamic_pointer_cast<ExportClipListJobDescriptionConcrete>(f.receiver.jobs[0]);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->getClipList().size(), 2);
    f.presets.preset.reset();
    f.manager->importFrom(edl);
    ASSERT_EQ(f.receiver.jobs.size(), 2);
    EXPECT_FALSE(f.receiver.jobs[1]);
    EXPECT_TRUE(script.done());
    for (auto const& seen : script.seen())
        EXPECT_TRUE(seen.text.contains(
            QStringLiteral("Event 004 (A009_C009_0101AB): its clip is not found; the event is left black.")))
            << seen.text.toStdString();
}

// Events of one source are the same file under each event's own range, id and look: they share the open
// file and its as-shot look, and an edit of one leaves the other as it was.
TEST(FileImportManagerTest, EventsOfOneSourceShareItsFileAndKeepTheirOwnEdits)
{
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 24);
    f.makeClip(2, 10 * 3600 * 24);
    QByteArray const list = "TITLE: Twice\nFCM: NON-DROP FRAME\n\n"
                            "001 A001_C001_0101AB_001 V\tC\t10:00:00:00 10:00:01:00 00:00:00:00 00:00:01:00\n"
                            "* FROM CLIP NAME: A001_C001_0101AB_001.K7Q\n\n"
                            "002 A001_C002_0101AB_001 V\tC\t10:00:00:00 10:00:01:00 00:00:01:00 00:00:02:00\n"
                            "* FROM CLIP NAME: A001_C002_0101AB_001.K7Q\n\n"
                            "003 A001_C001_0101AB_001 V\tC\t10:00:01:00 10:00:02:00 00:00:02:00 00:00:03:00\n"
                            "* FROM CLIP NAME: A001_C001_0101AB_001.K7Q\n\n";
    f.manager->importFrom(f.write(QStringLiteral("twice.edl"), list));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    TIMELINE::Track const& track = *f.receiver.sequences[0]->getTrack(0);
    ASSERT_EQ(slugsOf(track), (std::vector<SlugView>{{0, 24, QStringLiteral("A001_C001_0101AB"), 0, 23},
                                                     {24, 24, QStringLiteral("A001_C002_0101AB"), 0, 23},
                                                     {48, 24, QStringLiteral("A001_C001_0101AB"), 24, 47}}));
    TIMELINE::SlugList const slugs = track.getSlugs();
    auto const first = boost::dynamic_pointer_cast<TOVA::K7QClip>(slugs[0]->getClip());
    auto const other = boost::dynamic_pointer_cast<TOVA::K7QClip>(slugs[1]->getClip());
    auto const again = boost::dynamic_pointer_cast<TOVA::K7QClip>(slugs[2]->getClip());
    ASSERT_TRUE(first && other && again);
    EXPECT_EQ(again->getClip(), first->getClip());
    EXPECT_EQ(again->getMetaLookSettings(), first->getMetaLookSettings());
    EXPECT_NE(other->getMetaLookSettings(), first->getMetaLookSettings());
    EXPECT_NE(slugs[2]->getId(), slugs[0]->getId());

    // A trim and a grade of the first event reach neither the other event of its source nor the as-shot look.
    slugs[0]->Trim(2, 20);
    float const asShot = first->getMetaLookSettings()->Saturation().get();
    first->getLookSettings()->Saturation().set(asShot + 0.5f);
    EXPECT_EQ(slugsOf(track), (std::vector<SlugView>{{0, 19, QStringLiteral("A001_C001_0101AB"), 2, 20},
                                                     {24, 24, QStringLiteral("A001_C002_0101AB"), 0, 23},
                                                     {48, 24, QStringLiteral("A001_C001_0101AB"), 24, 47}}));
    EXPECT_EQ(again->getLookSettings()->Saturation().get(), asShot);
    EXPECT_EQ(again->getMetaLookSettings()->Saturation().get(), asShot);
}

TEST(FileImportManagerTest, WithRelinkingOnTheEntriesAreOfferedBeforeTheyAreBuilt)
{
    ImportFixture f;
    const QString path = f.makeClip(3, 10 * 3600 * 24);
    f.settings().sources.clear();
    // The relinking tool links the missing clip to its file, as the user would in its dialog.
    QObject::connect(f.manager.get(), &FileImportManager::onImportLoadEditEntries,
                     [path](import::EditEntryList* entries) {
                         for (auto const& entry : *entries) {
                             entry->file->setPath(path);
                             entry->file->linked = true;
                         }
                     });
    // The dialog says what the import does when the timeline arrives.
    QStringList shown;
    QObject::connect(f.manager.get(), &FileImportManager::toTimeline, [&shown] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(widget))
                shown << progress->windowTitle() << progress->labelText();
    });
    f.manager->importFrom(
        f.write(QStringLiteral("cut.edl"), edlOf({QStringLiteral("A001_C003_0101AB_001")})));
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("Importing cut.edl"), QStringLiteral("Generating clips...")}));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)),
              (std::vector<SlugView>{{0, 24, QStringLiteral("A001_C003_0101AB"), 0, 23}}));
}

// The relinker is modal and may stay open for minutes: the hidden progress box must not come back over it
// with a Cancel button that would end the import once the relinker is done.
TEST(FileImportManagerTest, TheProgressBoxStaysHiddenWhileTheRelinkerIsOpen)
{
    ImportFixture f;
    f.settings().sources.clear();
    QStringList shown;
    QObject::connect(f.manager.get(), &FileImportManager::onImportLoadEditEntries,
                     [&shown](import::EditEntryList*) {
                         QTest::qWait(400);
                         for (QWidget* widget : QApplication::topLevelWidgets())
                             if (qobject_cast<QProgressDialog*>(widget) && widget->isVisible())
                                 shown << widget->windowTitle();
                     });
    // The clip left unlinked comes in offline, which the closing message says.
    ModalScript script;
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.manager->importFrom(
        f.write(QStringLiteral("cut.edl"), edlOf({QStringLiteral("A001_C003_0101AB_001")})));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(shown, QStringList());
}

TEST(FileImportManagerTest, AParseErrorShowsOneBoxAndSendsNothing)
{
    ImportFixture f;
    const QString broken = f.write(QStringLiteral("broken.edl"), "TITLE: x\n001 A001 V\n");
    ModalScript script;
    script.answer(QStringLiteral("File Importer Parse Error"), QStringLiteral("OK"));
    f.manager->importFrom(broken);
    EXPECT_TRUE(script.done());
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_TRUE(
        script.seen()[0].text.startsWith(QStringLiteral("File Importer Error: Incorrect number of entries")));
    EXPECT_EQ(f.receiver.received(), 0);
    EXPECT_TRUE(f.manager->recentImports().isEmpty());
}

QByteArray fcpxmlWithProjects(QStringList const& names)
{
    QByteArray xml =
        "<fcpxml version=\"1.5\"><resources><format id=\"f24\" frameDuration=\"1/24s\"/></resources>"
        "<library><event name=\"E\">";
    for (QString const& name : names)
        xml +=
            "<project name=\"" + name.toUtf8() + "\"><sequence format=\"f24\"><spine/></sequence></project>";
    return xml + "</event></library></fcpxml>";
}

TEST(FileImportManagerTest, AFinalCutXProjectIsChosenWhenThereAreSeveralAndCancelEndsTheImport)
{
    ImportFixture f;
    f.settings().destination = 1; // the bin tree goes to the active bin whatever this says
    f.manager->importFrom(
        f.write(QStringLiteral("one.fcpxml"), fcpxmlWithProjects({QStringLiteral("Only")})));
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    EXPECT_TRUE(f.receiver.sequences.isEmpty());

    const QString three =
        f.write(QStringLiteral("three.fcpxml"),
                fcpxmlWithProjects({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    bool progressSeen = false;
    ModalScript script;
    script.then([&progressSeen](QWidget* dialog) {
        auto* choice = qobject_cast<ImportProjectSelectionDialog*>(dialog);
        if (!choice)
            return false;
        for (QWidget* widget : QApplication::topLevelWidgets())
            progressSeen = progressSeen || qobject_cast<QProgressDialog*>(widget);
        EXPECT_EQ(choice->windowTitle(), QStringLiteral("Select Project to Import"));
        EXPECT_EQ(choice->getSelectedProject(), QStringLiteral("A"));
        QMetaObject::invokeMethod(choice, "reject");
        return true;
    });
    f.manager->importFrom(three);
    EXPECT_TRUE(script.done());
    EXPECT_FALSE(progressSeen);
    EXPECT_EQ(f.receiver.clipLists.size(), 1);
    EXPECT_EQ(f.manager->recentImports().size(), 1);

    // OK at once takes the first project.
    ModalScript accept;
    accept.answer(QStringLiteral("Select Project to Import"), QStringLiteral("OK"));
    f.manager->importFrom(three);
    EXPECT_TRUE(accept.done());
    EXPECT_EQ(f.receiver.clipLists.size(), 2);
}

// Two events each hold a project "Alpha": the chooser tells them apart by their events, and each choice
// brings that project's clips alone onto its sequence, named after its event.
TEST(FileImportManagerTest, TwoProjectsOfOneNameAreToldApartAndEachComesInAlone)
{
    ImportFixture f;
    QString const day1 = f.makeClip(1, 10 * 3600 * 24);
    QString const day2 = f.makeClip(2, 10 * 3600 * 24);
    auto const project = [](char const* asset) {
        return QByteArray("<project name=\"Alpha\"><sequence format=\"f24\"><spine><asset-clip ref=\"") + asset +
               "\" offset=\"0s\" duration=\"1s\"/></spine></sequence></project>";
    };
    QByteArray const xml =
        "<fcpxml version=\"1.7\"><resources><format id=\"f24\" frameDuration=\"1/24s\"/>"
        "<asset id=\"r1\" src=\"" + QUrl::fromLocalFile(day1).toEncoded() + "\" format=\"f24\"/>"
        "<asset id=\"r2\" src=\"" + QUrl::fromLocalFile(day2).toEncoded() + "\" format=\"f24\"/></resources>"
        "<library><event name=\"Day One\">" + project("r1") + "</event><event name=\"Day Two\">" +
        project("r2") + "</event></library></fcpxml>";
    QString const path = f.write(QStringLiteral("alpha.fcpxml"), xml);
    for (int const row : {0, 1}) {
        SCOPED_TRACE(row);
        QStringList offered;
        ModalScript script;
        script.then([&](QWidget* dialog) {
            auto* choice = qobject_cast<ImportProjectSelectionDialog*>(dialog);
            if (!choice)
                return false;
            auto* list = choice->findChild<QListWidget*>();
            if (!list)
                return false;
            for (int i = 0; i < list->count(); ++i)
                offered << list->item(i)->text();
            list->setCurrentRow(row);
            QMetaObject::invokeMethod(choice, "accept");
            return true;
        });
        f.manager->importFrom(path);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(offered, (QStringList{QStringLiteral("Alpha (Day One)"), QStringLiteral("Alpha (Day Two)")}));
        SequencePtr const timeline = importedTimeline(f.receiver);
        ASSERT_TRUE(timeline);
        EXPECT_EQ(timeline->getName(), row == 0 ? QStringLiteral("Day One") : QStringLiteral("Day Two"));
        std::vector<SlugView> const cut = slugsOf(*timeline->getTrack(0));
        EXPECT_EQ(cut, (std::vector<SlugView>{
                           {0, 24, QFileInfo(row == 0 ? day1 : day2).completeBaseName().left(16), 0, 23}}));
        f.receiver.clipLists.clear();
    }
}

TEST(FileImportManagerTest, TheImportPromptsCancelKeepsAnAddedFolderButNoOtherChange)
{
    ImportFixture f;
    f.settings().prompt = true;
    f.settings().destination = 1;
    f.makeClip(1, 10 * 3600 * 24);
    const QString edl = f.write(QStringLiteral("cut.edl"), edlOf({QStringLiteral("A001_C001_0101AB_001")}));
    const QString added = f.tree.folder(QStringLiteral("more"));

    ModalScript script;
    script.then([&added](QWidget* dialog) {
        auto* prompt = qobject_cast<ImportSettingsDialog*>(dialog);
        if (!prompt)
            return false;
        EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Import"));
        prompt->page()->updateDirectories(prompt->page()->directories() << added);
        prompt->page()->findChildren<QComboBox*>().at(1)->setCurrentIndex(0);
        EXPECT_TRUE(pellix::test::findButton(prompt, QStringLiteral("Import")));
        pellix::test::findButton(prompt, QStringLiteral("Cancel"))->click();
        return true;
    });
    f.manager->importFrom(edl);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(f.receiver.received(), 0);
    EXPECT_TRUE(f.settings().sources.contains(added));
    EXPECT_EQ(f.settings().destination, 1);
    QSettings stored(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
    EXPECT_TRUE(stored.value(QStringLiteral("import/import_sources")).toStringList().contains(added));

    // Accepted: the import runs with the new destination.
    ModalScript accept;
    accept.then([](QWidget* dialog) {
        auto* prompt = qobject_cast<ImportSettingsDialog*>(dialog);
        if (!prompt)
            return false;
        prompt->page()->findChildren<QComboBox*>().at(1)->setCurrentIndex(0);
        pellix::test::findButton(prompt, QStringLiteral("Import"))->click();
        return true;
    });
    f.manager->importFrom(edl);
    EXPECT_TRUE(accept.done());
    EXPECT_EQ(f.settings().destination, 0);
    EXPECT_EQ(f.receiver.clipLists.size(), 1);
}

TEST(FileImportManagerTest, TheOpenDialogStartsInTheNewestImportsFolderAndOffersTheFilter)
{
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 24);
    const QString edl =
        f.write(QStringLiteral("cuts/cut.edl"), edlOf({QStringLiteral("A001_C001_0101AB_001")}));
    QString caption, start;
    QStringList filters;
    ModalScript script;
    script.then([&filters, &caption, edl](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files)
            return false;
        filters = files->nameFilters();
        caption = files->windowTitle();
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(edl);
        QMetaObject::invokeMethod(files, "accept");
        return true;
    });
    f.manager->import();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(caption, QStringLiteral("Import"));
    EXPECT_EQ(filters.value(0), QStringLiteral("Import Files (*.ale *.edl *.xml *.fcpxml)"));
    EXPECT_EQ(f.receiver.sequences.size(), 1);

    ModalScript again;
    again.chooseFile(QString(), nullptr, &start);
    f.manager->import();
    EXPECT_EQ(start, QFileInfo(edl).absolutePath());
    EXPECT_EQ(f.receiver.received(), 1);
}

TEST(FileImportManagerTest, CancelWhileTheReaderRunsIsSeenAndLeavesOnlyTheRecentEntry)
{
    ImportFixture f;
    // Long enough to read that the dialog's quiet period runs out many times over.
    QStringList reels;
    for (int i = 0; i < 60000; ++i)
        reels << QStringLiteral("A001_C001_0101AB_001");
    const QString edl = f.write(QStringLiteral("cut.edl"), edlOf(reels));
    QStringList labels;
    QTimer canceller;
    canceller.setInterval(5);
    QObject::connect(&canceller, &QTimer::timeout, [&labels] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<QProgressDialog*>(widget)) {
                if (progress->windowTitle() == QLatin1String("Importing cut.edl")) {
                    labels << progress->labelText();
                    progress->cancel();
                }
            }
        }
    });
    canceller.start();
    f.manager->importFrom(edl);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first(), QStringLiteral("Reading file..."));
    EXPECT_EQ(f.receiver.received(), 0);
    EXPECT_EQ(f.manager->recentImports(), QStringList{edl});
}

// Cancel while a long list's clips are made: the import ends at its next look at the dialog, sends nothing
// and lets go of every clip object it made.
TEST(FileImportManagerTest, CancelWhileClipsAreMadeEndsTheImportAndLetsTheClipsGo)
{
    ImportFixture f;
    const QString clip = f.makeClip(1, 10 * 3600 * 24);
    QStringList reels;
    for (int i = 0; i < 1500; ++i)
        reels << QStringLiteral("A001_C001_0101AB_001");
    const QString edl = f.write(QStringLiteral("long.edl"), edlOf(reels));
    int valueAtCancel = -1;
    // What the bar showed after the cancel: an import that went on would move it again.
    int highestAfterCancel = -1;
    QTimer canceller;
    canceller.setInterval(5);
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(widget);
            if (!progress || progress->labelText() != QLatin1String("Generating clips..."))
                continue;
            if (valueAtCancel >= 0) {
                highestAfterCancel = std::max(highestAfterCancel, progress->value());
                continue;
            }
            if (progress->value() < 1)
                continue;
            valueAtCancel = progress->value();
            progress->cancel();
        }
    });
    canceller.start();
    f.manager->importFrom(edl);
    ASSERT_GE(valueAtCancel, 0) << "the bar never moved while clips were made";
    EXPECT_LT(valueAtCancel, 1500);
    EXPECT_LE(highestAfterCancel, valueAtCancel + 1) << "clips were made after the cancel";
    EXPECT_EQ(f.receiver.received(), 0);
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(clip), 0);

    // Uncancelled, the same list's clips stay with the timeline it sends.
    canceller.stop();
    f.manager->importFrom(edl);
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    EXPECT_GT(TOVA::K7QClip::registeredUseCount(clip), 0);
}

// A list longer than an import takes is refused once it is read, with the numbers, before any clip.
TEST(FileImportManagerTest, AListOfMoreEventsThanAnImportTakesIsRefusedAtOnce)
{
    ImportFixture f;
    const QString clip = f.makeClip(1, 10 * 3600 * 24);
    QStringList reels;
    for (int i = 0; i < FileImportManager::MaximumEvents + 1; ++i)
        reels << QStringLiteral("A001_C001_0101AB_001");
    const QString edl = f.write(QStringLiteral("huge.edl"), edlOf(reels));
    ModalScript script;
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    QElapsedTimer took;
    took.start();
    f.manager->importFrom(edl);
    EXPECT_LT(took.elapsed(), 120000);
    EXPECT_TRUE(script.done());
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].text,
              QStringLiteral(
                  "This edit list holds 50001 events; an import takes at most 50000.\n\nFile: huge.edl"));
    EXPECT_EQ(f.receiver.received(), 0);
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(clip), 0);
}

TEST(FileImportManagerTest, TheProjectDialogOpensOnTheFirstNameAndAnswersTheCurrentRow)
{
    app();
    ImportProjectSelectionDialog dialog(
        {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    EXPECT_EQ(dialog.getSelectedProject(), QStringLiteral("One"));
    dialog.findChild<QListWidget*>()->setCurrentRow(2);
    EXPECT_EQ(dialog.getSelectedProject(), QStringLiteral("Three"));
    ImportProjectSelectionDialog none({});
    EXPECT_EQ(none.getSelectedProject(), QString());
}

// Edit lists as other editing applications write them, through the import command.
// An event whose reel is not on disk, with relinking on and nothing relinked, comes in offline under its
// clip's name with its source; every list written of it keeps its reel and source labels, and a relink
// brings it online at those labels. With relinking off it is the empty slug of its length.
TEST(FileImportManagerTest, AnEventWhoseClipIsNotFoundComesInOfflineWithRelinkingOn)
{
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 24);
    f.makeClip(2, 10 * 3600 * 24);
    f.settings().relink = true;
    f.settings().tcSourceOut = 1;
    QString const list = f.write(QStringLiteral("offline.edl"),
                                 pellix::test::interchangeFixture(QStringLiteral("unlinked-event.edl")));
    // Nobody answers the relinker here: B007_C013_0622ZZ stays unlinked, and the closing message says so.
    ASSERT_NO_FATAL_FAILURE(importNaming(f, list, QStringLiteral("Event 002: B007_C013_0622ZZ is not on disk; it is offline.")));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    auto const timeline = f.receiver.sequences[0];
    std::vector<SlugView> const cut{{0, 24, QStringLiteral("A001_C001_0101AB"), 0, 23},
                                    {24, 48, QStringLiteral("B007_C013_0622ZZ"), 0, 47},
                                    {72, 24, QStringLiteral("A001_C002_0101AB"), 0, 23}};
    ASSERT_EQ(slugsOf(*timeline->getTrack(0)), cut);
    TIMELINE::SlugPtr const offline = timeline->getTrack(0)->getSlugs()[1];
    EXPECT_FALSE(offline->getClip()->is_loaded());
    // Nothing is written beside the list for the clip that is not there.
    EXPECT_EQ(QDir(QFileInfo(list).absolutePath()).entryList(QDir::Files), QStringList{"offline.edl"});

    // Our EDL names its reel and source labels, and reads back as the same offline event.
    fileexport::EDLFileExporter edl(timeline);
    QString const edlPath = f.tree.path(QStringLiteral("ours.edl"));
    ASSERT_TRUE(edl.save(edlPath));
    QString const text = QString::fromUtf8(pellix::test::readFileBytes(edlPath));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(
        "\\n002 +B007_C013_0622ZZ +V\\tC\\t14:22:10:00 14:22:1[12]:[0-9]{2} 01:00:01:00 01:00:03:00\\n"
        "\\* FROM CLIP NAME: B007_C013_0622ZZ\\n"))))
        << text.toStdString();
    {
        ModalScript script;
        script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
        f.settings().tcSourceOut = 0;
        f.manager->importFrom(edlPath);
        f.settings().tcSourceOut = 1;
    }
    ASSERT_EQ(f.receiver.sequences.size(), 2);
    EXPECT_EQ(slugsOf(*f.receiver.sequences[1]->getTrack(0)), cut) << text.toStdString();

    // The xmeml's and the fcpxml's file of the clip start at its source in and hold the frames it uses.
    fileexport::XMLFileExporter xml({timeline}, {});
    QString const xmlPath = f.tree.path(QStringLiteral("ours.xml"));
    ASSERT_TRUE(xml.save(xmlPath)) << xml.refusal().toStdString();
    QStringList labels;
    for (QDomElement const& file :
         pellix::test::elementsNamed(pellix::test::parseDocumentFile(xmlPath), QStringLiteral("file"))) {
        QDomElement const code = file.firstChildElement(QStringLiteral("timecode"));
        if (pellix::test::textOf(file, QStringLiteral("name")).startsWith(QStringLiteral("B007")))
            labels << pellix::test::textOf(code, QStringLiteral("string"))
                   << pellix::test::textOf(file, QStringLiteral("duration"));
    }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("14:22:10:00"), QStringLiteral("48")}))
        << pellix::test::readFileBytes(xmlPath).toStdString();
    // Our reader takes it back as the same offline clip, with its range.
    ASSERT_NO_FATAL_FAILURE(importNaming(f, xmlPath, QStringLiteral("B007_C013_0622ZZ is not on disk; it is offline.")));
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    auto const fromXml =
        boost::dynamic_pointer_cast<TOVA::SequenceClip>(f.receiver.clipLists[0].value(0)->getClip());
    ASSERT_TRUE(fromXml);
    EXPECT_EQ(slugsOf(*fromXml->getSequence()->getTrack(0)), cut)
        << pellix::test::readFileBytes(xmlPath).toStdString();
    fileexport::FcpXmlFileExporter fcpxml;
    fcpxml.setSequence(timeline);
    QString const fcpxmlPath = f.tree.path(QStringLiteral("ours.fcpxml"));
    ASSERT_TRUE(fcpxml.save(fcpxmlPath));
    QStringList starts;
    for (QDomElement const& asset :
         pellix::test::elementsNamed(pellix::test::parseDocumentFile(fcpxmlPath), QStringLiteral("asset")))
        if (asset.attribute(QStringLiteral("name")).startsWith(QStringLiteral("B007")))
            starts << asset.attribute(QStringLiteral("start")) << asset.attribute(QStringLiteral("duration"));
    // 14:22:10:00 at 24 frames per second.
    EXPECT_EQ(starts, (QStringList{QStringLiteral("1241520/24s"), QStringLiteral("48/24s")}))
        << pellix::test::readFileBytes(fcpxmlPath).toStdString();

    // Relinked from the timeline once the card is there: online, at the frames of its source labels.
    k7q::ClipSpec const spec = b007Spec(24);
    QString const card = f.tree.folder(QStringLiteral("card"));
    pellix::test::makeK7QClip(card.toStdString(), spec, 300);
    ZarnProject::RelinkItemList const items =
        ZarnProject::RelinkItemFactory::makeSlugRelinkItems(offline, {}, true);
    pellix::test::relinkThroughTheRelinker(items, card);
    ASSERT_TRUE(offline->getClip()->is_loaded());
    EXPECT_TRUE(offline->getClip()->path().startsWith(card));
    std::vector<SlugView> online = cut;
    online[1] = {24, 48, QStringLiteral("B007_C013_0622ZZ"), 240, 287};
    EXPECT_EQ(slugsOf(*timeline->getTrack(0)), online);

    // With relinking off the event is the empty slug of its length and source, and named.
    f.settings().relink = false;
    ASSERT_NO_FATAL_FAILURE(importNaming(
        f, list,
        QStringLiteral("Event 002 (B007_C013_0622ZZ): its clip is not found; the event is left black.")));
    ASSERT_EQ(f.receiver.sequences.size(), 3);
    EXPECT_EQ(slugsOf(*f.receiver.sequences[2]->getTrack(0)),
              (std::vector<SlugView>{{0, 24, QStringLiteral("A001_C001_0101AB"), 0, 23},
                                     {24, 48, QString(), 1241520, 1241567},
                                     {72, 24, QStringLiteral("A001_C002_0101AB"), 0, 23}}));
}

TEST(FileImportManagerTest, DropFrameLabelsAt2997CountByTheDropFrameRule)
{
    ImportFixture f;
    // The clip's own time code text 01:10:59:28; the labels 01:11:00;00 and ;01 do not exist.
    f.makeClip(1, (3600 + 10 * 60 + 59) * 30 + 28, 30000, 60, 1001);
    f.settings().fps = 0;
    f.settings().tcSourceOut = 1;
    f.manager->importFrom(f.write(QStringLiteral("df.edl"),
                                  pellix::test::interchangeFixture(QStringLiteral("drop-frame.edl"))));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    const QString clip = QStringLiteral("A001_C001_0101AB");
    EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)),
              (std::vector<SlugView>{{0, 10, clip, 2, 11}, {10, 10, clip, 4, 13}, {20, 10, clip, 4, 13}}));
}

// Each event stands at its record in; its source out counts as the list's record says it does.
TEST(FileImportManagerTest, EventsStandAtTheirRecordInAndAHoleStaysEmpty)
{
    ImportFixture f;
    for (unsigned clip = 1; clip <= 3; ++clip)
        f.makeClip(clip, 10 * 3600 * 24);
    const QString path = f.write(QStringLiteral("hole.edl"),
                                 pellix::test::interchangeFixture(QStringLiteral("record-hole.edl")));
    f.manager->importFrom(path);
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)),
              (std::vector<SlugView>{{0, 48, QStringLiteral("A001_C001_0101AB"), 0, 47},
                                     {72, 36, QStringLiteral("A001_C002_0101AB"), 6, 41},
                                     {108, 48, QStringLiteral("A001_C003_0101AB"), 0, 47}}));

    // A source out the user chose to read inclusive stays so: the second event then overlaps the third,
    // which is placed after it and named in the log.
    const CapturedLog log;
    f.settings().tcSourceOut = 0;
    f.settings().tcSourceOutChosen = true;
    ModalScript script;
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.manager->importFrom(path);
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_TRUE(script.seen()[0].text.contains(QStringLiteral(
        "Event 003 (A001_C003_0101AB): its record in 01:00:04:12 overlaps the event before it; "
        "it is placed 1 frame later, after it.")))
        << script.seen()[0].text.toStdString();
    ASSERT_EQ(f.receiver.sequences.size(), 2);
    EXPECT_EQ(slugsOf(*f.receiver.sequences[1]->getTrack(0)),
              (std::vector<SlugView>{{0, 49, QStringLiteral("A001_C001_0101AB"), 0, 48},
                                     {72, 37, QStringLiteral("A001_C002_0101AB"), 6, 42},
                                     {109, 49, QStringLiteral("A001_C003_0101AB"), 0, 48}}));
    EXPECT_TRUE(log.contains("EDL - the event at record 01:00:04:12 (A001_C003_0101AB) overlaps the event "
                             "before it; placed after it"));
}

// A dissolve or a wipe: the outgoing clip keeps its cut, the incoming one runs from the transition line's
// record in with its source range, and the next event keeps its record in. The closing message says the
// transition became a cut.
TEST(FileImportManagerTest, TheIncomingClipOfATransitionStandsAtItsRecordIn)
{
    for (auto const& [kind, said] :
         {std::pair{"D    025", "the dissolve"}, std::pair{"W001 025", "the wipe W001"}}) {
        SCOPED_TRACE(kind);
        ImportFixture f;
        for (unsigned clip = 1; clip <= 3; ++clip)
            f.makeClip(clip, 10 * 3600 * 25, 25, 100);
        QByteArray list = pellix::test::interchangeFixture(QStringLiteral("dissolve-25.edl"));
        list.replace("D    025", kind);
        ModalScript script;
        script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
        f.manager->importFrom(f.write(QStringLiteral("dissolve.edl"), list));
        ASSERT_EQ(f.receiver.sequences.size(), 1);
        EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)),
                  (std::vector<SlugView>{{0, 50, QStringLiteral("A001_C001_0101AB"), 0, 49},
                                         {50, 75, QStringLiteral("A001_C002_0101AB"), 10, 84},
                                         {125, 25, QStringLiteral("A001_C003_0101AB"), 0, 24}}));
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen()[0].text.contains(
            QStringLiteral("Event 002 (A001C002): %1 of 25 frames became a cut at its start, 01:00:02:00.")
                .arg(QLatin1String(said))))
            << script.seen()[0].text.toStdString();
    }
}

// Above 30 frames per second a list whose labels pass frame 29 counts single frames; one whose labels stay
// within 0 to 29 keeps counting frame pairs.
TEST(FileImportManagerTest, LabelsPastFrame29At5994CountSingleFrames)
{
    ImportFixture f;
    // The clip's own time code 01:00:59:00, at the rounded rate.
    f.makeClip(1, (3600 + 59) * 60, 60000, 200, 1001);
    const QString clip = QStringLiteral("A001_C001_0101AB");
    f.manager->importFrom(f.write(QStringLiteral("hfr.edl"),
                                  pellix::test::interchangeFixture(QStringLiteral("frame-labels-5994.edl"))));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    // ;50 is 50 frames in; 01:01:00;14 is 70, past the four labels the minute drops.
    EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)),
              (std::vector<SlugView>{{0, 20, clip, 50, 69}, {20, 30, clip, 10, 39}}));

    // Nothing in this one says how it counts: the closing message says it is read in pairs.
    ModalScript script;
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.manager->importFrom(
        f.write(QStringLiteral("pairs.edl"),
                "TITLE: PAIRS\nFCM: DROP FRAME\n\n"
                "001  A001C001 V     C        01:00:59;10 01:00:59;20 00:00:00;00 00:00:00;10\n"
                "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"));
    ASSERT_EQ(f.receiver.sequences.size(), 2);
    EXPECT_EQ(slugsOf(*f.receiver.sequences[1]->getTrack(0)), (std::vector<SlugView>{{0, 20, clip, 20, 39}}));
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_TRUE(script.seen()[0].text.contains(QStringLiteral("counted in frame pairs")));
}

// Events whose channels name sound bring those channels of the clip's own audio, linked to their picture:
// "B" and "A" the first, "A2" the second, "AA" both; a sound event joins the picture event of its clip at
// the same record in, under its own number or the picture's.
TEST(FileImportManagerTest, EventsThatNameSoundBringTheirClipsChannelsLinkedToThePicture)
{
    ImportFixture f;
    for (unsigned clip = 1; clip <= 3; ++clip)
        f.makeClip(clip, 10 * 3600 * 24, 24, 60, 1, true);
    f.manager->importFrom(f.write(QStringLiteral("sound.edl"),
                                  pellix::test::interchangeFixture(QStringLiteral("picture-and-sound.edl"))));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    SequencePtr const timeline = f.receiver.sequences[0];
    auto const picture = timeline->getTrack(0)->getSlugs();
    EXPECT_EQ(slugsOf(*timeline->getTrack(0)),
              (std::vector<SlugView>{{0, 48, QStringLiteral("A001_C001_0101AB"), 0, 47},
                                     {48, 12, QStringLiteral("A001_C002_0101AB"), 12, 23},
                                     {60, 24, QStringLiteral("A001_C003_0101AB"), 0, 23},
                                     {84, 12, QStringLiteral("A001_C001_0101AB"), 0, 11},
                                     {96, 12, QStringLiteral("A001_C002_0101AB"), 0, 11}}));
    // Two channels of tone each: one audio track per channel, cut where the picture is. The picture
    // events each channel's track holds sound for: B, V with A, AA/V, V with AA; AA/V, V with A2, V with AA.
    struct Channel
    {
        unsigned long track;
        unsigned long mask;
        std::vector<int> pictures;
    };
    ASSERT_EQ(timeline->getTracks().size(), 3);
    for (Channel const& channel : {Channel{1, 1, {0, 1, 2, 4}}, Channel{2, 2, {2, 3, 4}}}) {
        SCOPED_TRACE(channel.track);
        auto const sound = timeline->getTrack(channel.track)->getSlugs();
        ASSERT_EQ(sound.size(), int(channel.pictures.size()));
        for (int i = 0; i < sound.size(); ++i) {
            auto const& with = picture[channel.pictures[size_t(i)]];
            EXPECT_EQ(sound[i]->Start(), with->Start());
            EXPECT_EQ(sound[i]->Duration(), with->Duration());
            ASSERT_TRUE(sound[i]->getClip());
            EXPECT_EQ(sound[i]->getClip()->path(), with->getClip()->path());
            EXPECT_TRUE(sound[i]->getClip()->is_loaded());
            EXPECT_EQ(sound[i]->getClip()->audio_channel_mask(), channel.mask);
            EXPECT_EQ(sound[i]->getClip()->audio_sample_rate(), 48000u);
            ASSERT_TRUE(sound[i]->getSlugGroup());
            EXPECT_EQ(sound[i]->getSlugGroup(), with->getSlugGroup());
        }
    }
    // A picture's group holds the sound it brought and nothing of the channel it did not.
    ASSERT_TRUE(picture[3]->getSlugGroup());
    EXPECT_EQ(picture[3]->getSlugGroup()->getGroupSlugList().size(), 2);

    // Picture-only events keep the one empty audio track.
    f.manager->importFrom(f.write(QStringLiteral("picture.edl"),
                                  pellix::test::interchangeFixture(QStringLiteral("record-hole.edl"))));
    ASSERT_EQ(f.receiver.sequences.size(), 2);
    ASSERT_EQ(f.receiver.sequences[1]->getTracks().size(), 2);
    EXPECT_TRUE(f.receiver.sequences[1]->getTrack(1)->getSlugs().isEmpty());
}

// A sound file at its path links there; one that is not on disk stands offline at its place with its range,
// and the closing message says so.
TEST(FileImportManagerTest, AnAudioOnlyClipItemLinksToItsPathUrlAndFillsTheAudioTrack)
{
    ImportFixture f;
    const QString wav = f.tree.write(QStringLiteral("Sound Roll 3/music bed.wav"),
                                     pellix::test::WavFileBuilder()
                                         .fmt(1, 1, 48000, 16)
                                         .data(pellix::test::WavFileBuilder::samples(48000 * 4, 1, 2))
                                         .bytes());
    QByteArray xml = pellix::test::interchangeFixture(QStringLiteral("audio-only-items.xml"));
    xml.replace("@MEDIA@", QUrl::toPercentEncoding(QFileInfo(wav).absolutePath(), "/"));
    ASSERT_NO_FATAL_FAILURE(importNaming(f, f.write(QStringLiteral("music.xml"), xml), QStringLiteral("room tone.wav is not on disk; it is offline.")));
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    ASSERT_EQ(f.receiver.clipLists[0].size(), 1);
    auto sequence = boost::dynamic_pointer_cast<TOVA::SequenceClip>(f.receiver.clipLists[0][0]->getClip());
    ASSERT_TRUE(sequence);
    auto timeline = sequence->getSequence();
    ASSERT_EQ(timeline->getTracks().size(), 2);
    EXPECT_EQ(slugsOf(*timeline->getTrack(1)),
              (std::vector<SlugView>{{0, 48, QStringLiteral("music bed_ch1"), 0, 47},
                                     {48, 48, QStringLiteral("room tone_ch1"), 24, 71}}));
    auto slugs = timeline->getTrack(1)->getSlugs();
    ASSERT_EQ(slugs.size(), 2);
    EXPECT_EQ(slugs[0]->getClip()->path(), wav);
    EXPECT_TRUE(slugs[0]->getClip()->is_loaded());
    EXPECT_FALSE(slugs[1]->getClip()->is_loaded());
    EXPECT_EQ(slugs[1]->getClip()->audio_channel_mask(), 1ul);
}

} // namespace

namespace {

// Answers the import's closing message and hands back its text; empty when none was shown.
QString closingMessageOf(ImportFixture& f, QString const& path)
{
    ModalScript script;
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.manager->importFrom(path);
    return script.seen().empty() ? QString() : script.seen()[0].text;
}

} // namespace

// Under "FCM: DROP FRAME" the camera's ":" sources count non-drop and the ";" records drop-frame: no event
// comes in short and none starts early.
TEST(FileImportManagerTest, EachTimeCodesSeparatorSaysHowItCounts)
{
    ImportFixture f;
    // The clip's own time code 01:00:50:00 at 29.97, counted non-drop as the camera does.
    f.makeClip(1, (3600 + 50) * 30, 30000, 400, 1001);
    f.manager->importFrom(f.write(QStringLiteral("df.edl"), pellix::test::interchangeFixture(QStringLiteral(
                                                                "drop-frame-nondrop-sources.edl"))));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    const QString clip = QStringLiteral("A001_C001_0101AB");
    // 01:00:59;20 to 01:01:00;02 is ten frames: the labels ;00 and ;01 of the new minute do not exist.
    EXPECT_EQ(
        slugsOf(*f.receiver.sequences[0]->getTrack(0)),
        (std::vector<SlugView>{{0, 20, clip, 290, 309}, {20, 10, clip, 150, 159}, {30, 10, clip, 60, 69}}));
}

// A speed change fills the event's record length from its source in, and the closing message names the
// event whose speed the timeline could not play; a speed equal to the clip's own rate is no change.
TEST(FileImportManagerTest, ASpeedEventFillsItsRecordAndIsNamed)
{
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 24, 24, 100);
    f.makeClip(2, 10 * 3600 * 24, 24, 100);
    const QString message =
        closingMessageOf(f, f.write(QStringLiteral("m2.edl"),
                                    pellix::test::interchangeFixture(QStringLiteral("speed-m2.edl"))));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)),
              (std::vector<SlugView>{{0, 48, QStringLiteral("A001_C001_0101AB"), 0, 47},
                                     {48, 24, QStringLiteral("A001_C002_0101AB"), 0, 23}}));
    EXPECT_TRUE(message.contains(QStringLiteral("Event 001 (A001_C001_0101AB): the speed of 12.0 frames per "
                                                "second was not applied")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("Event 002"))) << message.toStdString();
}

// Sources before, past and reversed against a clip of 60 frames from 10:00:00:00: each event keeps its
// record place with what the clip holds, the reversed one is skipped, and one message names them all.
TEST(FileImportManagerTest, SourcesOutsideTheClipKeepTheirRecordPlaceAndAreNamed)
{
    ImportFixture f;
    for (unsigned clip = 1; clip <= 3; ++clip)
        f.makeClip(clip, 10 * 3600 * 24, 24, 60);
    const QString message =
        closingMessageOf(f, f.write(QStringLiteral("outside.edl"),
                                    pellix::test::interchangeFixture(QStringLiteral("sources-outside.edl"))));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)),
              (std::vector<SlugView>{{12, 12, QStringLiteral("A001_C001_0101AB"), 0, 11},
                                     {24, 12, QStringLiteral("A001_C002_0101AB"), 48, 59},
                                     {72, 24, QStringLiteral("A001_C001_0101AB"), 0, 23}}));
    for (char const* line :
         {"Event 001 (A001_C001_0101AB): the source starts 12 frames before the clip",
          "Event 002 (A001_C002_0101AB): the source runs 12 frames past the end of the clip",
          "Event 003 (A001_C003_0101AB): the source out 10:00:00:00 lies before the source in 10:00:01:00; "
          "the event is skipped."})
        EXPECT_TRUE(message.contains(QLatin1String(line))) << line << "\n" << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("Event 004"))) << message.toStdString();

    // Inside the clip nothing is said.
    EXPECT_TRUE(
        closingMessageOf(f, f.write(QStringLiteral("inside.edl"),
                                    pellix::test::interchangeFixture(QStringLiteral("record-hole.edl"))))
            .isEmpty());
}

// Events numbered out of record order stand where their record times put them.
TEST(FileImportManagerTest, RecordTimesPlaceEventsNumberedOutOfOrder)
{
    ImportFixture f;
    for (unsigned clip = 1; clip <= 3; ++clip)
        f.makeClip(clip, 10 * 3600 * 24);
    const CapturedLog log;
    f.manager->importFrom(f.write(QStringLiteral("order.edl"),
                                  pellix::test::interchangeFixture(QStringLiteral("record-order.edl"))));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)),
              (std::vector<SlugView>{{0, 24, QStringLiteral("A001_C003_0101AB"), 0, 23},
                                     {24, 24, QStringLiteral("A001_C001_0101AB"), 0, 23},
                                     {48, 24, QStringLiteral("A001_C002_0101AB"), 0, 23}}));
    EXPECT_FALSE(log.contains("overlaps the event before it"));
}

// On a first run the prompt shows source outs exclusive, as the import takes them; pressing Import without
// touching it keeps letting each list say, and a choice the user makes is kept.
TEST(FileImportManagerTest, ThePromptShowsHowSourceOutsWillCount)
{
    ImportFixture f;
    f.settings().prompt = true;
    f.makeClip(1, 10 * 3600 * 24);
    const QString edl = f.write(QStringLiteral("cut.edl"), edlOf({QStringLiteral("A001_C001_0101AB_001")}));
    auto sourceOutBox = [](QWidget* dialog) -> QComboBox* {
        for (QComboBox* box : dialog->findChildren<QComboBox*>())
            if (box->count() == 2 && box->itemText(0) == QStringLiteral("Inclusive"))
                return box;
        return nullptr;
    };
    for (int pick : {-1, 0}) {
        SCOPED_TRACE(pick);
        QString shown;
        ModalScript script;
        script.then([&](QWidget* dialog) {
            auto* prompt = qobject_cast<ImportSettingsDialog*>(dialog);
            if (!prompt)
                return false;
            QComboBox* box = sourceOutBox(prompt);
            EXPECT_TRUE(box);
            if (box) {
                shown = box->currentText();
                if (pick >= 0)
                    box->setCurrentIndex(pick);
            }
            pellix::test::findButton(prompt, QStringLiteral("Import"))->click();
            return true;
        });
        f.manager->importFrom(edl);
        EXPECT_TRUE(script.done());
        if (pick < 0) {
            EXPECT_EQ(shown, QStringLiteral("Exclusive"));
            EXPECT_FALSE(f.settings().tcSourceOutChosen);
            // The list's one-second record reads its 10:00:00:23 source out inclusive.
            ASSERT_EQ(f.receiver.sequences.size(), 1);
            EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)),
                      (std::vector<SlugView>{{0, 24, QStringLiteral("A001_C001_0101AB"), 0, 23}}));
        } else {
            EXPECT_TRUE(f.settings().tcSourceOutChosen);
            EXPECT_EQ(f.settings().tcSourceOut, 0);
        }
    }
}

// Sound without picture at its record comes in on its channel's track at its record in, linked to nothing.
TEST(FileImportManagerTest, ASoundOnlyEventIsASoundSlugOnItsChannelsTrack)
{
    ImportFixture f;
    for (unsigned clip = 1; clip <= 3; ++clip)
        f.makeClip(clip, 10 * 3600 * 24, 24, 60, 1, true);
    const CapturedLog log;
    f.manager->importFrom(f.write(QStringLiteral("sound.edl"),
                                  pellix::test::interchangeFixture(QStringLiteral("sound-only.edl"))));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    SequencePtr const timeline = f.receiver.sequences[0];
    EXPECT_EQ(slugsOf(*timeline->getTrack(0)),
              (std::vector<SlugView>{{0, 48, QStringLiteral("A001_C001_0101AB"), 0, 47}}));
    ASSERT_EQ(timeline->getTracks().size(), 3);
    EXPECT_EQ(timeline->getTrack(1)->trackType(), TIMELINE::TrackAudio);
    EXPECT_EQ(slugsOf(*timeline->getTrack(1)),
              (std::vector<SlugView>{{48, 12, QStringLiteral("A001_C003_0101AB_ch1"), 0, 11}}));
    EXPECT_EQ(slugsOf(*timeline->getTrack(2)),
              (std::vector<SlugView>{{12, 24, QStringLiteral("A001_C002_0101AB_ch2"), 12, 35},
                                     {48, 12, QStringLiteral("A001_C003_0101AB_ch2"), 0, 11}}));
    auto const second = timeline->getTrack(2)->getSlugs().first();
    ASSERT_TRUE(second->getClip());
    EXPECT_TRUE(second->getClip()->is_loaded());
    EXPECT_EQ(second->getClip()->audio_channel_mask(), 2ul);
    // Linked to nothing: its group, if any, holds it alone.
    SlugGroup const* group = second->getSlugGroup();
    EXPECT_TRUE(!group || group->getGroupSlugList().size() == 1);
    EXPECT_FALSE(log.contains("only video edits supported"));
}

namespace {

// The sound slugs of a track: their view, and the channel and whether the clip is there, of each.
struct SoundView
{
    std::vector<SlugView> slugs;
    std::vector<unsigned long> masks;
    std::vector<bool> loaded;
};

SoundView soundOf(TIMELINE::Track const& track)
{
    SoundView view{slugsOf(track), {}, {}};
    for (auto const& slug : track.getSlugs()) {
        auto const clip = slug->getClip();
        view.masks.push_back(clip ? clip->audio_channel_mask() : 0);
        view.loaded.push_back(clip && clip->is_loaded());
    }
    return view;
}

} // namespace

// Sound events whose reel is not on disk (an AA and an A2 event beside a picture of another reel) come in
// offline on their channels' tracks at their record places, each event named once; the xmeml and fcpxml
// written keep their reel, channel and source labels and the xmeml reads back the same, and a relink brings
// them online at their source frames. With relinking off they stay the empty slugs they were.
TEST(FileImportManagerTest, SoundEventsWhoseReelIsNotOnDiskComeInOfflineOnTheirChannels)
{
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 25, 25, 60, 1, true);
    f.settings().relink = true;
    f.settings().tcSourceOut = 1;
    QString const list = f.write(QStringLiteral("sound.edl"),
                                 pellix::test::interchangeFixture(QStringLiteral("offline-sound.edl")));
    QString const message = closingMessageOf(f, list);
    for (char const* event : {"Event 002: ", "Event 003: "})
        EXPECT_EQ(
            message.count(QLatin1String(event) + QStringLiteral("B007_C013_0622ZZ is not on disk; it is "
                                                                "offline.")),
            1)
            << event << "\n"
            << message.toStdString();
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    SequencePtr const timeline = f.receiver.sequences[0];
    EXPECT_EQ(slugsOf(*timeline->getTrack(0)),
              (std::vector<SlugView>{{0, 50, QStringLiteral("A001_C001_0101AB"), 0, 49}}));
    ASSERT_EQ(timeline->getTracks().size(), 3);
    QString const ch1 = QStringLiteral("B007_C013_0622ZZ_ch1");
    QString const ch2 = QStringLiteral("B007_C013_0622ZZ_ch2");
    // Both events' points count from the earliest source in, 14:22:10:00, that their file starts at.
    SoundView const first{{{0, 50, ch1, 0, 49}}, {1}, {false}};
    SoundView const second{{{0, 50, ch2, 0, 49}, {50, 25, ch2, 250, 274}}, {2, 2}, {false, false}};
    auto const expectSound = [&](TIMELINE::TimeLine_Core const& sequence, SoundView const& a,
                                 SoundView const& b) {
        ASSERT_EQ(sequence.getTracks().size(), 3);
        for (auto const& [index, want] : {std::make_pair(1ul, a), std::make_pair(2ul, b)}) {
            SCOPED_TRACE(index);
            SoundView const got = soundOf(*sequence.getTrack(index));
            EXPECT_EQ(sequence.getTrack(index)->trackType(), TIMELINE::TrackAudio);
            EXPECT_EQ(got.slugs, want.slugs);
            EXPECT_EQ(got.masks, want.masks);
            EXPECT_EQ(got.loaded, want.loaded);
        }
    };
    expectSound(*timeline, first, second);
    // Nothing is written beside the list for the clip that is not there.
    EXPECT_EQ(QDir(QFileInfo(list).absolutePath()).entryList(QDir::Files), QStringList{"sound.edl"});

    // The xmeml's file of the sound starts at that source in; each item names its channel.
    fileexport::XMLFileExporter xml({timeline}, {});
    QString const xmlPath = f.tree.path(QStringLiteral("ours.xml"));
    ASSERT_TRUE(xml.save(xmlPath)) << xml.refusal().toStdString();
    QDomDocument const document = pellix::test::parseDocumentFile(xmlPath);
    QStringList labels;
    for (QDomElement const& file : pellix::test::elementsNamed(document, QStringLiteral("file")))
        if (pellix::test::textOf(file, QStringLiteral("name")).startsWith(QStringLiteral("B007")))
            labels << pellix::test::textOf(file.firstChildElement(QStringLiteral("timecode")),
                                           QStringLiteral("string"));
    EXPECT_EQ(labels, QStringList{QStringLiteral("14:22:10:00")}) << document.toString().toStdString();
    QStringList channels;
    for (QDomElement const& item : pellix::test::elementsNamed(document, QStringLiteral("clipitem")))
        if (pellix::test::textOf(item, QStringLiteral("name")).startsWith(QStringLiteral("B007")))
            channels << pellix::test::textOf(item.firstChildElement(QStringLiteral("sourcetrack")),
                                             QStringLiteral("trackindex"));
    EXPECT_EQ(channels, (QStringList{"1", "2", "2"})) << document.toString().toStdString();
    ASSERT_NO_FATAL_FAILURE(importNaming(f, xmlPath, QStringLiteral("B007_C013_0622ZZ is not on disk; it is offline.")));
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    auto const fromXml =
        boost::dynamic_pointer_cast<TOVA::SequenceClip>(f.receiver.clipLists[0].value(0)->getClip());
    ASSERT_TRUE(fromXml);
    {
        SCOPED_TRACE("read back from the xmeml");
        expectSound(*fromXml->getSequence(), first, second);
    }

    // The fcpxml's asset of the sound starts there too.
    fileexport::FcpXmlFileExporter fcpxml;
    fcpxml.setSequence(timeline);
    QString const fcpxmlPath = f.tree.path(QStringLiteral("ours.fcpxml"));
    ASSERT_TRUE(fcpxml.save(fcpxmlPath));
    QStringList starts;
    for (QDomElement const& asset :
         pellix::test::elementsNamed(pellix::test::parseDocumentFile(fcpxmlPath), QStringLiteral("asset")))
        if (asset.attribute(QStringLiteral("name")).startsWith(QStringLiteral("B007")))
            starts << asset.attribute(QStringLiteral("start"));
    // 14:22:10:00 at 25 frames per second.
    EXPECT_EQ(starts, QStringList{QStringLiteral("1293250/25s")})
        << pellix::test::readFileBytes(fcpxmlPath).toStdString();

    // Relinked once the card is there: online, at the frames of their source labels, on their channels.
    k7q::ClipSpec spec = b007Spec(25);
    spec.audio = true;
    QString const card = f.tree.folder(QStringLiteral("card"));
    pellix::test::makeK7QClip(card.toStdString(), spec, 600);
    ZarnProject::RelinkItemList items;
    for (unsigned long track : {1ul, 2ul})
        for (TIMELINE::SlugPtr const& slug : timeline->getTrack(track)->getSlugs())
            items << ZarnProject::RelinkItemFactory::makeSlugRelinkItems(slug, {}, true);
    ASSERT_EQ(items.size(), 3);
    pellix::test::relinkThroughTheRelinker(items, card);
    expectSound(*timeline, {{{0, 50, ch1, 250, 299}}, {1}, {true}},
                {{{0, 50, ch2, 250, 299}, {50, 25, ch2, 500, 524}}, {2, 2}, {true, true}});
    for (TIMELINE::SlugPtr const& slug : timeline->getTrack(2)->getSlugs()) {
        EXPECT_TRUE(slug->getClip()->path().startsWith(card));
        EXPECT_EQ(slug->getClip()->audio_sample_rate(), 48000u);
    }

    // With relinking off the sound events are the empty slugs they were, and named.
    f.settings().relink = false;
    ASSERT_NO_FATAL_FAILURE(importNaming(
        f, list,
        QStringLiteral("Event 003 (B007_C013_0622ZZ): its clip is not found; the event is left black.")));
    ASSERT_EQ(f.receiver.sequences.size(), 2);
    SequencePtr const slugs = f.receiver.sequences[1];
    ASSERT_EQ(slugs->getTracks().size(), 3);
    EXPECT_EQ(slugsOf(*slugs->getTrack(1)), (std::vector<SlugView>{{0, 50, QString(), 1293250, 1293299}}));
    EXPECT_EQ(slugsOf(*slugs->getTrack(2)), (std::vector<SlugView>{{0, 50, QString(), 1293250, 1293299},
                                                                   {50, 25, QString(), 1293500, 1293524}}));
}

// An asset clip whose time cannot be read (a decimal number of seconds) is named in the import's message.
TEST(FileImportManagerTest, AnFcpxmlAssetClipWithAnUnusableTimeIsNamed)
{
    ImportFixture f;
    for (unsigned clip = 1; clip <= 3; ++clip)
        f.makeClip(clip, 10 * 3600 * 24, 24, 60);
    const QString message = closingMessageOf(
        f, f.write(QStringLiteral("decimal.fcpxml"),
                   pellix::test::interchangeFixture(QStringLiteral("asset-clip-decimal-time-1.6.fcpxml"))));
    ASSERT_EQ(f.receiver.received(), 1);
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    auto bin = boost::dynamic_pointer_cast<TOVA::BinClip>(f.receiver.clipLists[0][0]->getClip());
    ASSERT_TRUE(bin && !bin->getContents().isEmpty());
    auto clip = boost::dynamic_pointer_cast<TOVA::SequenceClip>(bin->getContents()[0]->getClip());
    ASSERT_TRUE(clip);
    // Left out, not cut to its first frame; the clips around it keep their places.
    EXPECT_EQ(slugsOf(*clip->getSequence()->getTrack(0)),
              (std::vector<SlugView>{{0, 48, QStringLiteral("A001_C001_0101AB"), 0, 47},
                                     {108, 24, QStringLiteral("A001_C003_0101AB"), 12, 35}}));
    EXPECT_TRUE(message.contains(QStringLiteral(
        "Asset clip \"A001_C002_0101AB_001\": its start \"36000.5s\" cannot be read; the clip is left out.")))
        << message.toStdString();
}

namespace {

// The sequence of an fcpxml import: the first item of the document's bin.
SequencePtr fcpxmlSequence(ImportFixture const& f)
{
    if (f.receiver.clipLists.size() != 1 || f.receiver.clipLists[0].isEmpty())
        return nullptr;
    auto bin = boost::dynamic_pointer_cast<TOVA::BinClip>(f.receiver.clipLists[0][0]->getClip());
    if (!bin || bin->getContents().isEmpty())
        return nullptr;
    auto clip = boost::dynamic_pointer_cast<TOVA::SequenceClip>(bin->getContents()[0]->getClip());
    return clip ? clip->getSequence() : nullptr;
}

// The picture of the sound fixtures, A001_C001 from 10:00:00:00, and its recorder's file of `channels`.
void makePictureAndSound(ImportFixture& f, unsigned channels)
{
    f.makeClip(1, 10 * 3600 * 24, 24, 60);
    f.tree.write(QStringLiteral("media/Scene 1 Sound.wav"),
                 pellix::test::WavFileBuilder()
                     .fmt(1, std::uint16_t(channels), 48000, 16)
                     .data(pellix::test::WavFileBuilder::samples(48000 * 4, int(channels), 2))
                     .bytes());
}

// Sound connected below a picture on four lanes, as an editor writes a recorder's file: each plays the
// source channels its "srcCh" lists, and the one without plays its lane's.
TEST(FileImportManagerTest, FcpxmlSoundPlaysTheSourceChannelsItsElementNames)
{
    ImportFixture f;
    makePictureAndSound(f, 4);
    f.manager->importFrom(
        f.write(QStringLiteral("sound.fcpxml"),
                pellix::test::interchangeFixture(QStringLiteral("sound-channels-1.7.fcpxml"))));
    SequencePtr const sequence = fcpxmlSequence(f);
    ASSERT_TRUE(sequence);
    EXPECT_EQ(slugsOf(*sequence->getTrack(0)),
              (std::vector<SlugView>{{0, 48, QStringLiteral("A001_C001_0101AB"), 0, 47}}));
    struct Lane
    {
        char const* name;
        unsigned long mask;
    };
    const Lane lanes[] = {{"Scene 1 Sound_ch2", 2},
                          {"Scene 1 Sound_ch2", 2},
                          {"Scene 1 Sound_ch1", 1},
                          {"Scene 1 Sound_ch3", 12}};
    ASSERT_EQ(sequence->getTracks().size(), 5u);
    for (unsigned long track = 1; track <= 4; ++track) {
        SCOPED_TRACE(track);
        Lane const& lane = lanes[track - 1];
        EXPECT_EQ(slugsOf(*sequence->getTrack(track)),
                  (std::vector<SlugView>{{0, 48, QString::fromLatin1(lane.name), 24, 71}}));
        auto const slugs = sequence->getTrack(track)->getSlugs();
        ASSERT_EQ(slugs.size(), 1);
        ASSERT_TRUE(slugs[0]->getClip() && slugs[0]->getClip()->is_loaded());
        EXPECT_EQ(slugs[0]->getClip()->audio_channel_mask(), lane.mask);
    }
}

// Sound naming channels its two-channel recording does not have (99; a list of numbers none of which is a
// channel of it): each still plays, its lane's channel, and the closing message names each and what it
// plays.
TEST(FileImportManagerTest, FcpxmlSoundOfChannelsItsAssetLacksIsNamedWithWhatItPlays)
{
    ImportFixture f;
    makePictureAndSound(f, 2);
    const QString message = closingMessageOf(
        f, f.write(QStringLiteral("sound.fcpxml"),
                   pellix::test::interchangeFixture(QStringLiteral("sound-channels-not-held-1.7.fcpxml"))));
    SequencePtr const sequence = fcpxmlSequence(f);
    ASSERT_TRUE(sequence);
    ASSERT_EQ(sequence->getTracks().size(), 3u);
    for (unsigned long track = 1; track <= 2; ++track) {
        SCOPED_TRACE(track);
        EXPECT_EQ(slugsOf(*sequence->getTrack(track)),
                  (std::vector<SlugView>{{0, 48, QStringLiteral("Scene 1 Sound_ch%1").arg(track), 24, 71}}));
        auto const slugs = sequence->getTrack(track)->getSlugs();
        ASSERT_EQ(slugs.size(), 1);
        ASSERT_TRUE(slugs[0]->getClip());
        EXPECT_EQ(slugs[0]->getClip()->audio_channel_mask(), track);
    }
    for (char const* note :
         {"Sound \"Scene 1 Sound\" at frame 0 of lane -1: its srcCh \"99\" names channel 99, which its asset "
          "(2 channels) does not have; it plays channel 1, its lane's.",
          "Sound \"Scene 1 Sound\" at frame 0 of lane -2: its srcCh \"99, 4294967296, -1, 0\" names channels "
          "99, 4294967296, -1, 0, which its asset (2 channels) does not have; it plays channel 2, its "
          "lane's."})
        EXPECT_TRUE(message.contains(QString::fromUtf8(note))) << message.toStdString();
}

// An asset clip whose offset and length lie past any frame a timeline counts is left out, and a sequence
// starting before 0 puts its edit later: the closing message names each, the other clips keep their places.
TEST(FileImportManagerTest, FcpxmlTimesBeyondTheTimelineAreNamed)
{
    struct Case
    {
        char const* fixture;
        std::vector<SlugView> cuts;
        char const* note;
    };
    const Case cases[] = {
        {"asset-clip-outside-time-1.6.fcpxml",
         {{0, 48, QStringLiteral("A001_C001_0101AB"), 0, 47},
          {48, 24, QStringLiteral("A001_C003_0101AB"), 12, 35}},
         "Asset clip \"A001_C002_0101AB_001\": its offset \"-99999999999s\" and duration "
         "\"9223372036854775807s\" lie outside any timeline; the clip is left out."},
        {"sequence-start-before-zero-1.7.fcpxml",
         {{120, 48, QStringLiteral("A001_C001_0101AB"), 0, 47},
          {168, 24, QStringLiteral("A001_C002_0101AB"), 0, 23}},
         "The sequence starts at \"-5s\", before 0: the timeline starts there, so the edit comes in 120 "
         "frames "
         "later than its times say."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fixture);
        ImportFixture f;
        for (unsigned clip = 1; clip <= 3; ++clip)
            f.makeClip(clip, 10 * 3600 * 24, 24, 60);
        const QString message =
            closingMessageOf(f, f.write(QString::fromLatin1(c.fixture),
                                        pellix::test::interchangeFixture(QString::fromLatin1(c.fixture))));
        SequencePtr const sequence = fcpxmlSequence(f);
        ASSERT_TRUE(sequence);
        std::vector<SlugView> clips;
        for (SlugView const& slug : slugsOf(*sequence->getTrack(0)))
            if (!slug.clip.isEmpty())
                clips.push_back(slug);
        EXPECT_EQ(clips, c.cuts);
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.note))) << message.toStdString();
    }
}

// An editor's list with a clip connected above, a storyline connected above that and a title, through the
// import command: each connected clip comes in on the track of its lane within its parent, the title is
// named.
TEST(FileImportManagerTest, FcpxmlConnectedClipsComeInOnTheTracksOfTheirLanes)
{
    ImportFixture f;
    for (unsigned clip = 1; clip <= 3; ++clip)
        f.makeClip(clip, 10 * 3600 * 24, 24, 60);
    const QString message = closingMessageOf(
        f, f.write(QStringLiteral("connected.fcpxml"),
                   pellix::test::interchangeFixture(QStringLiteral("connected-items-1.7.fcpxml"))));
    ASSERT_EQ(f.receiver.received(), 1);
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    auto bin = boost::dynamic_pointer_cast<TOVA::BinClip>(f.receiver.clipLists[0][0]->getClip());
    ASSERT_TRUE(bin && !bin->getContents().isEmpty());
    auto clip = boost::dynamic_pointer_cast<TOVA::SequenceClip>(bin->getContents()[0]->getClip());
    ASSERT_TRUE(clip);
    SequencePtr const sequence = clip->getSequence();
    ASSERT_GE(sequence->getTracks().size(), 3u);
    auto clipsOf = [&](int track) {
        std::vector<SlugView> clips;
        for (SlugView const& slug : slugsOf(*sequence->getTrack(track)))
            if (!slug.clip.isEmpty())
                clips.push_back(slug);
        return clips;
    };
    // The video tracks run from the top: the storyline connected on lane 2, the clip on lane 1, the spine.
    EXPECT_EQ(clipsOf(0), (std::vector<SlugView>{{12, 12, QStringLiteral("A001_C003_0101AB"), 0, 11}}));
    EXPECT_EQ(clipsOf(1), (std::vector<SlugView>{{24, 12, QStringLiteral("A001_C002_0101AB"), 24, 35}}));
    EXPECT_EQ(clipsOf(2), (std::vector<SlugView>{{0, 48, QStringLiteral("A001_C001_0101AB"), 0, 47},
                                                 {48, 24, QStringLiteral("A001_C002_0101AB"), 0, 23}}));
    EXPECT_TRUE(message.contains(QStringLiteral("Title \"Name - Basic Title\" is not imported")))
        << message.toStdString();
}

} // namespace
