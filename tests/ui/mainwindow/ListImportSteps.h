#pragma once
// What the window cases that bring a cut in from an edit list share: the list taken in with Ctrl+I as a
// user answers its dialogs, and the frames of a rendered movie's sound that hold a clip's pips.
#include "MainWindowFixture.h"

#include "support/ModalScript.h"
#include "support/SyncedSoundRecords.h"
#include "ui/interchange/ImportSettingsDialog.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/prefs/ZarnTovaPreferencesImportPage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeySequence>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace mainwindowtest {

// Ctrl+I on the window (or, with `byMenu`, File > Import...): the settings answered with the timeline as
// destination and `media` searched, the list chosen; the texts of the boxes shown after, if any (with its
// media away, the relinker and the closing message), each closed.
inline QString importWithCtrlI(WiredWindow& w, QString const& list, QString const& media, bool byMenu = false)
{
    QStringList messages;
    pellix::test::ModalScript script;
    script.then([&](QWidget* settings) {
        auto* const dialog = qobject_cast<ImportSettingsDialog*>(settings);
        if (!dialog || !dialog->page())
            return false;
        dialog->page()->destinationBox()->setCurrentIndex(1);
        dialog->page()->updateDirectories({media});
        dialog->accept();
        return true;
    });
    script.chooseFile(list);
    for (int box = 0; box < 2; ++box)
        script.then([&](QWidget* shown) {
            messages << pellix::test::dialogText(shown);
            shown->close();
            return true;
        });
    if (byMenu)
        w.menu()->importAction->trigger();
    else
        QTest::keySequence(w.window.get(), QKeySequence(QStringLiteral("Ctrl+I")));
    QCoreApplication::processEvents();
    return messages.join(QLatin1Char('\n'));
}

// The picture frames at `fps` of a 48 kHz sound file that hold a 2 kHz pip, heard on its second channel (a
// 440 Hz tone) or, in a file of one, on its first (1 kHz): a frame with the pip's 10 ms crosses zero more
// often than the tone alone does, by 40 less the tone's crossings in that time.
inline std::vector<long> pipFramesIn(QString const& wav, double fps = 25.0)
{
    QByteArray const pcm =
        pellix::test::runTool("sox", {wav, "-t", "raw", "-e", "signed-integer", "-b", "16", "-"});
    int const held = pellix::test::runTool("soxi", {"-c", wav}).trimmed().toInt();
    double const perFrame = pellix::test::runTool("soxi", {"-r", wav}).trimmed().toDouble() / fps;
    std::vector<long> pips;
    if (held < 1 || perFrame <= 0)
        return pips;
    int const channel = held >= 2 ? 1 : 0;
    double const tone = channel == 1 ? 440.0 : 1000.0;
    double const threshold = 2.0 * tone / fps + (40.0 - 0.02 * tone) / 2.0;
    auto const* const samples = reinterpret_cast<std::int16_t const*>(pcm.constData());
    long const count = long(pcm.size() / (2 * held));
    for (long frame = 0; std::lround(double(frame) * perFrame) < count; ++frame) {
        long const first = std::lround(double(frame) * perFrame);
        long const end = std::min(count, std::lround(double(frame + 1) * perFrame));
        int crossings = 0;
        for (long i = first + 1; i < end; ++i)
            if ((samples[i * held + channel] >= 0) != (samples[(i - 1) * held + channel] >= 0))
                ++crossings;
        if (crossings > threshold)
            pips.push_back(frame);
    }
    return pips;
}

} // namespace mainwindowtest
