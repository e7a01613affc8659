#include "lut/CDLSaver.h"

#include "core/AtomicSaveFile.h"
#include "core/Logger.h"

#include <QFileInfo>

#include <cmath>

namespace {

// The namespace the format's readers look for.
const char* const AscCdlNamespace = "urn:ASC:CDL:v1.01";

QString number(float value)
{
    return QString::number(static_cast<double>(value), 'f', 5);
}

// The first value that is not finite, named as "slope red" or "saturation"; empty when all are finite.
QString nonFiniteField(const ZarnImageProcessing::CDLColorCorrection& cdl)
{
    const struct
    {
        const char* name;
        const float* values;
    } triples[] = {{"slope", cdl.slope}, {"offset", cdl.offset}, {"power", cdl.power}};
    const char* const channels[] = {"red", "green", "blue"};
    for (const auto& triple : triples)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(triple.values[c]))
                return QStringLiteral("%1 %2").arg(QLatin1String(triple.name), QLatin1String(channels[c]));
    return std::isfinite(cdl.saturation) ? QString() : QStringLiteral("saturation");
}

} // namespace

CDLSaver::Element::Element(CDLSaver& writer, const QString& name) : writer(writer)
{
    writer.writeStartElement(name);
}

CDLSaver::Element::~Element()
{
    writer.writeEndElement();
}

void CDLSaver::Element::write(const QString& text)
{
    writer.writeCharacters(text);
}

bool CDLSaver::saveCDL(ZarnImageProcessing::CDLColorCorrection cdl, const QString& path)
{
    // "nan" or "inf" in the file would read back as a neutral grade elsewhere: nothing is written.
    const QString field = nonFiniteField(cdl);
    if (!field.isEmpty()) {
        Logger::Instance().log(1, "Error saving CDL file '%s': the %s value is not a finite number",
                               qUtf8Printable(path), qUtf8Printable(field));
        return false;
    }
    correction = std::move(cdl);
    // Readers find a correction by its id: one without is named after the file it is written to.
    if (correction.id.empty()) {
        const QString base = QFileInfo(path).completeBaseName();
        correction.id = base.isEmpty() ? std::string("cdl") : base.toStdString();
    }
    AtomicSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Logger::Instance().log(1, "Error saving CDL file '%s': %s", qUtf8Printable(path),
                               qUtf8Printable(file.errorString()));
        return false;
    }
    setDevice(&file);
    setAutoFormatting(true);
    setAutoFormattingIndent(4);
    writeStartDocument();
    writeCdl();
    writeEndDocument();
    setDevice(nullptr);
    if (hasError() || !file.commit()) {
        Logger::Instance().log(1, "Error saving CDL file '%s': %s", qUtf8Printable(path),
                               qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}

void CDLSaver::writeCdl()
{
    Element list(*this, "ColorDecisionList");
    writeDefaultNamespace(QString::fromLatin1(AscCdlNamespace));
    writeColorDecision();
}

void CDLSaver::writeColorDecision()
{
    Element decision(*this, "ColorDecision");
    writeColorCorrection();
}

void CDLSaver::writeColorCorrection()
{
    Element element(*this, "ColorCorrection");
    writeAttribute(QStringLiteral("id"), QString::fromStdString(correction.id));
    writeSopNode();
    writeSatNode();
}

void CDLSaver::writeSopNode()
{
    Element sop(*this, "SOPNode");
    writeDescription();
    writeNode("Slope", correction.slope);
    writeNode("Offset", correction.offset);
    writeNode("Power", correction.power);
}

void CDLSaver::writeSatNode()
{
    Element sat(*this, "SATNode");
    writeSaturation();
}

void CDLSaver::writeDescription()
{
    Element description(*this, "Description");
    // Written even when empty, so that the element has a start and an end tag.
    description.write(QString::fromStdString(correction.description));
}

void CDLSaver::writeNode(const QString& name, const float values[3])
{
    Element node(*this, name);
    node.write(QString("%1 %2 %3").arg(number(values[0]), number(values[1]), number(values[2])));
}

void CDLSaver::writeSaturation()
{
    Element saturation(*this, "Saturation");
    saturation.write(number(correction.saturation));
}
