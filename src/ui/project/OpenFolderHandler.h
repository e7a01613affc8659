#pragma once

#include <QObject>
#include <QString>

class ClipSelectionInterface;
class QAction;

// File > Open Folder: everything loadable below a folder, as a new bin named after it.
class OpenFolderHandler : public QObject
{
    Q_OBJECT
public:
    static constexpr int ScanDepth = 10;

    explicit OpenFolderHandler(QObject* parent = nullptr);

    void connectTo(QAction* action, ClipSelectionInterface* selection);
    void loadSettings();
    void saveSettings();
    QString lastFolder() const { return m_lastFolder; }

public slots:
    void showOpenDialog();
    void openFolder(QString const& folder);

private:
    ClipSelectionInterface* m_selection = nullptr;
    QString m_lastFolder;
};
