/*
 * Forwards each stage of an export to a vector of shared processors, in vector order.
 * preProcessing comes first: it gathers the sizes that the width and height getters return, which
 * read zero until then. process and postProcessing run each member through failWithoutMemory,
 * which records a failed allocation on that member, and the error getters later find it by
 * scanning the members. The loops iterate over the vector directly, so members are to be added or
 * removed between passes, not during one.
 */
#include "export/jobs/ZarnImageProcessorList.h"

#include "core/Logger.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// A step that finds no memory fails with that reason: the job ends with it and the program goes on.
template <typename Step> bool failWithoutMemory(ZarnImageProcessor& processor, Step const& step)
{
    try {
        // Only std::bad_alloc is turned into a failed step; any other exception passes through to
        // the caller.
        return step();
    } catch (std::bad_alloc const&) {
        processor.setLastError(ZarnImageProcessor::OutOfMemory);
        Logger::Instance().log(3, "%s: out of memory", processor.getName().constData());
        return false;
    }
}

} // namespace

ZarnImageProcessorList::ZarnImageProcessorList() = default;
ZarnImageProcessorList::~ZarnImageProcessorList() = default;

bool ZarnImageProcessorList::canExportWithPixelType(unsigned pixelType) const
{
    // An empty list accepts every pixel type, since all_of is true over no members.
    return std::all_of(mProcessors.begin(), mProcessors.end(),
                       [pixelType](ProcessorPtr const& p) { return p->canExportWithPixelType(pixelType); });
}

void ZarnImageProcessorList::setExportJob(ExportJob* job)
{
    for (auto const& processor : mProcessors)
        processor->setExportJob(job);
}

QByteArray ZarnImageProcessorList::getName() const
{
    return QByteArrayLiteral("List");
}

QByteArray ZarnImageProcessorList::getDescription() const
{
    return QByteArrayLiteral("Processes a list of image processors");
}

bool ZarnImageProcessorList::needsTempBuffer()
{
    return std::any_of(mProcessors.begin(), mProcessors.end(),
                       [](ProcessorPtr const& p) { return p->needsTempBuffer(); });
}

bool ZarnImageProcessorList::preProcessing(SettingsGroup& group)
{
    for (auto const& processor : mProcessors) {
        // A refusal ends the loop, so later members are not prepared and the maxima cover only the
        // members before it.
        if (!processor->preProcessing(group))
            return false;
        // Read after the member's own preProcessing, which may settle its size. Height and width
        // are taken separately: 1920x800 and 1280x1080 together give 1920x1080.
        mRequiredHeight = std::max(mRequiredHeight, processor->getRequiredHeight());
        mRequiredWidth = std::max(mRequiredWidth, processor->getRequiredWidth());
    }
    return true;
}

bool ZarnImageProcessorList::process(MediaFrame const& frame)
{
    // Members ahead of the one that fails have already taken the frame, and nothing is undone for
    // them.
    for (auto const& processor : mProcessors)
        if (!failWithoutMemory(*processor, [&] { return processor->process(frame); }))
            return false;
    return true;
}

bool ZarnImageProcessorList::postProcessing(SettingsGroup& group)
{
    for (auto const& processor : mProcessors)
        if (!failWithoutMemory(*processor, [&] { return processor->postProcessing(group); }))
            return false;
    return true;
}

void ZarnImageProcessorList::cancel()
{
    for (auto const& processor : mProcessors)
        processor->cancel();
}

void ZarnImageProcessorList::finishHandedFrames()
{
    for (auto const& processor : mProcessors)
        processor->finishHandedFrames();
}

ZarnImageProcessor::ProcessingError ZarnImageProcessorList::getLastError()
{
    // Position in the list decides, not time: if the third member fails before the first does, the
    // first one's error is still returned.
    for (auto const& processor : mProcessors)
        if (ProcessingError const error = processor->getLastError(); error != NoError)
            return error;
    return NoError;
}

QString ZarnImageProcessorList::getLastErrorPath() const
{
    // Scans in the same order as getLastError, so the path belongs to the member whose error is
    // reported.
    for (auto const& processor : mProcessors)
        if (processor->getLastError() != NoError)
            return processor->getLastErrorPath();
    return ZarnImageProcessor::getLastErrorPath();
}

