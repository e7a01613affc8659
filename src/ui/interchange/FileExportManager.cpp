/*
 * Runs the export commands from the first check to the written file: settings dialog, file dialog,
 * exporter, save and messages. An EDL is made from the current timeline, while XML and FCPXML are
 * made from the clips selected in the bin, or from the project's root when nothing is selected.
 * The commands share exportFile, which picks the exporter by kind and turns exporter exceptions
 * into message boxes and a false result. The chosen path then goes to setActiveFilename, which
 * stores it as the starting point of the next file dialog.
 */
#include "ui/interchange/FileExportManager.h"

#include "clip/kinds/LazyClip.h"
#include "core/AdobeInterop.h"
#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "interchange/EDLFileExporter.h"
#include "interchange/FcpXmlFileExporter.h"
#include "interchange/FileExporterException.h"
#include "interchange/XMLFileExporter.h"
#include "prefs/ExportGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "project/TovaSequenceSource.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/export/jobs/ExportSettingsDialog.h"
#include "ui/interchange/ExportBinSource.h"
#include "ui/interchange/GiveMemoryBack.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <boost/make_shared.hpp>

namespace {

// exec keeps the caller waiting until the user has closed the message.
void showError(fileexport::FileExporterException const& error)
{
    TovaMessageBox box(error.message(), error.subject(), nullptr);
    box.exec();
}

// The path with the suffix of the filter's first pattern when its file name has none; the file dialogs
// of this platform leave it out.
QString withFilterSuffix(QString const& path, QString const& filter)
{
    // An empty path has to stay empty, because the export commands take it as a cancelled dialog.
    // A name that already has a suffix is kept as typed.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    // For "FCP EDL CMX 3600 (*.edl)" the capture is "edl", so "/tmp/cut" becomes "/tmp/cut.edl". A
    // filter without such a pattern leaves the path unchanged.
    QRegularExpressionMatch const match = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    return match.hasMatch() ? path + QLatin1Char('.') + match.captured(1) : path;
}

} // namespace

FileExportManager::FileExportManager(QObject* parent) : QObject(parent)
{
    loadSettings();
}

FileExportManager::~FileExportManager() = default;

// Sets the sources the commands read from. The timeline and the bins may be null, as they are
// tested where they are used. Without preferences m_settings keeps its earlier value.
void FileExportManager::connectTo(TovaSequenceSource* timeline, ExportBinSource* bins,
                                  ZarnTovaPreferences* preferences)
{
    m_timeline = timeline;
    m_bins = bins;
    m_preferences = preferences;
    if (preferences)
        m_settings = preferences->getExportGuiSettings();
}

void FileExportManager::loadSettings()
{
    TovaSettings store;
    store.beginGroup(QStringLiteral("export_io"));
    m_recentExports = store.value(QStringLiteral("recent_exports")).toStringList();
    store.endGroup();
}

// Group and key must match those in loadSettings, or the list is not found again at the next
// start.
void FileExportManager::saveSettings()
{
    TovaSettings store;
    store.beginGroup(QStringLiteral("export_io"));
    store.setValue(QStringLiteral("recent_exports"), m_recentExports);
    store.endGroup();
}

// Throws and catches within itself, so an empty timeline is reported with the exception's own
// text, in the same kind of box as a failed write. A missing sequence is tested first, which keeps
// totalSlugCount from being called on null.
bool FileExportManager::checkTimeline()
{
    try {
        auto const sequence =
            m_timeline ? m_timeline->getTimeLine() : boost::shared_ptr<TIMELINE::TimeLine_Core>();
        // A track holding only black still is a timeline to write; the slug count leaves such a track out.
        QList<TIMELINE::TrackPtr> const tracks =
            sequence ? sequence->getTracks() : QList<TIMELINE::TrackPtr>();
        bool const holdsBlack =
            std::any_of(tracks.begin(), tracks.end(), [](TIMELINE::TrackPtr const& track) {
                return track && !track->getSlugs().isEmpty();
            });
        if (!sequence || (sequence->totalSlugCount() == 0 && !holdsBlack))
            throw fileexport::FileExporterTimelineException();
        return true;
    } catch (fileexport::FileExporterException const& error) {
        showError(error);
        return false;
    }
}

void FileExportManager::showWrittenFiles(QString const& path, QStringList const& sideFiles,
                                         QStringList const& failed)
{
    // The sequences go to documents of their own beside the chosen one: the user is told where.
    if (sideFiles.isEmpty() && failed.isEmpty())
        return;
    // The chosen document heads the list, followed by its side files, one path on each line.
    QString text =
        QStringLiteral("Written:\n%1").arg((QStringList{path} + sideFiles).join(QLatin1Char('\n')));
    if (!failed.isEmpty())
        text += QStringLiteral("\n\nCould not be written:\n%1").arg(failed.join(QLatin1Char('\n')));
    TovaMessageBox box(text, QStringLiteral("FCPXML Export"), nullptr);
    box.exec();
}

