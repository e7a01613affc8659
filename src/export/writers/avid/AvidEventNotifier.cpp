#include "export/writers/avid/AvidEventNotifier.h"

#include <QString>

#include <cstdio>
#include <mutex>
#include <string>

namespace MediaProcessor {

namespace {

// The library calls from its own threads; one line at a time. Written as UTF-8, so standard output
// keeps its byte orientation for everything else the program prints there.
void say(std::wstring const& line)
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    std::fputs(QString::fromStdWString(line).toUtf8().constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

} // namespace

void AvidEventNotifier::onProgress(IProgress const& progress, std::int64_t)
{
    say(L"AvidEventNotifier::onProgress: " + std::to_wstring(progress.getValue()) + L" units.");
}

void AvidEventNotifier::onWarning(IWarning const& warning)
{
    say(L"AvidEventNotifier::onWarning: " + warning.getMessage() + L".");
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
