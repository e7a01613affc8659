#pragma once

#include <QList>
#include <QString>

// The installed ICC colour profiles: every file below "color/icc" of the XDG data folders (the user's
// first), with the description its profile tag gives.
namespace ColorProfiles {

struct Profile
{
    QString description;
    QString path;
};

// Profiles without a readable, non-empty description are left out; a folder that cannot be read is
// skipped. Sets *failed when a folder that exists could not be listed.
QList<Profile> installedProfiles(bool* failed = nullptr);

// The profile's description, empty when the file is no readable profile or has none.
QString description(QString const& path);

} // namespace ColorProfiles
