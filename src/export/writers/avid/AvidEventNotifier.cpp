#include "export/writers/avid/AvidEventNotifier.h"

#include "core/Logger.h"

#include <QString>

#include <string>

namespace MediaProcessor {

namespace {

// The library calls from its own threads; the logger takes one line at a time. Standard output is left to
// what a script reads of the program that exports.
void say(std::wstring const& line, int level = 11)
{
    Logger::Instance().log(level, "%s", QString::fromStdWString(line).toUtf8().constData());
}

} // namespace

void AvidEventNotifier::onProgress(IProgress const& progress, std::int64_t)
{
    say(L"AvidEventNotifier::onProgress: " + std::to_wstring(progress.getValue()) + L" units.");
}

void AvidEventNotifier::onWarning(IWarning const& warning)
{
    say(L"AvidEventNotifier::onWarning: " + warning.getMessage() + L".", 4);
}

void AvidEventNotifier::onStateUpdate(ProcessingState const& state)
{
    say(L"AvidEventNotifier::onStateUpdate: " + ProcessingState::getStringFromStateId(state.getState()) + L".");
}

void AvidEventNotifier::onMediaAssetLocationChanged(FileBasedAsset const&)
{
    say(L"AvidEventNotifier::onMediaAssetLocationChanged.");
}

} // namespace MediaProcessor
