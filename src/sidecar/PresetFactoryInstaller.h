#pragma once

#include <QString>

// Installs or refreshes the factory folder of a preset tree below its root, once per factory version.
namespace PresetFactoryInstaller {

// Without a factory path only makes sure the root's "index.ini" exists.
// The look tree's factory folder in the compiled-in resources.
QString lookFactoryPath();

void install(QString const& rootFolder, QString const& factoryPath);

} // namespace PresetFactoryInstaller
