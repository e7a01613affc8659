#include "lut/CDLSaver.h"

#include "core/Logger.h"

#include <QSaveFile>

namespace {

QString number(float value)
{
    return QString::number(static_cast<double>(value), 'f', 5);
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
    correction = std::move(cdl);
    // The stream writer reports no error of a full disk, so the flush and the commit decide.
    QSaveFile file(path);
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
    if (hasError() || !file.flush() || !file.commit()) {
        Logger::Instance().log(1, "Error saving CDL file '%s': %s", qUtf8Printable(path),
                               qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}

void CDLSaver::writeCdl()
{
    Element list(*this, "ColorDecisionList");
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
