#pragma once

#include "frames/Export3dMode.h"
#include "look/OutputTransformSettings.h"

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <cstdint>

// One output of an export preset: the kind of output, its size and fit, codec, burn-in, watermark, crop,
// audio selection, the exporter's own settings document and the output colour transform. A plain value;
// fields are named after the elements of the preset file.
class ExportFormat
{
public:
    enum FormatType : std::int32_t
    {
        None = -1,
        DPX = 0,
        TIFF = 1,
        OpenEXR = 2,
        JPEG = 3,
        SGI = 4,
        PSD = 5,
        QuicktimeWrapper = 10,
        Quicktime = 11,
        AVID = 12,
        ExternalDPX = 13,
        ExternalThrummDPX = 14,
        ExternalTIFF = 15,
        ExternalQuicktime = 16,
        ExternalAVID = 17,
        ExternalOpenEXR = 18,
        ExternalJPEG = 19,
        ExternalSGI = 20,
        ExternalQuicktimeExperimental = 21,
        IntelMedia = 22,
        NvidiaH264 = 23,
        Plugin = 100,
        ExternalPlugin = 101,
        K7QTrim = 102,
        K7QCopy = 103,
        Glimmet = 104,
        AKBSnapshot = 105,
        OS2Encode = 107,
        BWF = 200,
        AppleProRes = 201,
        AVI = 202,
        ExternalAVI = 203,
        AvidDNX = 204,
        ExternalQuicktimeEncodeTest = 300
    };

    ExportFormat();
    // Copies own their settings block: the bytes are shared copy-on-write, never changed in place.
    ExportFormat(ExportFormat const& other) = default;
    ExportFormat& operator=(ExportFormat const& other) = default;

    // Fills the kind-to-name table once; a filled table is left as it is.
    void setupFormatNameMap();
    void setHdrPeakNits(int nits) { outputTransform.setHdrPeakNits(nits); }

    QMap<std::int32_t, QString> formatNameMap;
    FormatType formatType = None;
    unsigned int pixelType = 0;
    QString label;
    int fitStyle = 0;
    int width = 0;
    int height = 0;
    bool useClipResolution = false;
    bool useHalfClipResolution = false;
    bool useQuarterClipResolution = false;
    bool useCropResolution = false;
    bool rotateClip = false;
    // A four-character code, its first letter in the most significant byte ("apcn").
    std::uint32_t proResCodecType = 1634755438u;
    Export3dMode export3dMode = Export3dDisabled;

    bool burnInEnabled = false;
    int displayOnFrames = 0;
    int displayOnFramesCount = 0;
    int burnInFont = 6;
    QColor boxColor;
    QColor textColor;
    float burnInHeight = 5.0f;
    float burnInLocation = 2.5f;
    // Corner item codes of older presets; the patterns below replace them.
    int upperLeft = 0;
    int lowerLeft = 0;
    int upperRight = 0;
    int lowerRight = 0;
    QString upperLeftPattern;
    QString lowerLeftPattern;
    QString upperRightPattern;
    QString lowerRightPattern;

    bool watermarkEnabled = false;
    int watermarkFont = 0;
    QColor watermarkTextColor;
    float watermarkHeight = 5.0f;
    float watermarkLocation = 2.5f;
    int watermarkLocationX = 0;
    QString watermarkText;

    QString pluginFilename;
    // The exporter's settings as an exporter data document's text.
    QString exporterData;
    std::uint32_t qtCodec = 0;
    // The settings block of older presets: its byte count as the file gives it, and the bytes read.
    std::uint64_t qtDataSize = 0;
    QByteArray qtData;

    bool cropEnabled = false;
    std::uint64_t cropOriginX = 0;
    std::uint64_t cropOriginY = 0;
    std::uint64_t cropX = 0;
    std::uint64_t cropY = 0;
    std::uint64_t cropSourceResX = 0;
    std::uint64_t cropSourceResY = 0;
    float cropSourceAspect = 0.0f;

    bool audioOnly = false;
    bool useExtAudio = true;
    std::uint64_t cameraAudioMask = 0xFFFFFFFFu;
    std::uint64_t extAudioMask = 0xFFFFFFFFu;
    std::uint64_t trackAudioMask = 0xFFFFFFFFu;
    QString avidAleFilename;
    bool avidAleOnly = false;

    bool akbEnabled = false;
    float akbUsmAmount = 200.0f;
    float akbUsmRadius = 0.6f;
    float akbUsmThreshold = 1.0f;
    bool akbUsmDisabled = false;

    QString imagePipeline;
    OutputTransformSettings outputTransform;
};

using ExportFormatPtr = boost::shared_ptr<ExportFormat>;
