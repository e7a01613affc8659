#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QStringList>

class FileFetcherThread;
class QLabel;
class SpinWheel;

// Scans a folder for loadable files while showing the latest one found; Cancel or Escape stops.
class OpenFolderDialog : public TovaDialog
{
    Q_OBJECT
public:
    OpenFolderDialog(int depth, QWidget* parent = nullptr);
    // Joins the scanner before the labels it reports to go.
    ~OpenFolderDialog() override;

    // True when the scan finished, false when the user cancelled.
    bool exec(QString const& folder);
    // Runs a dialog without parent on the folder: true, with the files it found, when the scan finished.
    static bool scanFolder(int depth, QString const& folder, QStringList& files);
    QStringList getFilesToLoad() const { return m_loadList; }
    QString foundText() const;

public slots:
    void cancel();
    void finish();
    void onFilesFetched(QStringList const& files);

private:
    using TovaDialog::exec;

    FileFetcherThread* m_fetcher = nullptr;
    int m_scan = 0;
    QLabel* m_folderLabel;
    QLabel* m_foundLabel;
    QString m_folder;
    SpinWheel* m_spinner;
    QStringList m_loadList;
    int m_depth;
};
