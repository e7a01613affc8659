#include "clip/kinds/AudioClip.h"

#include <QFileInfo>

namespace TOVA {

AudioClip::AudioClip(QString const& path, unsigned long rateNumerator, unsigned long rateDenominator,
                     QList<boost::shared_ptr<K7QMarker>>* markers)
    : ClipBase(path)
{
    m_rate.numerator = rateNumerator;
    m_rate.denominator = rateDenominator;
    m_rate.fps = rateDenominator ? double(rateNumerator) / double(rateDenominator) : 0.0;
    if (markers) {
        for (auto const& marker : *markers)
            addMarker(marker);
    }
    m_loaded = QFileInfo(path).isFile();
    if (!m_loaded)
        m_errorText = QStringLiteral("The audio file could not be opened.");
}

bool AudioClip::isAudioPath(QString const& path)
{
    return path.endsWith(QLatin1String("WAV"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String("mp3"), Qt::CaseInsensitive);
}

} // namespace TOVA
