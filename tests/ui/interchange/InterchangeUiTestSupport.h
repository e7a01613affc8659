#pragma once
// One application and one private home for the program, the receivers of the import manager's results,
// and generated raw clips named as edit lists name them.

#include "clip/ClipFactory.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/TovaSettings.h"
#include "core/ZarnApplication.h"
#include "decode/sdk/Sdk.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ExportJobDescription.h"
#include "export/jobs/ExportPresetSource.h"
#include "prefs/ImportGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "support/TempDir.h"
#include "tests/core/WidgetApplication.h"
#include "tests/interchange/InterchangeTestSupport.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/interchange/FileImportManager.h"

#include <QDir>

#include <boost/make_shared.hpp>

#include <cstdlib>

namespace interchangeui {

inline QApplication* app()
{
    static pellix::test::TempDir* const home = [] {
        auto* made = new pellix::test::TempDir;
        made->redirectHome();
        made->removeAtExit();
        return made;
    }();
    (void)home;
    QApplication* const application = testapplication::shared<QApplication>("test_interchange_ui");
    if (TovaSettings::App_Preferences_Path.isEmpty()) {
        QDir().mkpath(ZarnApplication::appPreferencesDir());
        TovaSettings::App_Preferences_Path = ZarnApplication::appPreferencesPath();
        char const* folder = std::getenv("K7QSDKPATH");
        K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }
    return application;
}

// Stands where the browser and the export job catcher stand: keeps what the manager sends.
class Receiver : public QObject
{
    Q_OBJECT
public:
    QList<SequencePtr> sequences;
    QList<LazyClipList> clipLists;
    QList<ExportJobDescriptionPtr> jobs;
    int received() const { return int(sequences.size() + clipLists.size() + jobs.size()); }

public slots:
    void addSequenceToActiveBinAndOpen(const SequencePtr& sequence) { sequences.append(sequence); }
    void addClipsToActiveBinAndOpen(const LazyClipList& clips) { clipLists.append(clips); }
    void exportJobs(ExportJobDescriptionPtr description) { jobs.append(description); }
};

class PresetSource : public ExportPresetSource
{
public:
    boost::shared_ptr<ExportPreset> preset;
    boost::shared_ptr<ExportPreset> selectedPreset() override { return preset; }
};

// A manager wired to a receiver, with its settings in a fresh store: no prompt, the timeline as destination
// and the media folder searched.
class ImportFixture
{
public:
    ImportFixture()
    {
        app();
        // An earlier test's recent imports may still be on their way to the file.
        FileImportManager::waitForSettingsWritten();
        QFile::remove(TovaSettings::App_Preferences_Path);
        preferences = std::make_unique<ZarnTovaPreferences>();
        manager = std::make_unique<FileImportManager>();
        manager->connectTo(&receiver, &receiver, &presets, preferences.get());
        settings().prompt = false;
        settings().destination = 1;
        settings().sources = QStringList{tree.folder(QStringLiteral("media"))};
    }

    ImportGuiSettings& settings() { return *preferences->getImportGuiSettings(); }

    // A raw clip of `frames` frames whose absolute time code starts at `start` frames (counted at the
    // rounded rate, as the clip's own time code text is).
    QString makeClip(unsigned number, std::int64_t start, unsigned fps = 24, std::uint64_t frames = 60,
                     unsigned fpsDenominator = 1, bool audio = false)
    {
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.clip = number;
        format.audio = audio;
        format.fpsNumerator = fps;
        format.fpsDenominator = fpsDenominator;
        format.absTimecodeStart = start;
        return QString::fromStdString(
            pellix::test::makeK7QClip(tree.folder(QStringLiteral("media")).toStdString(), format, frames));
    }

    QString write(QString const& name, QByteArray const& text) { return tree.write(name, text); }

    pellix::test::FileTree tree;
    Receiver receiver;
    PresetSource presets;
    std::unique_ptr<ZarnTovaPreferences> preferences;
    std::unique_ptr<FileImportManager> manager;
};

// Start, length, clip name (empty for a slug without clip) and clip points of a slug.
struct SlugView
{
    long start;
    long duration;
    QString clip;
    long in;
    long out;
    bool operator==(SlugView const& o) const
    {
        return start == o.start && duration == o.duration && clip == o.clip && in == o.in && out == o.out;
    }
};

inline std::ostream& operator<<(std::ostream& os, SlugView const& s)
{
    return os << "{" << s.start << "+" << s.duration << " " << s.clip.toStdString() << " " << s.in << ".."
              << s.out << "}";
}

inline std::vector<SlugView> slugsOf(TIMELINE::Track const& track)
{
    std::vector<SlugView> views;
    for (auto const& slug : track.getSlugs()) {
        auto const clip = slug->getClip();
        views.push_back({long(slug->Start()), long(slug->Duration()), clip ? clip->name() : QString(),
                         clip ? clip->getIn() : long(slug->ClipStart()),
                         clip ? clip->getOut() : long(slug->ClipEnd())});
    }
    return views;
}

// The texts of the boxes the import shows (its closing message or its refusal, of either title), each
// answered with OK.
inline QStringList importBoxesOf(ImportFixture& f, QString const& path)
{
    pellix::test::ModalScript script;
    QStringList texts;
    for (int box = 0; box < 2; ++box)
        script.then([&texts](QWidget* dialog) {
            QString const title = dialog->windowTitle();
            QAbstractButton* const ok = pellix::test::findButton(dialog, QStringLiteral("OK"));
            if ((title != QLatin1String("Import") && title != QLatin1String("File Importer Parse Error")) ||
                !ok)
                return false;
            texts << pellix::test::dialogText(dialog);
            ok->click();
            return true;
        });
    f.manager->importFrom(path);
    return texts;
}

// The timeline of the one import received: sent to the timeline, or the first sequence of the bin a
// document comes in as (an fcpxml's event bin holding the project's sequence); null for none.
inline SequencePtr importedTimeline(Receiver const& receiver)
{
    if (!receiver.sequences.isEmpty())
        return receiver.sequences[0];
    if (receiver.clipLists.isEmpty() || receiver.clipLists[0].isEmpty())
        return {};
    auto item = receiver.clipLists[0][0]->getClip();
    if (auto const bin = boost::dynamic_pointer_cast<TOVA::BinClip>(item))
        item = bin->getContents().isEmpty() ? nullptr : bin->getContents()[0]->getClip();
    auto const clip = boost::dynamic_pointer_cast<TOVA::SequenceClip>(item);
    return clip ? clip->getSequence() : SequencePtr();
}

} // namespace interchangeui
