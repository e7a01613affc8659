#pragma once
// The progress dialog of an import that nobody watches or cancels, for benchmarks and fuzz targets.

#include "interchange/EditEntry.h"

namespace pellix::test {

struct QuietProgress
{
    QuietProgress()
    {
        progress.valueInc = [] {};
        progress.setValue = [](int) {};
        progress.setRange = [](int, int) {};
        progress.setLabelText = [](QString const&) {};
        progress.checkCanceled = [] { return false; };
    }
    import::Progress progress;
};

} // namespace pellix::test
