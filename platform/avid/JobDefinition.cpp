/*
 * Turns a media asset description in XML into checked track settings, and queues the samples that
 * callers push until the chain takes them. JobDefinition parses the description first and then
 * makes a push input with one PushTrack per described track, in the same order. All tracks of an
 * input share one mutex and one condition variable, so a consumer can wait for whichever track
 * gets a sample first. Writers take the mutex inside writeSample and end, whereas the methods
 * ending in `Locked` rely on the caller to hold it. What cannot be accepted is thrown as an
 * `Exception`.
 */
#include "platform/avid/JobDefinition.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

namespace MediaProcessor {

namespace {

[[noreturn]] void refuse(QString const& why)
{
    throw Exception(why.toStdWString());
}

int number(QString const& text, char const* what)
{
    bool ok = false;
    // Zero, negative values and values beyond an int are refused along with plain text, so each
    // field read through here is at least 1 and a 0 left in it means the element was absent.
    int const value = text.trimmed().toInt(&ok);
    if (!ok || value <= 0)
        refuse(QStringLiteral("Media asset description: %1 is not a number: %2").arg(what, text));
    return value;
}

// The VC-3 ID of "VC-3 1253".
std::uint32_t compressionOf(QString const& encoding)
{
    QString const text = encoding.trimmed();
    if (!text.startsWith(QLatin1String("VC-3 ")))
        refuse(QStringLiteral("Media asset description: unsupported picture encoding %1").arg(text));
    // Five characters are the prefix with its space, so "VC-3 1253" leaves "1253". Whether the
    // codec knows the ID is not checked here; DNX_CreateEncoder refuses an unknown one.
    return std::uint32_t(number(text.mid(5), "the VC-3 ID"));
}

} // namespace

// Reads the elements in one pass, with `track` and `rate` remembering which container the reader
// is in, and checks only afterwards that the required values came, so the order of elements within
// a track does not matter.
MediaAssetDescription parseMediaAssetDescription(char const* bytes, std::size_t length)
{
    MediaAssetDescription description;
    QXmlStreamReader xml(QByteArray(bytes, int(length)));
    TrackDescription* track = nullptr;
    QString rate; // the element whose numerator and denominator come next
    while (!xml.atEnd()) {
        xml.readNext();
        // Leaf elements are read to their end further down, so the end tags that matter here
        // belong to containers. Leaving one clears its state, and a later stray element is not
        // credited to it.
        if (xml.isEndElement()) {
            auto const name = xml.name();
            if (name == QLatin1String("PictureTrack") || name == QLatin1String("SoundTrack"))
                track = nullptr;
            if (name == QLatin1String("EditRate") || name == QLatin1String("SampleRate") ||
                name == QLatin1String("AudioSamplingRate"))
                rate.clear();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        QString const name = xml.name().toString();
        if (name == QLatin1String("PictureTrack") || name == QLatin1String("SoundTrack")) {
            description.tracks.emplace_back();
            // Growing the vector may move its elements, so the pointer is taken again after each
            // addition and not kept across one.
            track = &description.tracks.back();
            track->kind =
                name == QLatin1String("SoundTrack") ? TrackDescription::Sound : TrackDescription::Picture;
            continue;
        }
        // AudioSamplingRate is listed so that its numerator is not mistaken for that of another
        // rate; neither branch below uses its numbers.
        if (name == QLatin1String("EditRate") || name == QLatin1String("SampleRate") ||
            name == QLatin1String("AudioSamplingRate")) {
            rate = name;
            continue;
        }
        if (name == QLatin1String("MediaAssetDescription"))
            continue;
        // Reads up to the matching end tag and folds in the text of child elements. A container
        // whose children matter must therefore be passed over with `continue` before this line, or
        // its children are swallowed as text.
        QString const text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        if (name == QLatin1String("Numerator") || name == QLatin1String("Denominator")) {
            bool const numerator = name == QLatin1String("Numerator");
            // The edit rate comes from a picture track only: 30000 over 1001 fills both fields. Of
            // a SampleRate just the numerator is kept, so 48000 over 1 gives 48000.
            if (rate == QLatin1String("EditRate") && track && track->kind == TrackDescription::Picture)
                (numerator ? description.editRateNumerator : description.editRateDenominator) =
                    number(text, "the edit rate");
            else if (rate == QLatin1String("SampleRate") && track && numerator)
                track->sampleRate = std::uint32_t(number(text, "the sample rate"));
        } else if (name == QLatin1String("PictureEssenceEncoding") && track) {
            track->uncompressed = text.trimmed() == QLatin1String("DNxUncompressed Standard Format");
            // No uncompressed MXF writer here: such pictures are coded as DNxHR 444.
            track->compressionID = track->uncompressed ? 1270 : compressionOf(text);
            // Combined with the old value because ColorModel may come before or after the
            // encoding; once set, the flag is not cleared by the other element.
            track->rgb = track->rgb || track->uncompressed;
        } else if (name == QLatin1String("ColorModel") && track) {
            track->rgb = track->rgb || text.trimmed() == QLatin1String("RGB");
        } else if (name == QLatin1String("ComponentOrder") && track) {
            // This and the component type are only checked, not stored: one value of each is
            // accepted.
            if (text.trimmed() != QLatin1String("ARGB 4444"))
                refuse(QStringLiteral("Media asset description: unsupported component order %1").arg(text));
        } else if (name == QLatin1String("ComponentType") && track) {
            if (text.trimmed() != QLatin1String("unsigned short 10:6"))
                refuse(QStringLiteral("Media asset description: unsupported component type %1").arg(text));
        } else if ((name == QLatin1String("ColorPrimaries") ||
                    name == QLatin1String("TransferCharacteristic") ||
                    name == QLatin1String("CodingEquations")) &&
                   track) {
            // One reference serves the three elements. A tag that is absent keeps its default of
            // 2.
            int& tag = name == QLatin1String("ColorPrimaries")           ? track->colorPrimaries
                       : name == QLatin1String("TransferCharacteristic") ? track->transfer
                                                                         : track->matrix;
            tag = number(text, "a colour tag");
        } else if ((name == QLatin1String("BlackRefLevel") || name == QLatin1String("WhiteRefLevel")) &&
                   track) {
            // 10-bit levels: 64 to 940 for squeezed RGB, 0 to 1023 for full range.
            bool const black = name == QLatin1String("BlackRefLevel");
            QString const level = text.trimmed();
            if (level != QLatin1String(black ? "0" : "1023") && level != QLatin1String(black ? "64" : "940"))
                refuse(QStringLiteral("Media asset description: unsupported %1 %2")
                           .arg(black ? QStringLiteral("black reference level")
                                      : QStringLiteral("white reference level"),
                                text));
            // The white level is checked but not stored; the black level alone decides the range.
            if (black)
                track->videoRange = level == QLatin1String("64");
        } else if (name == QLatin1String("StoredWidth") && track) {
            track->width = number(text, "the width");
        } else if (name == QLatin1String("StoredHeight") && track) {
            track->height = number(text, "the height");
        } else if (name == QLatin1String("QuantizationBits") && track) {
            track->quantizationBits = number(text, "the quantization");
        } else if (name == QLatin1String("StartTimecode")) {
            description.timecode = text.trimmed().toStdString();
        } else if (name == QLatin1String("TapeName")) {
            description.tapeName = text.trimmed().toStdString();
        }
    }
    // Malformed XML also makes atEnd() true, so the loop ends the same way as for a complete
    // document and the two are told apart here.
    if (xml.hasError())
        refuse(QStringLiteral("Media asset description does not read: %1").arg(xml.errorString()));
    // Everything below takes the picture from the front of the list, so a description that starts
    // with a sound track is refused even if a picture follows.
    if (description.tracks.empty() || description.tracks.front().kind != TrackDescription::Picture)
        refuse(QStringLiteral("Media asset description holds no picture track"));
    TrackDescription const& picture = description.tracks.front();
    if (picture.compressionID == 0 || picture.width <= 0 || picture.height <= 0 ||
        description.editRateNumerator <= 0 || description.editRateDenominator <= 0)
        refuse(QStringLiteral("Media asset description lacks the picture's encoding, size or edit rate"));
    // A sample rate of 0 means that the element was missing.
    for (TrackDescription const& sound : description.tracks)
        if (sound.kind == TrackDescription::Sound && (sound.sampleRate == 0 || sound.quantizationBits != 24))
            refuse(
                QStringLiteral("Media asset description: sound tracks take 24-bit samples at a sample rate"));
    return description;
}

PushTrack::PushTrack(std::shared_ptr<std::mutex> mutex, std::shared_ptr<std::condition_variable> arrived)
    : m_mutex(std::move(mutex)), m_arrived(std::move(arrived))
{
}

// Samples are queued without a limit, so a writer is not held back when the chain is slower. A
// refused sample leaves the queue as it was.
void PushTrack::writeSample(DataIO::MPElementUnit const& unit)
{
    {
        std::lock_guard<std::mutex> lock(*m_mutex);
        if (m_ended || m_stopped)
            throw Exception(L"Sample written to a track that has ended");
        if (!unit.buffer())
            throw Exception(L"Sample without a buffer");
        m_units.push_back(unit);
    }
    // Signalled after the lock is released, so a woken thread does not run straight into a held
    // mutex. The condition is shared by the tracks, hence all waiters are woken to look for
    // themselves.
    m_arrived->notify_all();
}

// Samples already queued stay and can still be taken; drainedLocked() turns true only once they
// are gone. A second call changes nothing.
void PushTrack::end()
{
    {
        std::lock_guard<std::mutex> lock(*m_mutex);
        // Set under the mutex, so a waiter cannot test the flag, miss the change and then sleep
        // through the signal.
        m_ended = true;
    }
    m_arrived->notify_all();
}

// Neither locks nor waits. False means that nothing is queued at the moment and leaves `unit` as
// it was; whether more can come is for drainedLocked() to tell.
bool PushTrack::takeLocked(DataIO::MPElementUnit& unit)
{
    if (m_units.empty())
        return false;
    unit = m_units.front();
    m_units.pop_front();
    return true;
}

SampleBasedPushInput::SampleBasedPushInput(std::size_t tracks)
    : m_mutex(std::make_shared<std::mutex>()), m_arrived(std::make_shared<std::condition_variable>())
{
    // Each track is allocated by itself, so a reference from track() stays good for as long as the
    // input lives.
    for (std::size_t t = 0; t < tracks; ++t)
        m_tracks.push_back(std::make_unique<PushTrack>(m_mutex, m_arrived));
}

PushTrack& SampleBasedPushInput::track(std::size_t index)
{
    if (index >= m_tracks.size())
        throw Exception(L"No such track");
    return *m_tracks[index];
}

std::shared_ptr<SampleBasedPushInput> JobDefinition::setupSampleBasedPushInput(char const* bytes,
                                                                               std::size_t length)
{
    // Parsing comes first: if it throws, the job keeps its earlier description and input. A later
    // successful call replaces both, and samples pushed to the earlier input no longer belong to
    // this job.
    m_description = parseMediaAssetDescription(bytes, length);
    m_input = std::make_shared<SampleBasedPushInput>(m_description.tracks.size());
    return m_input;
}

std::shared_ptr<FileBasedAsset> JobDefinition::setupFileBasedTarget(UserProductInfo const& product)
{
    // Of the product information only this name is kept. Each call makes a new target, and
    // target() then returns the latest one.
    m_productName = product.product;
    m_target = std::make_shared<FileBasedAsset>();
    return m_target;
}

} // namespace MediaProcessor
