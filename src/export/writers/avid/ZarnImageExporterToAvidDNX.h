// Writes a timeline export as DNxHD or DNxHR media: frames the graph's DNx node encoded become the picture
// track, the selected audio tracks 24-bit sound tracks; every frame is written, however long it takes.
#pragma once

#include "export/writers/avid/AvidMediaExporter.h"
#include "time/FrameSampleRule.h"

namespace aviddnx {

class ZarnImageExporterToAvidDNX : public AvidMediaExporter
{
public:
    struct CodecLayout
    {
        unsigned long identifier = 0; // handed to the library
        char const* colorModel = "";
        int componentDepth = 0;
        int subsampling = 0;
    };

    ZarnImageExporterToAvidDNX();
    ~ZarnImageExporterToAvidDNX() override;

    static bool EnableAvid();
    static bool isAvidEnabled();
    // The format's VC-3 compression ID; 0 when the data does not parse or holds no number.
    static unsigned long getCodecType(QString const& exporterData);
    // The media's frame rate the format asks for; 0 when the data does not parse or holds no number.
    static double getFrameRate(QString const& exporterData);
    // False for a codec outside 1270 to 1274.
    static bool codecLayout(unsigned long codec, unsigned width, unsigned height, CodecLayout& layout);
    // The text of one sound track in the media asset description.
    static QString soundTrackDescription();
    // The description from the template, empty when the template does not read.
    static QByteArray generateMAD(QString const& templatePath, CodecLayout const& layout, QString const& timecode,
                                  EditRate const& rate, unsigned long width, unsigned long height,
                                  QString const& reel, int soundTracks, unsigned sampleRate, int sampleSize);
    static QString templatePath();

    bool canExportWithPixelType(unsigned pixelType) const override { return pixelType == 14; }

protected:
    char const* className() const override { return "ZarnImageExporterToAvidDNX"; }
    bool isEnabled() const override;
    bool readExporterData() override;
    bool describeJob(unsigned width, unsigned height, QString const& timecode, EditRate const& rate,
                     QString const& reel, QByteArray& description) override;
    void exportAudio() override;

private:
    bool exportAudioTimeline();

    unsigned long mCodec = 0;
    // The media's edit rate once the job is described: the sound follows it, so that it is as long as the
    // picture the media hold.
    TIMELINE::FrameRate mMediaRate{0, 0};
};

} // namespace aviddnx
