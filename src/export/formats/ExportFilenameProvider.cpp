/*
 * Tells whether a file name pattern holds tokens and whether one of them changes per frame, and
 * fills patterns in for a clip frame. The constructor loads the token list that the first question
 * searches; the findings go into a hash that the second question reads, asking the first when the
 * pattern is new. Expansion uses neither: it takes the name from MetadataStringBuilder piece by
 * piece and passes it through the illegal character clean-up.
 */
#include "export/formats/ExportFilenameProvider.h"

#include "export/formats/tokens/MetadataStringBuilder.h"
#include "frames/FrameRequest.h"

#include <QRegularExpression>

ExportFilenameProvider::ExportFilenameProvider() : m_patternTokens()
{
    m_patternTokens.reserve(16);
    MetadataStringBuilder::getAllTokenStrings(&m_tokens, true);
    initIllegalCharacters();
    initUniqueTokens();
}

ExportFilenameProvider::~ExportFilenameProvider() = default;

void ExportFilenameProvider::initIllegalCharacters()
{
    m_illegalCharacters = QStringList{QStringLiteral(":")};
}

void ExportFilenameProvider::initUniqueTokens()
{
    m_uniqueTokens = QStringList{QStringLiteral("|preferred timecode|"),
                                 QStringLiteral("|edge timecode|"),
                                 QStringLiteral("|TOD timecode|"),
                                 QStringLiteral("|frame #|"),
                                 QStringLiteral("|right preferred timecode|"),
                                 QStringLiteral("|left preferred timecode|"),
                                 QStringLiteral("|right edge timecode|"),
                                 QStringLiteral("|left edge timecode|"),
                                 QStringLiteral("|right TOD timecode|"),
                                 QStringLiteral("|left TOD timecode|"),
                                 QStringLiteral("|right frame #|"),
                                 QStringLiteral("|left frame #|")};
}

bool ExportFilenameProvider::tokenInFilename(QString const& pattern)
{
    // A cached pattern owns one blank entry plus one per token found, so a count of 1 means no
    // token and 2 or more means at least one.
    if (m_patternTokens.contains(pattern))
        return m_patternTokens.count(pattern) > 1;
    // The blank entry goes in first so that a pattern without tokens is remembered too and not
    // searched again.
    m_patternTokens.insert(pattern, QString());
    bool found = false;
    for (QString const& token : m_tokens) {
        if (pattern.contains(token)) {
            m_patternTokens.insert(pattern, token);
            found = true;
        }
    }
    return found;
}

bool ExportFilenameProvider::hasUniqueToken(QString const& pattern)
{
    if (!m_patternTokens.contains(pattern) && !tokenInFilename(pattern))
        return false;
    // Entries with the same key lie together in a QMultiHash, so the walk ends at the first other
    // key. The blank entry matches nothing in the unique list.
    for (auto it = m_patternTokens.constFind(pattern); it != m_patternTokens.cend() && it.key() == pattern;
         ++it)
        if (m_uniqueTokens.contains(it.value()))
            return true;
    return false;
}

QString ExportFilenameProvider::expandFilename(QString const& pattern, boost::shared_ptr<TOVA::Clip> clip,
                                               unsigned long frameNumber)
{
    if (!clip)
        return {};
    // Segment by segment, so that a value (a user's scene text, a clip's full path) cannot add folders;
    // the pattern's own slashes still do.
    TIMELINE::frame_t const noTimeline;
    QString name;
    unsigned long position = 0;
    bool more = true;
    while (more) {
        // Taken before the call, which gets the position by pointer and may move it.
        bool const isToken =
            qsizetype(position) < pattern.size() && pattern.at(qsizetype(position)) == QLatin1Char('|');
        QString segment;
        more = MetadataStringBuilder::getNextSegment(noTimeline, clip, frameNumber, 0, 0, pattern, &position,
                                                     segment);
        if (isToken) {
            segment.replace(QLatin1Char('/'), QLatin1Char('_'));
            segment.replace(QChar(0), QLatin1Char('_'));
        }
        name += segment;
    }
    // Checked on the joined name, since two segments can each give one dot. Only a whole component
    // counts: "a/../b" is refused, "a..b" is kept.
    if (name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return {};
    return stripIllegalChars(name);
}

QString ExportFilenameProvider::stripIllegalChars(QString name) const
{
    static QRegularExpression const drive(QStringLiteral("[A-Za-z]:/"));
    QString prefix;
    QRegularExpressionMatch const match = drive.match(name);
    // The expression is not anchored, so the start is tested: "C:/a:b" becomes "C:/a;b", while in
    // "x/C:/a" the match starts at 2 and the result is "x/C;/a".
    if (match.hasMatch() && match.capturedStart() == 0) {
        prefix = match.captured();
        name.remove(0, prefix.size());
    }
    for (QString const& illegal : m_illegalCharacters)
        name.replace(illegal, QStringLiteral(";"));
    return prefix + name;
}
