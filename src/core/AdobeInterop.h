#pragma once

#include "core/AppleScriptExecutor.h"
#include "core/AppleScriptHelpers.h"

// Entry points that hand media to the photo editor, photo library, compositing and video-editing
// applications. Clip lists are reduced to paths (bins and sequences add nothing) except for the
// compositing application, which rebuilds the bin tree as folders.
namespace AdobeInterop {

void openInPhotoshop(QStringList const& files);
void openInLightroom(QStringList const& files);
void openInAfterEffects(QStringList const& files);
void openInPremiere(QStringList const& files);

template <class LazyClipT> void openInPhotoshop(QList<boost::shared_ptr<LazyClipT>> const& clips)
{
    openInPhotoshop(AppleScriptHelpers::clipPaths(clips));
}

template <class LazyClipT> void openInLightroom(QList<boost::shared_ptr<LazyClipT>> const& clips)
{
    openInLightroom(AppleScriptHelpers::clipPaths(clips));
}

template <class LazyClipT> void openInAfterEffects(QList<boost::shared_ptr<LazyClipT>> const& clips)
{
    AppleScript::AppleScriptExecutor().execute(AppleScriptHelpers::openInAfterEffects(clips));
}

template <class LazyClipT> void openInPremiere(QList<boost::shared_ptr<LazyClipT>> const& clips)
{
    openInPremiere(AppleScriptHelpers::clipPaths(clips));
}

} // namespace AdobeInterop
