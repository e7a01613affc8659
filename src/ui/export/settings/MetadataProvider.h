#pragma once

#include <boost/shared_ptr.hpp>

#include <QString>
#include <QStringList>

#include <cstdint>

namespace TOVA {
class Clip;
} // namespace TOVA

namespace TIMELINE {
struct frame_t;
} // namespace TIMELINE

// What the token editor needs of the metadata token engine, so that it can be tried with a small table.
class MetadataProvider
{
public:
    virtual ~MetadataProvider() = default;

    virtual QString getTokenString(int index, bool withDelimiters) = 0;
    virtual QStringList getAllTokenStrings(bool withDelimiters) = 0;
    virtual int getTokenNumber(QString const& name) = 0;
    virtual QString expandString(QString const& pattern, TIMELINE::frame_t& frame,
                                 boost::shared_ptr<TOVA::Clip> clip, std::uint64_t frameNumber,
                                 std::uint64_t batchStartFrame, std::uint64_t batchFrameCount) = 0;
};

using MetadataProviderPtr = boost::shared_ptr<MetadataProvider>;

// The engine's own table and expansion.
class ExportMetadataProvider : public MetadataProvider
{
public:
    QString getTokenString(int index, bool withDelimiters) override;
    QStringList getAllTokenStrings(bool withDelimiters) override;
    int getTokenNumber(QString const& name) override;
    QString expandString(QString const& pattern, TIMELINE::frame_t& frame, boost::shared_ptr<TOVA::Clip> clip,
                         std::uint64_t frameNumber, std::uint64_t batchStartFrame,
                         std::uint64_t batchFrameCount) override;
};
