#pragma once

#include <boost/shared_ptr.hpp>

#include <QMultiHash>
#include <QString>
#include <QStringList>

namespace TOVA {
class Clip;
} // namespace TOVA

// Names the files and folders of one frame exporter from the format's patterns. Remembers the tokens of
// every pattern it was asked about. Not for concurrent use: the questions fill the cache.
class ExportFilenameProvider
{
public:
    ExportFilenameProvider();
    virtual ~ExportFilenameProvider();

    // Whether the pattern holds any token between bars.
    bool tokenInFilename(QString const& pattern);
    // Whether the pattern holds a token whose value changes from frame to frame.
    bool hasUniqueToken(QString const& pattern);
    // The pattern filled for one clip frame and cleaned; empty when the clip is missing or the name
    // would step out of its folder with a ".." component.
    QString expandFilename(QString const& pattern, boost::shared_ptr<TOVA::Clip> clip,
                           unsigned long frameNumber);
    // The name with every ":" turned into ";", a leading drive prefix excepted.
    QString stripIllegalChars(QString name) const;

private:
    void initIllegalCharacters();
    void initUniqueTokens();

    QStringList m_tokens;
    QMultiHash<QString, QString> m_patternTokens;
    QStringList m_illegalCharacters;
    QStringList m_uniqueTokens;
};
