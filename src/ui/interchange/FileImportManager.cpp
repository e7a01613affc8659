#include "ui/interchange/FileImportManager.h"

#include "core/PooledWork.h"
#include "core/SettingsFile.h"
#include "core/TovaSettings.h"
#include "export/jobs/ExportJobDescription.h"
#include "interchange/ALEFileImporter.h"
#include "interchange/EDLFileImporter.h"
#include "interchange/FcpXmlFileImporter.h"
#include "interchange/FileImporterException.h"
#include "interchange/XMLFileImporter.h"
#include "prefs/ImportGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/interchange/GiveMemoryBack.h"
#include "ui/interchange/ImportProjectSelectionDialog.h"
#include "ui/interchange/ImportSettingsDialog.h"
#include "ui/widgets/NoMemoryNotice.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaProgressDialog.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QThreadPool>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <memory>
#include <new>

namespace {

QString const ImportFilter =
    QStringLiteral("Import Files (*.ale *.edl *.xml *.fcpxml);;Avid Log Exchange (*.ale);;"
                   "FCP EDL CMX 3600 (*.edl);;FCP XML (*.xml);;FCP-X XML (*.fcpxml)");

// The import's progress dialog; its cancel test also lets the event loop run, so Cancel is seen while a
// reader walks folders without touching the dialog, and the window keeps answering: every reader and
// builder asks it once per line, file or event.
class ProgressDialog : public TovaProgressDialog
{
public:
    ProgressDialog() : TovaProgressDialog(nullptr) {}

    void valueInc() { setValue(value() + 1); }
    bool checkCanceled()
    {
        if (!m_timer.isValid() || m_timer.elapsed() >= SliceMilliseconds) {
            m_timer.start();
            QCoreApplication::processEvents();
        }
        return wasCanceled();
    }
    void startTimer() { m_timer.start(); }

    // The longest the import works between two turns of the event loop.
    static constexpr int SliceMilliseconds = 10;

private:
    QElapsedTimer m_timer;
};

// A list longer than an import takes is refused as soon as it is read, before any clip is made.
class TooManyEventsException : public import::FileImporterException
{
public:
    explicit TooManyEventsException(int events) : m_events(events) {}
    QString message() const override
    {
        return QStringLiteral("This edit list holds %1 events; an import takes at most %2.")
            .arg(m_events)
            .arg(FileImportManager::MaximumEvents);
    }
    QString subject() const override { return QStringLiteral("Import"); }

private:
    int m_events;
};

using import::NothingToImportException;

// The first sequence of the tree without a rate; null when every one has one.
auto sequenceWithoutRate(import::EditEntryBin const& bin) -> import::EditEntrySequence const*
{
    using import::EditEntryBin;
    using import::EditEntrySequence;
    for (auto const& item : bin.items) {
        EditEntrySequence const* found = nullptr;
        if (auto sub = boost::dynamic_pointer_cast<EditEntryBin>(item))
            found = sequenceWithoutRate(*sub);
        else if (auto sequence = boost::dynamic_pointer_cast<EditEntrySequence>(item))
            found = sequence->rateNumerator == 0 || sequence->rateDenominator == 0 ? sequence.get() : nullptr;
        if (found)
            return found;
    }
    return nullptr;
}

// The recent imports go to the preferences file on a thread of their own, one write after another: the
// file is synced to disk as it is replaced, which a busy disk can hold for a second.
QThreadPool& settingsWriter()
{
    static QThreadPool pool;
    static bool const single = (pool.setMaxThreadCount(1), true);
    static_cast<void>(single);
    return pool;
}

void writeRecentImports(QString const& file, QStringList const& recent)
{
    SettingsFile store(file);
    store.beginGroup(QStringLiteral("import_io"));
    store.setValue(QStringLiteral("recent_imports"), recent);
    store.endGroup();
}

} // namespace

FileImportManager::FileImportManager(QObject* parent) : QObject(parent)
{
    loadSettings();
}

FileImportManager::~FileImportManager()
{
    // A write still running at exit would use the settings' shared state after it is gone.
    waitForSettingsWritten();
}

void FileImportManager::connectTo(QObject* catcher, QObject* aggregate, ExportPresetSource* presetSource,
                                  ZarnTovaPreferences* preferences)
{
    if (aggregate) {
        connect(this, SIGNAL(toTimeline(const SequencePtr&)), aggregate,
                SLOT(addSequenceToActiveBinAndOpen(const SequencePtr&)));
        connect(this, SIGNAL(toActiveBin(const LazyClipList&)), aggregate,
                SLOT(addClipsToActiveBinAndOpen(const LazyClipList&)));
    }
    if (catcher)
        connect(this, SIGNAL(toExport(ExportJobDescriptionPtr)), catcher,
                SLOT(exportJobs(ExportJobDescriptionPtr)));
    if (preferences)
        m_settings = preferences->getImportGuiSettings();
    m_presetSource = presetSource;
    m_preferences = preferences;
}

