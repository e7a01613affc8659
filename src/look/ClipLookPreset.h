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

    // Loads the document into the look (not null); the path is the look's sidecar, or empty. All or
    // nothing: a document that is not whole, or that fails to parse, leaves the look as it was (false).
    bool applyTo(boost::shared_ptr<ClipLookSettings> const& look, QString const& sidecarPath);

    // Why the document cannot be a look preset (empty, not well-formed to its end, another root element),
    // as the registered sidecar reader judges it; empty when it is whole.
    static QString documentError(QByteArray const& xml);
    QString documentError() const { return documentError(m_xml); }

private:
    QByteArray m_xml;
    QString m_name;
    int m_colorVersion = 2;
};

using ClipLookPresetPtr = boost::shared_ptr<ClipLookPreset>;
