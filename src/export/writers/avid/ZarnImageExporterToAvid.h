// Writes a timeline export as Avid media from 16-bit A R G B frames with 10 significant bits; the media
// library codes the picture (as DNxHR 444 here, for want of an uncompressed MXF writer). No sound. A frame
// that does not come within about a minute is replaced by a repetition of the next one.
#pragma once

#include "export/writers/avid/AvidMediaExporter.h"

class ZarnImageExporterToAvid : public AvidMediaExporter
{
public:
    ZarnImageExporterToAvid();
    ~ZarnImageExporterToAvid() override;

    static bool EnableAvid();
    static bool isAvidEnabled();
    // Whether the "AVID" exporter data names a codec the media can be made with.
    static bool validCodecData(QString const& exporterData);
    static QByteArray generateMAD(QString const& templatePath, QString const& timecode, EditRate const& rate,
                                  unsigned long width, unsigned long height, QString const& reel);
    static QString templatePath();

    bool canExportWithPixelType(unsigned pixelType) const override { return pixelType == 5; }

protected:
    char const* className() const override { return "ZarnImageExporterToAvid"; }
    bool isEnabled() const override;
    bool readExporterData() override;
    bool describeJob(unsigned width, unsigned height, QString const& timecode, EditRate const& rate,
                     QString const& reel, QByteArray& description) override;
};