QString ZarnImageProcessorList::getLastErrorText()
{
    for (auto const& processor : mProcessors)
        if (processor->getLastError() != NoError)
            return processor->getLastErrorText();
    return ZarnImageProcessor::getLastErrorText();
}

bool ZarnImageProcessorList::reportsFramesWritten() const
{
    for (auto const& processor : mProcessors)
        if (processor->reportsFramesWritten())
            return true;
    return false;
}

void ZarnImageProcessorList::setInAndOut(std::int32_t in, std::int32_t out)
{
    ZarnImageProcessor::setInAndOut(in, out);
    for (auto const& processor : mProcessors)
        processor->setInAndOut(in, out);
}

void ZarnImageProcessorList::setTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> timeline)
{
    for (auto const& processor : mProcessors) {
        QByteArray const name = processor->getName();
        // Only nested chains take the timeline. The name is a first filter and the cast decides,
        // so a member with a matching name but another type is passed over.
        if (name == "List" || name == "Branch") {
            if (auto* chain = dynamic_cast<ZarnImageProcessorList*>(processor.get()))
                chain->setTimeLine(timeline);
        }
    }
}

void ZarnImageProcessorList::addReadClips(QList<boost::shared_ptr<TOVA::Clip>> const& clips)
{
    ZarnImageProcessor::addReadClips(clips);
    for (auto const& processor : mProcessors)
        processor->addReadClips(clips);
}

void ZarnImageProcessorList::setClip(K7QSDK::Clip* clip)
{
    for (auto const& processor : mProcessors) {
        QByteArray const name = processor->getName();
        if (name == "List" || name == "Branch") {
            if (auto* chain = dynamic_cast<ZarnImageProcessorList*>(processor.get()))
                chain->setClip(clip);
        }
    }
}

void ZarnImageProcessorList::addImageProcessor(ProcessorPtr processor)
{
    if (processor)
        mProcessors.push_back(std::move(processor));
}

bool ZarnImageProcessorList::insertImageProcessor(ProcessorPtr processor, int index)
{
    // Duplicates are recognised by pointer, so one processor cannot be inserted twice;
    // addImageProcessor makes no such check.
    if (!processor || std::find(mProcessors.begin(), mProcessors.end(), processor) != mProcessors.end())
        return false;
    int const count = int(mProcessors.size());
    if (index > count)
        return false;
    // With three members, -1 and 3 append, 4 was refused above, and -5 is raised to 0 and goes to
    // the front.
    if (index == -1 || index == count)
        mProcessors.push_back(std::move(processor));
    else
        mProcessors.insert(mProcessors.begin() + std::max(index, 0), std::move(processor));
    return true;
}

int ZarnImageProcessorList::insertImageProcessors(std::vector<ProcessorPtr> const& processors, int index)
{
    if (index > int(mProcessors.size()) || processors.empty())
        return 0;
    int inserted = 0;
    for (auto const& processor : processors) {
        if (insertImageProcessor(processor, index))
            ++inserted;
        // Advancing keeps the batch in order: C and D inserted at 1 into A, B give A, C, D, B. An
        // index of -1 stays put, so each one is appended.
        if (index != -1)
            ++index;
    }
    return inserted;
}

bool ZarnImageProcessorList::removeImageProcessor(ProcessorPtr const& processor)
{
    // A null pointer counts as not found.
    auto const found =
        processor ? std::find(mProcessors.begin(), mProcessors.end(), processor) : mProcessors.end();
    if (found == mProcessors.end())
        return false;
    // Drops only the list's reference; the processor lives on while another shared pointer holds
    // it.
    mProcessors.erase(found);
    return true;
}

int ZarnImageProcessorList::removeImageProcessors(std::vector<ProcessorPtr> const& processors)
{
    int removed = 0;
    for (auto const& processor : processors)
        removed += removeImageProcessor(processor) ? 1 : 0;
    return removed;
}

ZarnImageProcessorList::ProcessorPtr ZarnImageProcessorList::getImageProcessor(int index) const
{
    // An index out of range, -1 included, gives an empty pointer, so callers must test the result.
    if (index < 0 || index >= int(mProcessors.size()))
        return ProcessorPtr();
    return mProcessors[std::size_t(index)];
}
