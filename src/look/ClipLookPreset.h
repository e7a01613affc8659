#pragma once

#include <QByteArray>
#include <QString>

#include <boost/shared_ptr.hpp>

class ClipLookSettings;

// A whole look as data: a look-preset sidecar document with a name and the look's colour version (2 legacy,
// 3 QLM2). Presets travel between the look library, drags, look memories and undo commands, and are
// applied back onto any look.
class ClipLookPreset
{
public:
    ClipLookPreset() = default;
    explicit ClipLookPreset(boost::shared_ptr<ClipLookSettings> const& look);

    void setXml(QByteArray const& xml) { m_xml = xml; }
    QByteArray getXml() const { return m_xml; }
    void setName(QString const& name) { m_name = name; }
    QString getName() const { return m_name; }
    void setColorVersion(int version) { m_colorVersion = version; }
    int getColorVersion() const { return m_colorVersion; }

    // Loads the document into the look (not null); the path is the look's sidecar, or empty.
    void applyTo(boost::shared_ptr<ClipLookSettings> const& look, QString const& sidecarPath);

private:
    QByteArray m_xml;
    QString m_name;
    int m_colorVersion = 2;
};

using ClipLookPresetPtr = boost::shared_ptr<ClipLookPreset>;
