#pragma once

#include <boost/shared_ptr.hpp>

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class ClipMetadataStore;

namespace TOVA {
class Clip;
} // namespace TOVA

namespace TIMELINE {
struct frame_t;
} // namespace TIMELINE

// Fills text patterns such as "|clip name|_|frame #|" with one clip's metadata at one frame. Tokens are
// table names between two bars; the rest is copied. The QString twin serves file names and exporter
// burn-ins, the std::string twin the processing graph and the exporter plug-ins.
class MetadataStringBuilder
{
public:
    MetadataStringBuilder() = delete;

    static constexpr int tokenCount = 691;
    static constexpr int firstRightToken = 236;
    static constexpr int firstLeftToken = 463;
    static constexpr int userDefinedToken = 690;

    static char const* const* getMetadataTokens();
    static void getAllTokenStrings(QStringList* list, bool wrap);
    static void getAllTokenStrings2(std::vector<std::string>* list, bool wrap);
    static QString getTokenString(int token, bool wrap);
    static std::string getTokenString2(int token, bool wrap);
    static int getTokenNumber(QString const& name);
    static int getTokenNumber2(std::string const& name);

    // The base token an eye token belongs to; any other number is its own base.
    static int baseToken(int token);

    static QString expandString(QString const& pattern, TIMELINE::frame_t const& timelineFrame,
                                boost::shared_ptr<TOVA::Clip> clip, unsigned long frameNumber,
                                unsigned long batchStartFrame, unsigned long batchFrameCount);
    static std::string expandString2(std::string const& pattern, boost::shared_ptr<TOVA::Clip> clip,
                                     unsigned long frameNumber, unsigned long batchStartFrame,
                                     unsigned long batchFrameCount);

    static bool getNextSegment(TIMELINE::frame_t const& timelineFrame, boost::shared_ptr<TOVA::Clip> clip,
                               unsigned long frameNumber, unsigned long batchStartFrame,
                               unsigned long batchFrameCount, QString const& pattern, unsigned long* position,
                               QString& out);
    static bool getNextSegment2(boost::shared_ptr<TOVA::Clip> clip, unsigned long frameNumber,
                                unsigned long batchStartFrame, unsigned long batchFrameCount,
                                std::string const& pattern, unsigned long* position, std::string& out);

    static QString getMetadataString(TIMELINE::frame_t const& timelineFrame,
                                     boost::shared_ptr<TOVA::Clip> clip, unsigned long frameNumber,
                                     unsigned long batchStartFrame, unsigned long batchFrameCount, int token);
    static std::string getMetadataString2(boost::shared_ptr<TOVA::Clip> clip, unsigned long frameNumber,
                                          unsigned long batchStartFrame, unsigned long batchFrameCount,
                                          int token);

    static QString resolutionNice(boost::shared_ptr<TOVA::Clip> clip,
                                  boost::shared_ptr<ClipMetadataStore> store);

    static QString const delimiter;
    static std::string const delimiter2;
};