// True means that the export may go on, which is also the answer when no settings are connected or
// the user has turned the prompt off. False from the dialog stops the command before a file name
// is asked for.
bool FileExportManager::promptForSettings()
{
    if (!m_settings || !m_settings->exportPrompt)
        return true;
    ExportSettingsDialog dialog(m_preferences, nullptr);
    return dialog.run();
}

QString FileExportManager::promptForFilename(QString const& caption, QString const& filter)
{
    // Recent names are stored without their extension, so the name of the last EDL can serve as
    // the start for an XML, and the filter supplies the new suffix.
    QString const start = m_recentExports.isEmpty() ? QDir::homePath() + QStringLiteral("/sequence")
                                                    : QFileInfo(m_recentExports.first()).absoluteFilePath();
    QString const path =
        TovaWidgetFactory::getSaveFileName(caption, start, filter, nullptr, QFileDialog::Options());
    return withFilterSuffix(path, filter);
}

// Names in the dialog caption what the export will cover. A count of 0 matches the fallback to the
// project root in createExporter; 1 gives "1 selected item" and 3 gives "3 selected items".
QString FileExportManager::scopeLabel() const
{
    if (!m_bins)
        return QString();
    int const count = m_bins->getItemCountToExport(true);
    if (count == 0)
        return QStringLiteral("Entire Project");
    return QStringLiteral("%1 selected item%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

// Remembers the path without its extension as the newest recent export. For "/a.b/cut.v2.edl" the
// file name has 10 characters and its last dot at 6, so 4 characters are cut and "/a.b/cut.v2"
// remains; "/a.b/cut" has no dot in its file name and stays whole.
void FileExportManager::setActiveFilename(QString const& path)
{
    // Only a dot of the file name starts an extension, not one of a folder.
    QFileInfo const info(path);
    int const dot = info.fileName().lastIndexOf(QLatin1Char('.'));
    m_activeFilename = dot < 0 ? path : path.left(path.size() - (info.fileName().size() - dot));
    // Removing the name before putting it in front moves a repeated export to the top instead of
    // listing it twice. The oldest entries drop off the end.
    m_recentExports.removeAll(m_activeFilename);
    m_recentExports.prepend(m_activeFilename);
    while (m_recentExports.size() > MaximumRecentExports)
        m_recentExports.removeLast();
    saveSettings();
}

// Returns null for an unknown kind and, for the two XML kinds, when there is no project or it has
// no model. The kind is compared without regard to case. The EDL exporter gets the sequence as it
// is, null included, which is why exportEDL runs checkTimeline first.
boost::shared_ptr<fileexport::FileExporter> FileExportManager::createExporter(QString const& kind)
{
    auto const sequence =
        m_timeline ? m_timeline->getTimeLine() : boost::shared_ptr<TIMELINE::TimeLine_Core>();
    if (kind.compare(QLatin1String("edl"), Qt::CaseInsensitive) == 0) {
        auto exporter = boost::make_shared<fileexport::EDLFileExporter>(sequence);
        if (m_settings) {
            // Each stored number is reduced to 0 or 1 before the cast, so any value other than 1
            // selects the enum value 0.
            exporter->setTimecodeType(fileexport::ExportTimeCode(m_settings->exportTimecode == 1 ? 1 : 0));
            exporter->setTimecodeInterpretation(
                fileexport::ExportTimeCodeInterpretation(m_settings->exportTimecodeInt == 1 ? 1 : 0));
            exporter->setReelNameType(fileexport::ExportReelName(m_settings->exportReelName == 1 ? 1 : 0));
        }
        return exporter;
    }
    bool const xml = kind.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
    bool const fcpx = kind.compare(QLatin1String("fcpxml"), Qt::CaseInsensitive) == 0;
    if (!xml && !fcpx)
        return {};
    auto const project = m_bins ? m_bins->getActiveProject() : boost::shared_ptr<ZarnTovaProject>();
    BinTreeModel* const model = project ? project->getModel() : nullptr;
    if (!model)
        return {};
    // m_bins cannot be null here, since the model was reached through it. With nothing selected,
    // the root of the bin tree stands for the whole project.
    QList<boost::shared_ptr<TOVA::LazyClip>> clips = m_bins->getCurrentBinSelectedLazyClips();
    if (clips.isEmpty())
        clips.append(model->getLazyRoot());
    if (xml) {
        // The list of timelines stays empty, so this document is given its content through the
        // clips alone.
        auto exporter = boost::make_shared<fileexport::XMLFileExporter>(
            QList<boost::shared_ptr<TIMELINE::TimeLine_Core>>(), clips);
        if (m_settings) {
            exporter->setColorCompatible(m_settings->colorCompatibleFCPXML);
            exporter->setFcpXmlVersion(m_settings->fcp7xmlVersion);
        }
        return exporter;
    }
    auto exporter = boost::make_shared<fileexport::FcpXmlFileExporter>();
    exporter->setClips(clips);
    if (m_settings)
        exporter->setFcpXmlVersion(m_settings->fcpXxmlVersion);
    return exporter;
}

// Returns true once the main document is written, even if side files failed or content was left
// out; those cases are only reported to the user. Exceptions not derived from
// FileExporterException pass through to the caller.
bool FileExportManager::exportFile(QString const& path, QString const& kind)
{
    // The document's nodes and text, freed once it is written, are not kept as resident memory.
    GiveMemoryBack const giveMemoryBack;
    try {
        auto const exporter = createExporter(kind);
        if (!exporter) {
            // Only logged, without a message box: the user sees no error when there is nothing to
            // export.
            Logger::Instance().log(8, "Nothing to export as %s.", kind.toUtf8().constData());
            return false;
        }
        // A write that failed is said, never passed over as if the file were there.
        if (!exporter->save(path)) {
            // An exporter that gives a reason for not writing has that reason shown; without one
            // the failure is reported as a file that could not be opened. Both end in the catch
            // below.
            if (!exporter->refusal().isEmpty())
                throw fileexport::FileExporterRefusedException(path, exporter->refusal());
            throw fileexport::FileExporterOpenException(path);
        }
        // The cast gives null for the other exporters, so only an FCPXML export lists side files.
        if (auto const fcpx = boost::dynamic_pointer_cast<fileexport::FcpXmlFileExporter>(exporter))
            showWrittenFiles(path, fcpx->sideFiles(), fcpx->failedSideFiles());
        // What the document could not hold is said once it is written, never passed over.
        if (QStringList const leftOut = exporter->leftOut(); !leftOut.isEmpty()) {
            TovaMessageBox box(leftOut.join(QLatin1Char('\n')),
                               QStringLiteral("%1 Export").arg(kind.toUpper()), nullptr);
            box.exec();
        }
        return true;
    } catch (fileexport::FileExporterException const& error) {
        showError(error);
        return false;
    }
}

// The timeline is checked before any dialog opens, so the user is not asked for settings and a
// name when there is nothing to write. The chosen name is remembered whether or not the write
// succeeded.
void FileExportManager::exportEDL()
{
    if (!checkTimeline() || !promptForSettings())
        return;
    QString const path =
        promptForFilename(QStringLiteral("Save EDL"), QStringLiteral("FCP EDL CMX 3600 (*.edl)"));
    if (path.isEmpty())
        return;
    exportFile(path, QStringLiteral("edl"));
    setActiveFilename(path);
}

// The caption must hold a %1, which takes the scope label. An empty result stands for a stop at
// either dialog, so callers need a single test.
QString FileExportManager::promptForXml(QString const& caption, QString const& filter)
{
    if (!promptForSettings())
        return QString();
    return promptForFilename(caption.arg(scopeLabel()), filter);
}

// checkTimeline is not called here, as the content comes from the bin and an empty timeline is no
// obstacle.
void FileExportManager::exportXML()
{
    QString const path = promptForXml(QStringLiteral("Save XML: %1"), QStringLiteral("FCP XML (*.xml)"));
    if (path.isEmpty())
        return;
    exportFile(path, QStringLiteral("xml"));
    setActiveFilename(path);
}

void FileExportManager::exportFCPXML()
{
    QString const path =
        promptForXml(QStringLiteral("Save FCPXML: %1"), QStringLiteral("FCP-X XML (*.fcpxml)"));
    if (path.isEmpty())
        return;
    exportFile(path, QStringLiteral("fcpxml"));
    setActiveFilename(path);
}

// Works like exportXML, then hands over the full path with its extension, not the shortened name
// that setActiveFilename keeps.
void FileExportManager::sendXMLToPremiere()
{
    QString const path = promptForXml(QStringLiteral("Save XML: %1"), QStringLiteral("FCP XML (*.xml)"));
    if (path.isEmpty())
        return;
    bool const written = exportFile(path, QStringLiteral("xml"));
    setActiveFilename(path);
    // An editor handed a file that is not there would only report its own error.
    if (written)
        AdobeInterop::openInPremiere(QStringList{path});
}
