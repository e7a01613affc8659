/*
 * Carries scene, take and note between a clip's user metadata and the iXML record of its audio, as
 * a map from field bit to text. The fields argument is an or of those bits, so 5 asks for scene
 * and note. A missing clip, record or metadata object gives an empty map, or no write in toClip.
 */
#include "ui/bins/model/CopyAudioMetadata.h"

#include "audio/AudioClipData.h"
#include "audio/ClipExternalAudio.h"
#include "audio/Ixml.h"
#include "clip/Clip.h"
#include "clip/ClipZarnInfo.h"

namespace {

struct FieldKey
{
    CopyAudioMetadata::Field field;
    char const* key;
};

FieldKey const fieldKeys[] = {
    {CopyAudioMetadata::Scene, "scene"},
    {CopyAudioMetadata::Take, "take"},
    {CopyAudioMetadata::Note, "note"},
};

} // namespace

CopyAudioMetadata::Values CopyAudioMetadata::fromClip(boost::shared_ptr<TOVA::Clip> const& clip, int fields)
{
    Values values;
    ClipZarnInfo const* const info = clip ? static_cast<TOVA::Clip const&>(*clip).getZarnInfo() : nullptr;
    if (!info)
        return values;
    // An asked-for field goes into the map even when its text is empty, so passing the map to
    // toClip later also restores fields that were blank.
    for (FieldKey const& each : fieldKeys)
        if (fields & each.field)
            values.insert(each.field, info->getString(QString::fromLatin1(each.key)));
    return values;
}

CopyAudioMetadata::Values CopyAudioMetadata::fromAudio(AudioClipData const& audio, int fields)
{
    Values values;
    boost::shared_ptr<bwf::ixml> const record = audio.GetiXml();
    if (!record)
        return values;
    if (fields & Scene)
        values.insert(Scene, record->scene);
    if (fields & Take)
        values.insert(Take, record->take);
    if (fields & Note)
        values.insert(Note, record->note);
    return values;
}

CopyAudioMetadata::Values CopyAudioMetadata::fromAudio(boost::shared_ptr<TOVA::Clip> const& clip, int fields)
{
    boost::shared_ptr<ClipBaseAudio> const audio = clip ? clip->getBaseAudio() : nullptr;
    if (!audio || !audio->isExternalAudio() || !audio->audioDataExists())
        return Values();
    // The cast gives null for audio of another class, which ends in an empty map like a missing
    // file does.
    auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(audio);
    boost::shared_ptr<AudioClipData> const file = external ? external->getAudioClip() : nullptr;
    return file ? fromAudio(*file, fields) : Values();
}

void CopyAudioMetadata::toClip(boost::shared_ptr<TOVA::Clip> const& clip, Values const& values)
{
    ClipZarnInfo* const info = clip ? clip->getZarnInfo() : nullptr;
    if (!info)
        return;
    // The map decides what is written: a field without an entry keeps its present value in the
    // clip.
    for (FieldKey const& each : fieldKeys)
        if (values.contains(each.field))
            info->setValue(QString::fromLatin1(each.key), values.value(each.field), QStringLiteral("string"));
}
