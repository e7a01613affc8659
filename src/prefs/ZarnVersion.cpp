#include "prefs/ZarnVersion.h"

namespace ZarnVersion {

char const* fullVersionString()
{
    return "Build 60.0.24 Beta";
}

} // namespace ZarnVersion
