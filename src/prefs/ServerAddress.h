#pragma once

#include <QString>

// The address of a server named by a setting of the "UpdateSettings" group: a host (HTTPS is used) or a
// base address with its scheme, without a trailing "/". Empty while the setting is.
QString configuredServerAddress(QString const& key);
