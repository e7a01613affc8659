/*
 * Compares what a preset's first format asks for with what the render delivers and returns a
 * sentence for each difference. The kind of format decides where the wanted frame rate is read
 * from; a kind other than the two handled here yields no sentence. Requests for lists are gathered
 * first, and the sentence about the rate is then put in front of them.
 */
#include "export/catcher/kinds/UnhonouredChoices.h"

#include "export/formats/ExportFormat.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportPreset.h"
#include "export/writers/avid/ZarnImageExporterToAvidDNX.h"

#include <cmath>

namespace {

// A property that is absent and one whose text is not an integer both give `missing`.
int integerOf(ExportFormatExporterData const& data, QString const& key, int missing)
{
    QVariant const property = data.getProperty(key);
    bool ok = false;
    int const value = property.isNull() ? missing : property.toString().trimmed().toInt(&ok);
    return property.isNull() || ok ? value : missing;
}

// Six significant digits without trailing zeros: 25.0 reads 25 and 23.976 stays 23.976.
QString number(double fps)
{
    return QString::number(fps, 'g', 6);
}

} // namespace

QStringList UnhonouredChoices::of(ExportPreset const& preset, double fps, QString const& of, bool listsByProject)
{
    QStringList said;
    if (preset.formats.isEmpty() || !preset.formats.front())
        return said;
    ExportFormat const& format = *preset.formats.front();
    int const kind = int(format.formatType);
    // Stays 0 when no rate is asked for, which skips the comparison at the end. There 23.98
    // against 23.976 differs by 0.004 and passes, while 24 is reported.
    double asked = 0;
    QString written;
    if (kind == ExportFormat::AvidDNX) {
        asked = aviddnx::ZarnImageExporterToAvidDNX::getFrameRate(format.exporterData);
        written = QStringLiteral("the media take");
    } else if (kind == ExportFormat::AppleProRes) {
        ExportFormatExporterData data(QStringLiteral("QuickTime"));
        if (data.setContent(format.exporterData)) {
            // A rate chosen in the dialog, in hundredths; "Clip Frame Rate" asks for none.
            if (integerOf(data, QStringLiteral("FrameRate"), 1) == 2)
                asked = integerOf(data, QStringLiteral("ProResFrameRate"), 0) / 100.0;
            QStringList lists;
            if (integerOf(data, QStringLiteral("FCPXML"), 0) != 0)
                lists << QStringLiteral("FCP XML");
            if (integerOf(data, QStringLiteral("FCPX_XML"), 0) != 0)
                lists << QStringLiteral("FCP-X XML");
            if (!lists.isEmpty() && !listsByProject)
                said << QStringLiteral("the preset \"%1\" asks for %2, which an export of a clip or a sequence "
                                       "does not write: a project export writes it")
                            .arg(preset.name, lists.join(QStringLiteral(" and ")));
        }
        written = QStringLiteral("the movie takes");
    }
    // Within the rounding of a rate written in hundredths.
    if (asked > 0 && fps > 0 && std::fabs(asked - fps) >= 0.005)
        said.prepend(QStringLiteral("the preset \"%1\" asks for %2 frames per second, which is not honoured: "
                                    "%3 %4 %5")
                         .arg(preset.name, number(asked), written, of, number(fps)));
    return said;
}
