#pragma once

#include <QObject>
#include <QString>

#include <deque>

class QMenu;

// The player's recently opened clips, newest first, kept in the settings store and shown in the
// "Recent Clips" menu; choosing one opens it in the window (through its loadFile slot).
class RecentFilesHandler : public QObject
{
    Q_OBJECT
public:
    static constexpr std::size_t kMaxEntries = 10;

    RecentFilesHandler(QMenu* menu, QObject* window);
    ~RecentFilesHandler() override;

    void fileOpened(QString const& path);
    std::deque<QString> const& recentPaths() const { return m_paths; }

public slots:
    void onFileEntryClicked();
    void onClearMenuClicked();

private:
    void buildMenu();
    void writeList() const;

    std::deque<QString> m_paths;
    QMenu* m_menu;
    QObject* m_window;
};
