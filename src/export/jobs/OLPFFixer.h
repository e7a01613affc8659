#pragma once

#include "export/jobs/ExportJobDescription.h"

#include <QList>

#include <map>
#include <string>

// Re-renders raw clips as if shot through another optical low-pass filter: checks that a selection can
// take a common target, lists the targets, and builds the raw-trim export that forces the chosen one.
class OLPFFixer
{
public:
    enum Check : int
    {
        Fixable = 0,
        EmptyList = 1,
        NotRaw = 2,
        NoTargets = 3,
        TargetCountDiffers = 4,
    };
    using Targets = std::map<int, std::string>;

    static int verifyClipList(QList<boost::shared_ptr<TOVA::Clip>>& clips);
    static Targets getSupportedOlpfTargets(QList<boost::shared_ptr<TOVA::Clip>>& clips);
    static Targets getSupportedOlpfTargets(boost::shared_ptr<TOVA::Clip>& clip);
    // Call only after verifyClipList gave Fixable; empty otherwise.
    static ExportJobDescriptionPtr generateExportJob(QList<boost::shared_ptr<TOVA::Clip>>& clips, int target);
};
