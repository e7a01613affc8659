#pragma once
// What a one-frame export job is to make: the export job catcher turns it into a batch job.

#include "export/formats/OpenInMode.h"

#include <boost/shared_ptr.hpp>

#include <QString>

namespace TOVA {
class Clip;
}

struct ExportJobDescription
{
    enum Kind : int
    {
        StillSnapshot = 0,
        K7QSnapshot = 1,
        OpenInSnapshot = 2,
    };

    Kind kind = StillSnapshot;
    boost::shared_ptr<TOVA::Clip> clip;
    long clipFrame = 0;
    QString presetName;
    OpenInMode openIn = OpenInNone;
};

using ExportJobDescriptionPtr = boost::shared_ptr<ExportJobDescription>;
