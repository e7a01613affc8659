#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// Saves and restores the position and visibility of named widgets in an INI file.
class PanelStateTracker : public QObject
{
    Q_OBJECT
public:
    PanelStateTracker(QString const& name, QObject* parent = nullptr);

    void trackPosition(QString const& name, QWidget* widget);
    void trackVisibility(QString const& name, QWidget* widget, bool visibleByDefault);
    void setPath(QString const& path);
    QString path() const { return m_path; }
    // Saves when the application quits.
    void setSaveOnExit(bool save);
    void loadSettings();

public slots:
    void saveSettings();

private:
    struct Tracked
    {
        QString name;
        QPointer<QWidget> widget;
        bool position = false;
        bool visibility = false;
        bool visibleByDefault = false;
    };
    Tracked& entry(QString const& name, QWidget* widget);

    QString m_name;
    QString m_path;
    QList<Tracked> m_tracked;
    QMetaObject::Connection m_quitConnection;
};
