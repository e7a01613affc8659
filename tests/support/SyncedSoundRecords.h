#pragma once
// Synced sound as a saved project and a render hold it, read with outside tools (unzip, sox): the
// attachments in the project's sidecars, the sound slugs' ranges, and the frames of a rendered WAV that
// hold sound; and the pip file and the project those cases make. A program that includes it builds
// tests/audio/WavFileBuilder and links the model and the test support.

#include "audio/ClipBaseAudio.h"
#include "audio/WavFileBuilder.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "project/ProjectClipAccess.h"
#include "project/ProjectSaver.h"
#include "project/ProjectSettings.h"
#include "support/K7QFixture.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"

#include <boost/make_shared.hpp>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <vector>

namespace pellix::test {

inline QByteArray runTool(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(600000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Where one attachment points and how it is synced, as a project file holds it.
struct SyncedAttachment
{
    QString file;
    long offset = 0;
    long slate = 0;
    bool operator==(SyncedAttachment const& o) const
    {
        return file == o.file && offset == o.offset && slate == o.slate;
    }
};

inline std::ostream& operator<<(std::ostream& os, SyncedAttachment const& a)
{
    return os << "{" << a.file.toStdString() << " offset " << a.offset << " slate " << a.slate << "}";
}

// Every attachment in the sidecars of a project file whose entry names pass `wanted` (all without one).
inline std::vector<SyncedAttachment> attachmentsIn(QString const& project,
                                                   std::function<bool(QString const&)> const& wanted = {})
{
    std::vector<SyncedAttachment> found;
    for (QByteArray const& name : runTool("unzip", {"-Z1", project}).split('\n')) {
        if (!name.endsWith(".VMK") || (wanted && !wanted(QString::fromUtf8(name))))
            continue;
        QXmlStreamReader reader(runTool("unzip", {"-p", project, QString::fromUtf8(name)}));
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement ||
                reader.name() != QLatin1String("audioclip"))
                continue;
            SyncedAttachment a;
            while (reader.readNextStartElement()) {
                QString const value = reader.attributes().value(QLatin1String("value")).toString();
                if (reader.name() == QLatin1String("file"))
                    a.file = value;
                else if (reader.name() == QLatin1String("offset"))
                    a.offset = value.toLong();
                else if (reader.name() == QLatin1String("slate_position"))
                    a.slate = value.toLong();
                reader.skipCurrentElement();
            }
            found.push_back(a);
        }
    }
    return found;
}

// Each sound slug of every sequence in a project file: its place on the track and the points its sidecar
// keeps, "start-end in-out", sorted.
inline std::vector<QString> soundSlugsIn(QString const& project)
{
    std::vector<QString> found;
    QList<QByteArray> const names = runTool("unzip", {"-Z1", project}).split('\n');
    for (QByteArray const& name : names) {
        if (!name.endsWith("/index.xml"))
            continue;
        QString const folder = QString::fromUtf8(name.left(name.size() - int(sizeof("index.xml") - 1)));
        QXmlStreamReader index(runTool("unzip", {"-p", project, QString::fromUtf8(name)}));
        while (!index.atEnd()) {
            if (index.readNext() != QXmlStreamReader::StartElement ||
                index.name() != QLatin1String("child") ||
                index.attributes().value(QLatin1String("type")) != QLatin1String("audioclip"))
                continue;
            QXmlStreamAttributes const child = index.attributes();
            QString const points = child.value(QLatin1String("start")) + QLatin1Char('-') +
                                   child.value(QLatin1String("end")) + QLatin1Char(' ');
            QXmlStreamReader sidecar(
                runTool("unzip",
                        {"-p", project, folder + child.value(QLatin1String("id")) + QStringLiteral(".VMK")}));
            QString in;
            QString out;
            while (!sidecar.atEnd()) {
                if (sidecar.readNext() != QXmlStreamReader::StartElement)
                    continue;
                if (sidecar.name() == QLatin1String("in") && in.isEmpty())
                    in = sidecar.attributes().value(QLatin1String("value")).toString();
                else if (sidecar.name() == QLatin1String("out") && out.isEmpty())
                    out = sidecar.attributes().value(QLatin1String("value")).toString();
            }
            found.push_back(points + in + QLatin1Char('-') + out);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Two channels (or `channels`) at `rate` (48 kHz, or the same sound delivered again at another rate),
// `seconds` long (the same file cut there when fewer) from 01:00:00:00: silence but for a 1 kHz pip of one
// picture frame at `frameRate` on each of `pips`, a second (the slate) after the file's start.
inline void writePipWav(QString const& path, std::vector<long> const& pips, int frameRate, int seconds = 8,
                        int rate = 48000, int channels = 2)
{
    long const frames = long(seconds) * rate;
    long const perFrame = rate / frameRate;
    QByteArray data(int(frames * 2 * channels), '\0');
    auto* const samples = reinterpret_cast<std::int16_t*>(data.data());
    for (long const pip : pips) {
        long const first = rate + pip * perFrame;
        for (long i = 0; i < perFrame && first + i < frames; ++i) {
            std::int16_t const v = (i * 48000 / rate / 24) % 2 ? -12000 : 12000;
            for (int c = 0; c < channels; ++c)
                samples[(first + i) * channels + c] = v;
        }
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    WavFileBuilder()
        .fmt(1, std::uint16_t(channels), std::uint32_t(rate), 16)
        .bext("", "2026-12-19", std::uint64_t(rate) * 3600)
        .data(data)
        .write(path.toStdString());
}

// The picture frames at `frameRate` of each of the first `channels` channels of a sound file that hold
// sound, as sox reads the file at its own rate.
inline std::vector<std::vector<long>> soundFramesIn(QString const& file, int frameRate, int channels = 2)
{
    QByteArray const pcm = runTool("sox", {file, "-t", "raw", "-e", "signed-integer", "-b", "16", "-"});
    int const held = runTool("soxi", {"-c", file}).trimmed().toInt();
    long const perFrame = runTool("soxi", {"-r", file}).trimmed().toLong() / frameRate;
    std::vector<std::vector<long>> frames(static_cast<std::size_t>(channels));
    if (held < channels || perFrame <= 0)
        return frames;
    auto const* const samples = reinterpret_cast<std::int16_t const*>(pcm.constData());
    long const count = long(pcm.size() / (2 * held));
    for (long i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c) {
            long const frame = i / perFrame;
            std::vector<long>& heard = frames[std::size_t(c)];
            if (std::abs(int(samples[i * held + c])) > 2000 && (heard.empty() || heard.back() != frame))
                heard.push_back(frame);
        }
    return frames;
}

// A clip of 100 frames at `frameRate` from 01:00:00:00 in `card`, with `sound` synced to it a second (the
// slate) in and `offset` frames on, cut on the sequence "Edit" (id "edit"), saved as `project`, the
// sequence open in it, the clip in its bin too when `inBin`. The clip's sequence, as cut.
inline boost::shared_ptr<TIMELINE::TimeLine_Core> saveSyncedProject(QString const& project,
                                                                    QString const& card, QString const& sound,
                                                                    int frameRate, int offset, unsigned seed,
                                                                    bool inBin)
{
    k7q::ClipSpec spec = tinySpec();
    spec.fpsNumerator = std::uint32_t(frameRate);
    spec.fpsDenominator = 1;
    spec.absTimecodeStart = std::uint64_t(3600 * frameRate);
    spec.uuidSeed = seed;
    boost::shared_ptr<TOVA::Clip> const clip =
        ClipFactory::clipWithoutVmk(QString::fromStdString(makeK7QClip(card.toStdString(), spec, 100)), 2);
    EXPECT_TRUE(clip && clip->is_loaded());
    if (!clip)
        return {};
    clip->getBaseAudio()->setExternalAudioFile(sound, QString(), 48000, offset, 0);
    auto const timeline =
        boost::make_shared<TIMELINE::TimeLine_Core>(TIMELINE::TimeLine_Core::ClipList{clip}, false);
    timeline->setId(QStringLiteral("edit"));
    timeline->setName(QStringLiteral("Edit"));
    auto const bin = ZarnProject::ProjectClipAccess::makeBin(QStringLiteral("Project"));
    auto const settings = boost::make_shared<ZarnProject::ProjectSettings>();
    settings->timelineView.activeSequenceId = QStringLiteral("edit");
    settings->timelineView.openSequenceIds = QStringList{QStringLiteral("edit")};
    bin->setProjectSettings(settings);
    ZarnProject::LazyClipPtr const root = ZarnProject::ProjectClipAccess::wrap(bin, 2);
    QList<boost::shared_ptr<TOVA::Clip>> entries{boost::make_shared<TOVA::SequenceClip>(timeline)};
    if (inBin)
        entries.prepend(clip->copy(true, false));
    for (boost::shared_ptr<TOVA::Clip> const& item : entries) {
        ZarnProject::LazyClipPtr const entry = ZarnProject::ProjectClipAccess::wrap(item, 2);
        bin->appendClip(entry);
        entry->setParent(root);
    }
    ZarnProject::ProjectSaver saver;
    saver.saveZip(project, root);
    EXPECT_FALSE(saver.foundError()) << saver.getErrorMessages().join('\n').toStdString();
    return timeline;
}

} // namespace pellix::test