ImportGuiSettings const& FileImportManager::settings() const
{
    static ImportGuiSettings const defaults;
    return m_settings ? *m_settings : defaults;
}

float FileImportManager::importRate(int index, float clipRate)
{
    static float const rates[] = {0.0f, 23.98f, 24.0f, 25.0f, 29.97f, 30.0f, 50.0f, 59.94f, 60.0f};
    if (index == 0)
        return clipRate > 0.0f ? clipRate : 24.0f;
    if (index < 1 || index > 8)
        return 24.0f;
    return rates[index];
}

void FileImportManager::loadSettings()
{
    // A write still under way holds the newest list.
    settingsWriter().waitForDone();
    TovaSettings store;
    store.beginGroup(QStringLiteral("import_io"));
    m_recentImports = store.value(QStringLiteral("recent_imports")).toStringList();
    store.endGroup();
}

void FileImportManager::saveSettings()
{
    // The file is named here: the preferences may move before the write runs.
    QString const file = TovaSettings::App_Preferences_Path;
    QStringList const recent = m_recentImports;
    // The manager waits for its writes before it goes, so the worker may post to it.
    settingsWriter().start([this, file, recent] {
        if (!PooledWork::ranWhole([&] { writeRecentImports(file, recent); }))
            QMetaObject::invokeMethod(
                this, [] { tellNoMemory(QStringLiteral("keep the list of recent imports")); },
                Qt::QueuedConnection);
    });
}

void FileImportManager::waitForSettingsWritten()
{
    settingsWriter().waitForDone();
}

bool FileImportManager::promptForSettings()
{
    // Without preferences the prompt would be an empty dialog with no way to close it.
    if (!settings().prompt || !m_preferences)
        return true;
    ImportSettingsDialog dialog(m_preferences, nullptr);
    return dialog.run();
}

void FileImportManager::import()
{
    if (!promptForSettings())
        return;
    QString const path = promptForFilename(QStringLiteral("Import"), ImportFilter);
    importFile(path, QFileInfo(path).suffix().toLower());
}

void FileImportManager::importFrom(const QString& path)
{
    if (!promptForSettings())
        return;
    importFile(path, QFileInfo(path).suffix().toLower());
}

QString FileImportManager::promptForFilename(QString const& title, QString const& filter)
{
    // The folder alone: a file dialog takes a trailing "*" for a name filter, not for the folder.
    QString const start =
        m_recentImports.isEmpty() ? QDir::homePath() : QFileInfo(m_recentImports.first()).absolutePath();
    return TovaWidgetFactory::getOpenFileName(title, start, filter, nullptr, QFileDialog::Options());
}

void FileImportManager::setActiveFilename(QString const& path)
{
    m_activeFilename = path;
    m_recentImports.removeAll(path);
    m_recentImports.prepend(path);
    while (m_recentImports.size() > MaximumRecentImports)
        m_recentImports.removeLast();
    saveSettings();
}

boost::shared_ptr<import::FileImporter> FileImportManager::createImporter(QString const& suffix,
                                                                          import::Progress const& progress,
                                                                          bool forLoad, QString const& path,
                                                                          QString& projectName)
{
    QStringList const& sources = settings().sources;
    if (suffix == QLatin1String("edl"))
        return boost::make_shared<import::EDLFileImporter>(sources, progress);
    if (suffix == QLatin1String("xml"))
        return boost::make_shared<import::XMLFileImporter>(sources, progress);
    if (suffix == QLatin1String("ale"))
        return boost::make_shared<import::ALEFileImporter>(sources, progress);
    if (suffix != QLatin1String("fcpxml"))
        return {};

    auto importer = boost::make_shared<import::FcpXmlFileImporter>();
    importer->setSearchPaths(sources);
    if (forLoad) {
        importer->setProgress(&progress);
        return importer;
    }
    QStringList const names = importer->GetProjectNames(path);
    if (names.isEmpty())
        throw NothingToImportException(path, QStringLiteral("it holds no project."));
    if (names.size() < 2) {
        projectName = names.value(0);
        return importer;
    }
    ImportProjectSelectionDialog dialog(names);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.show();
    if (dialog.exec() != QDialog::Accepted)
        return {};
    projectName = dialog.getSelectedProject();
    return importer;
}

