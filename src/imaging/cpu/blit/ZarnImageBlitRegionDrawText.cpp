/*
 * Maps font numbers to file names and checks whether a font can be used. A number becomes a file
 * name, the name becomes a path in the font folder, and the path is tested on disk. Built-in fonts
 * skip that route.
 */
#include "imaging/cpu/blit/ZarnImageBlitRegionDrawText.h"

#include "core/Logger.h"
#include "imaging/cpu/blit/FontEngine.h"

#include <QFileInfo>

QString ZarnImageBlitRegionDrawText::fontNameForNumber(int font)
{
    switch (font) {
    case Blit::LetterGothic:
        return QStringLiteral("LetterGothicStd.otf");
    case Blit::Monaco:
        return QStringLiteral("Monaco.ttf");
    case Blit::Courier:
        return QStringLiteral("cour.ttf");
    case Blit::LucidaType:
        return QStringLiteral("microsoft/Lucida Console.ttf");
    case Blit::AndaleMono:
        return QStringLiteral("microsoft/Andale Mono");
    case Blit::OratorStd:
        return QStringLiteral("OratorStd.ttf");
    case Blit::DejaVuSansMono:
        return QStringLiteral("DejaVuSans.ttf");
    default:
        return QString();
    }
}

QString ZarnImageBlitRegionDrawText::getFontPath(QString const& fileName)
{
    QString folder = QString::fromStdString(Blit::FontEngine::fontFolder());
    // A folder given with or without its final slash yields the same path.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + fileName;
}

bool ZarnImageBlitRegionDrawText::isFontAvailable(int font)
{
    // This test must come before the name lookup: OCRA has no file name and would otherwise count
    // as missing.
    if (font == Blit::AndaleMono || font == Blit::OCRA || font == Blit::DejaVuSansMono)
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
