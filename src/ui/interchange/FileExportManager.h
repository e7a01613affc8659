#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

class ExportBinSource;
class ExportGuiSettings;
class TovaSequenceSource;
class ZarnTovaPreferences;

namespace fileexport {
class FileExporter;
} // namespace fileexport

// The edit-list export commands: the current sequence as an EDL, bin clips (or the whole project) as Final
// Cut 7 or Final Cut X XML, and Final Cut 7 XML handed to the outside video editor.
class FileExportManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaximumRecentExports = 10;

    explicit FileExportManager(QObject* parent = nullptr);
    ~FileExportManager() override;

    // The bin panel may be null.
    void connectTo(TovaSequenceSource* timeline, ExportBinSource* bins, ZarnTovaPreferences* preferences);

    bool checkTimeline();
    QString promptForFilename(QString const& caption, QString const& filter);
    // True when the exporter was made and wrote the file.
    bool exportFile(QString const& path, QString const& kind);
    // Names every document an export wrote beside the chosen one, and any it could not write.
    static void showWrittenFiles(QString const& path, QStringList const& sideFiles,
                                 QStringList const& failed);
    void setActiveFilename(QString const& path);
    boost::shared_ptr<fileexport::FileExporter> createExporter(QString const& kind);

    QString activeFilename() const { return m_activeFilename; }
    QStringList recentExports() const { return m_recentExports; }
    // "Entire Project", or the count of the selected clips; empty without a bin panel.
    QString scopeLabel() const;

public slots:
    void exportEDL();
    void exportXML();
    void exportFCPXML();
    void sendXMLToPremiere();
    void loadSettings();
    void saveSettings();

private:
    bool promptForSettings();
    // Asks for the path of an XML kind; empty when the user stopped.
    QString promptForXml(QString const& caption, QString const& filter);

    TovaSequenceSource* m_timeline = nullptr;
    ExportBinSource* m_bins = nullptr;
    boost::shared_ptr<ExportGuiSettings> m_settings;
    ZarnTovaPreferences* m_preferences = nullptr;
    QString m_activeFilename;
    QStringList m_recentExports;
};