void FileImportManager::sortNotesByEvent(QStringList& notes)
{
    // The reader's notes come while reading, the builders' while placing: the user reads them by event.
    // Notes on the whole list and on items without a number keep their place before them.
    static QRegularExpression const numbered(QStringLiteral("^Event (\\d+)"));
    auto const eventOf = [](QString const& note) {
        QRegularExpressionMatch const match = numbered.match(note);
        return match.hasMatch() ? match.captured(1).toLongLong() : -1LL;
    };
    std::stable_sort(notes.begin(), notes.end(),
                     [&](QString const& a, QString const& b) { return eventOf(a) < eventOf(b); });
}

void FileImportManager::importFile(QString const& path, QString const& suffix)
{
    if (path.isEmpty())
        return;
    m_importNotes.clear();
    // However the import ends, the memory its entries and clips held goes back to the system; a list of
    // many events leaves the allocator holding gigabytes otherwise.
    GiveMemoryBack const giveMemoryBack;
    try {
        QString projectName;
        if (suffix == QLatin1String("fcpxml")) {
            import::Progress unbound;
            // No importer: the choice of project was cancelled.
            if (!createImporter(suffix, unbound, false, path, projectName))
                return;
        }

        // The dialog and the callbacks bound to it go before any error box is shown.
        auto dialog = std::make_unique<ProgressDialog>();
        dialog->setWindowTitle(QStringLiteral("Importing %1").arg(QFileInfo(path).fileName()));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(100);
        dialog->setRange(0, 1);
        dialog->setValue(0);
        dialog->setRange(0, 0);
        dialog->setFixedWidth(400);
        dialog->startTimer();

        ProgressDialog* d = dialog.get();
        import::Progress progress;
        progress.valueInc = [d] { d->valueInc(); };
        progress.setValue = [d](int value) { d->setValue(value); };
        progress.setLabelText = [d](QString const& text) { d->setLabelText(text); };
        progress.setRange = [d](int minimum, int maximum) { d->setRange(minimum, maximum); };
        progress.checkCanceled = [d] { return d->checkCanceled(); };

        progress.setLabelText(QStringLiteral("Reading file..."));
        auto importer = createImporter(suffix, progress, true, path, projectName);
        if (!importer)
            return;
        importer->load(path, projectName);
        m_importNotes = importer->importNotes();
        setActiveFilename(path);
        if (progress.checkCanceled())
            return;

        import::EditEntryList list = importer->getEditEntryList();
        if (list.size() > MaximumEvents)
            throw TooManyEventsException(int(list.size()));
        if (suffix == QLatin1String("edl") && list.isEmpty())
            throw NothingToImportException(path, QStringLiteral("it holds no edit event."));
        if (suffix == QLatin1String("xml")) {
            import::EditEntryProject const read = importer->getEditEntryProject();
            if (auto const* sequence = read.root ? sequenceWithoutRate(*read.root) : nullptr)
                throw NothingToImportException(
                    path, QStringLiteral("its sequence \"%1\" has no frame rate.").arg(sequence->name));
        }
        if (!settings().relink) {
            replaceUnlinkedEditsWithSlug(list, progress);
        } else {
            // A reset also stops the pending delayed show, which would bring the box back over the relinker.
            dialog->reset();
            dialog->hide();
            emit onImportLoadEditEntries(&list);
            dialog->reset();
        }
        if (progress.checkCanceled())
            return;

        progress.setLabelText(QStringLiteral("Generating clips..."));
        import::EditEntryProject const project = importer->getEditEntryProject();
        int count = 0;
        if (project.root)
            countClipsInBin(*project.root, progress, count);
        progress.setRange(0, count);

        bool const useTimecodes = suffix == QLatin1String("edl") || suffix == QLatin1String("ale");
        if (importer->isSequenceOnly())
            sendClipsToDestination(project, progress, useTimecodes);
        else
            sendClipsToBin(project, progress, useTimecodes);
        if (progress.checkCanceled() || m_importNotes.isEmpty())
            return;
        dialog.reset();
        sortNotesByEvent(m_importNotes);
        TovaMessageBox box(QStringLiteral("%1 was imported with these changes:\n%2")
                               .arg(QFileInfo(path).fileName(), m_importNotes.join(QLatin1Char('\n'))),
                           QStringLiteral("Import"), nullptr);
        box.exec();
    } catch (import::FileImporterException const& error) {
        // The box names the file, whatever the reader's text says.
        QString const name = QFileInfo(path).fileName();
        QString text = error.message();
        if (!text.contains(name))
            text += QStringLiteral("\n\nFile: %1").arg(name);
        TovaMessageBox box(text, error.subject(), nullptr);
        box.exec();
    } catch (std::bad_alloc const&) {
        // The sequence or clips are built whole before they are sent on: what was made goes with the
        // unwinding, and no bin nor timeline holds a part of it.
        tellNoMemory(QStringLiteral("import %1").arg(QFileInfo(path).fileName()));
    }
}
