#pragma once

#include <QString>

#include <cstdint>
#include <map>

namespace bwf {

// One track of an iXML track list.
struct ixml_track
{
    int channel_index = 0;
    int interleave_index = 0;
    QString name;
    QString function;
};

// What the readers keep of an iXML document (or of key=value lines in a broadcast description).
struct ixml
{
    QString scene;
    QString take;
    QString tape;
    QString note;
    uint32_t time_reference_low = 0;
    uint32_t time_reference_high = 0;
    std::map<int, ixml_track> tracks;
};

} // namespace bwf
