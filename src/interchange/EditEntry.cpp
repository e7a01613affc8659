/*
 * Frees a sequence's link groups, picks the track that counts as its main edit, and wraps a flat
 * list of edits in a project.
 */
#include "interchange/EditEntry.h"

#include "timeline/SlugGroup.h"

#include <boost/make_shared.hpp>

#include <set>

namespace import {

EditEntrySequence::~EditEntrySequence()
{
    std::set<SlugGroup*> groups;
    for (auto const& [id, group] : linkGroups)
        groups.insert(group);
    for (SlugGroup* group : groups)
        delete group;
}

boost::shared_ptr<EditEntrySequenceTrack> EditEntrySequence::mainEdit() const
{
    if (mainTrack && tracks.contains(mainTrack))
        return mainTrack;
    for (auto const& track : tracks)
        if (track && track->isVideo)
            return track;
    // QList::value gives a null pointer for an empty list, so a sequence without tracks has no
    // main edit and callers must expect null.
    return tracks.value(0);
}

EditEntryProject makeFlatListProject(QString const& sequenceName, EditEntryList const& entries)
{
    auto track = boost::make_shared<EditEntrySequenceTrack>();
    track->entries = entries;
    auto sequence = boost::make_shared<EditEntrySequence>();
    sequence->name = sequenceName;
    sequence->tracks.append(track);
    EditEntryProject project;
    project.root = boost::make_shared<EditEntryBin>();
    project.root->items.append(sequence);
    return project;
}

} // namespace import
