#pragma once

#include <boost/shared_ptr.hpp>

class ClipLookSettings;
class LookSettings;

// Between a legacy look and the look settings of a clip, property by property under the property's name.
namespace LookSettingsConversions {

// Hands each matching setting's texts to the clip's property and gives the clip's effect stack effects of
// its own, made from the legacy effects' class ids and session data: many clips share one legacy look, and
// an edit of one clip's effect must not reach the others.
void setClipLookSettings(boost::shared_ptr<LookSettings> const& look,
                         boost::shared_ptr<ClipLookSettings> const& clipLook);

// A legacy look of the clip look's property texts and its effect objects; null for a null input.
boost::shared_ptr<LookSettings> toLookSettings(boost::shared_ptr<ClipLookSettings> const& clipLook);

} // namespace LookSettingsConversions
