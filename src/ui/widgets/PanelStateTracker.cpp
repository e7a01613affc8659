#include "ui/widgets/PanelStateTracker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

PanelStateTracker::PanelStateTracker(QString const& name, QObject* parent) : QObject(parent), m_name(name) {}

PanelStateTracker::Tracked& PanelStateTracker::entry(QString const& name, QWidget* widget)
{
    for (Tracked& t : m_tracked) {
        if (t.name == name && t.widget == widget)
            return t;
    }
    m_tracked.append({name, widget});
    return m_tracked.last();
}

void PanelStateTracker::trackPosition(QString const& name, QWidget* widget)
{
    entry(name, widget).position = true;
}

void PanelStateTracker::trackVisibility(QString const& name, QWidget* widget, bool visibleByDefault)
{
    Tracked& t = entry(name, widget);
    t.visibility = true;
    t.visibleByDefault = visibleByDefault;
}

void PanelStateTracker::setPath(QString const& path)
{
    m_path = path;
}

void PanelStateTracker::setSaveOnExit(bool save)
{
    QObject::disconnect(m_quitConnection);
    if (save && QCoreApplication::instance())
        m_quitConnection = connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                                   &PanelStateTracker::saveSettings);
}

void PanelStateTracker::loadSettings()
{
    if (m_path.isEmpty())
        return;
    QSettings settings(m_path, QSettings::IniFormat);
    for (Tracked const& t : m_tracked) {
        if (!t.widget)
            continue;
        settings.beginGroup(t.name);
        if (t.position && settings.contains("position"))
            t.widget->move(settings.value("position").toPoint());
        if (t.visibility)
            t.widget->setVisible(settings.value("visible", t.visibleByDefault).toBool());
        settings.endGroup();
    }
}

void PanelStateTracker::saveSettings()
{
    if (m_path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSettings settings(m_path, QSettings::IniFormat);
    for (Tracked const& t : m_tracked) {
        if (!t.widget)
            continue;
        settings.beginGroup(t.name);
        if (t.position)
            settings.setValue("position", t.widget->pos());
        if (t.visibility)
            settings.setValue("visible", t.widget->isVisible());
        settings.endGroup();
    }
}
