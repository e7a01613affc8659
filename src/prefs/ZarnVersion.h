#pragma once

namespace ZarnVersion {

// The application's full build version text.
char const* fullVersionString();

} // namespace ZarnVersion
