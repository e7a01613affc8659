#pragma once

#include <QString>

#include <cstddef>

namespace AppleScript {

// Hands a script to outside applications. There is no scripting service for them here, so a run writes
// the script into the scripts folder and logs it.
class AppleScriptExecutor
{
public:
    // Starts a detached run with a copy of the text and returns at once.
    void execute(QString const& script);
    // The body of a run; answers the file written, empty when it could not be written. Older scripts
    // beyond the newest KeptScripts are removed.
    QString run(QString const& script);

    static constexpr char const* ScriptFilePrefix = "script-";
    static constexpr std::size_t KeptScripts = 10;
};

} // namespace AppleScript
