/*
 * Parses the document once, on construction, and converts property text on request: blanks around
 * a number are dropped, while "12.5" gives the fallback. clamped() brings the fallback into the
 * range too.
 */
#include "export/writers/stills/StillWriterSettings.h"

#include <algorithm>

StillWriterSettings::StillWriterSettings(QString const& root, QString const& xml) : mData(root)
{
    mParsed = mData.setContent(xml);
}

int StillWriterSettings::integer(QString const& key, int fallback) const
{
    if (!mParsed)
        return fallback;
    bool ok = false;
    int const value = mData.getProperty(key).toString().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

int StillWriterSettings::clamped(QString const& key, int fallback, int low, int high) const
{
    return std::clamp(integer(key, fallback), low, high);
}

QString StillWriterSettings::text(QString const& key) const
{
    return mParsed ? mData.getProperty(key).toString() : QString();
}
