#pragma once

#include "prefs/ZarnTovaPreference.h"

#include <QByteArray>
#include <QList>
#include <QMap>

namespace ZarnUiDevice {

// The Tangent panel's set-up: per page, the action id each control triggers, and one sensitivity per action
// name. Group "external_ui", then "tangent_wave".
class TangentSettings : public ZarnTovaPreference
{
public:
    using PageMap = QMap<QByteArray, int>;

    TangentSettings();

    // Replaces the pages with the stored ones ("page_count" pages, 4 when absent), each control's factory
    // assignment filling a gap, and sets the 64 known sensitivities. Needs the action registry.
    void loadSettings(QSettings const& settings) override;
    // Writes the page count, every page and every sensitivity; removes nothing.
    void saveSettings(QSettings& settings) override;

    // The default without touching the store for an empty key.
    static int loadValueAsInt(QSettings& settings, QString const& key, int defaultValue);
    // The factory action id of a control on a page; 0 for none.
    static int defaultForControl(int page, QByteArray const& control);
    // Every control of the panel with its factory assignment on that page.
    static PageMap factoryPage(int page);

    unsigned long numberOfConfiguredPages() const { return (unsigned long)m_pages.size(); }
    QList<PageMap> getConfiguration() const { return m_pages; }
    PageMap configurationForPage(unsigned long page) const;
    // An index past the last page appends the map as a new page.
    void setConfigurationForPage(unsigned long page, PageMap const& map);
    void setConfiguration(QList<PageMap> const& pages) { m_pages = pages; }
    void setSensitivityMap(QMap<QByteArray, int> const& map) { m_sensitivities = map; }
    QMap<QByteArray, int> sensitivityMap() const { return m_sensitivities; }

private:
    QList<PageMap> m_pages;
    QMap<QByteArray, int> m_sensitivities;
};

} // namespace ZarnUiDevice
