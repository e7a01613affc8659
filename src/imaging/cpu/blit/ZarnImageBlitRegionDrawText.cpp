#include "imaging/cpu/blit/ZarnImageBlitRegionDrawText.h"

#include "core/Logger.h"
#include "imaging/cpu/blit/FontEngine.h"

#include <QFileInfo>

QString ZarnImageBlitRegionDrawText::fontNameForNumber(int font)
{
    switch (font) {
    case LetterGothic:
        return QStringLiteral("LetterGothicStd.otf");
    case Monaco:
        return QStringLiteral("Monaco.ttf");
    case Courier:
        return QStringLiteral("cour.ttf");
    case LucidaType:
        return QStringLiteral("microsoft/Lucida Console.ttf");
    case AndaleMono:
        return QStringLiteral("microsoft/Andale Mono");
    case OratorStd:
        return QStringLiteral("OratorStd.ttf");
    case DejaVuSansMono:
        return QStringLiteral("DejaVuSans.ttf");
    default:
        return QString();
    }
}

QString ZarnImageBlitRegionDrawText::getFontPath(QString const& fileName)
{
    QString folder = QString::fromStdString(Blit::FontEngine::fontFolder());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + fileName;
}

bool ZarnImageBlitRegionDrawText::isFontAvailable(int font)
{
    if (font == AndaleMono || font == OCRA || font == DejaVuSansMono)
        return true;
    return isFontAvailable(fontNameForNumber(font));
}

bool ZarnImageBlitRegionDrawText::isFontAvailable(QString const& fileName)
{
    if (fileName.isEmpty())
        return false;
    bool const found = QFileInfo(getFontPath(fileName)).isFile();
    Logger::Instance().log(11, found ? "Font %s is available" : "Font %s is not available",
                           fileName.toLocal8Bit().constData());
    return found;
}
