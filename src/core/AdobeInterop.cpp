/*
 * Builds one script per call with the matching AppleScriptHelpers function and passes it to a
 * temporary AppleScriptExecutor, which may die at once because its detached thread holds a copy of
 * the text.
 */
#include "core/AdobeInterop.h"

namespace AdobeInterop {

void openInPhotoshop(QStringList const& files)
{
    AppleScript::AppleScriptExecutor().execute(AppleScriptHelpers::openInPhotoshop(files));
}

void openInLightroom(QStringList const& files)
{
    AppleScript::AppleScriptExecutor().execute(AppleScriptHelpers::openInLightroom(files));
}

void openInAfterEffects(QStringList const& files)
{
    AppleScript::AppleScriptExecutor().execute(AppleScriptHelpers::openInAfterEffects(files));
}

void openInPremiere(QStringList const& files)
{
    AppleScript::AppleScriptExecutor().execute(AppleScriptHelpers::openInPremiere(files));
}

} // namespace AdobeInterop
