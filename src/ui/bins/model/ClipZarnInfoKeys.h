/*
 * Defines one QString constant per metadata key through a short-lived macro, so the constant's
 * name and the key's text cannot drift apart.
 */
#pragma once

#include <QString>

// The keys of a clip's user metadata, each named like its key text.
namespace ClipZarnInfoKeys {

// The # operator turns the argument into text: PELLIX_ZARN_INFO_KEY(lens_height) defines
// lens_height holding "lens_height". Renaming an entry therefore also changes the key it looks up.
// With inline, the files that include this header share one object per key instead of having their
// own copies.
#define PELLIX_ZARN_INFO_KEY(key) inline QString const key = QStringLiteral(#key);
PELLIX_ZARN_INFO_KEY(notes)
PELLIX_ZARN_INFO_KEY(owner)
PELLIX_ZARN_INFO_KEY(project)
PELLIX_ZARN_INFO_KEY(scene)
PELLIX_ZARN_INFO_KEY(shot)
PELLIX_ZARN_INFO_KEY(take)
PELLIX_ZARN_INFO_KEY(unit)
PELLIX_ZARN_INFO_KEY(production_name)
PELLIX_ZARN_INFO_KEY(location)
PELLIX_ZARN_INFO_KEY(director_of_photography)
PELLIX_ZARN_INFO_KEY(director)
PELLIX_ZARN_INFO_KEY(camera_operator)
PELLIX_ZARN_INFO_KEY(circle)
PELLIX_ZARN_INFO_KEY(copyright)
PELLIX_ZARN_INFO_KEY(script_notes)
PELLIX_ZARN_INFO_KEY(cam_notes)
PELLIX_ZARN_INFO_KEY(edit_notes)
PELLIX_ZARN_INFO_KEY(post_notes)
PELLIX_ZARN_INFO_KEY(lens)
PELLIX_ZARN_INFO_KEY(lens_height)
PELLIX_ZARN_INFO_KEY(aperture)
PELLIX_ZARN_INFO_KEY(focal_length)
PELLIX_ZARN_INFO_KEY(focus_distance)
PELLIX_ZARN_INFO_KEY(filter)
PELLIX_ZARN_INFO_KEY(scene_description)
PELLIX_ZARN_INFO_KEY(vq_director)
PELLIX_ZARN_INFO_KEY(vq_producers)
PELLIX_ZARN_INFO_KEY(vq_distributor)
PELLIX_ZARN_INFO_KEY(vq_year_of_release)
PELLIX_ZARN_INFO_KEY(vq_genre)
PELLIX_ZARN_INFO_KEY(vq_cast_crew)
PELLIX_ZARN_INFO_KEY(vq_synopsis)
PELLIX_ZARN_INFO_KEY(vq_region)
PELLIX_ZARN_INFO_KEY(vq_rating)
PELLIX_ZARN_INFO_KEY(vq_language)
#undef PELLIX_ZARN_INFO_KEY

} // namespace ClipZarnInfoKeys
