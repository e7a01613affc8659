// A whole legacy project of 5,000 clip entries (each with a look and a framing), one sequence of 5,000
// slugs and 50 bins, read from its marked file form: recognition, decoding, parsing and every section,
// the camera files opened again for each entry.
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "clip/AutoSaveVmkManager.h"
#include "decode/sdk/Sdk.h"
#include "project/legacy/XmlProject.h"
#include "project/legacy/XmlProjectLoader.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Builds a legacy project text once, with camera clips on disk behind its file entries, and then
// times XmlProject loading its marked form. The sections refer to each other by generated names:
// clips to files, looks and framings, track items and bins to clips, and bin 0 to the timeline. A
// name format or index range changed in one loop must therefore be changed in the loops that refer
// to it.
constexpr int kEntries = 5000;
constexpr int kCameraFiles = 20;
constexpr int kBins = 50;

struct LegacyProjectFile
{
    // Holds the camera files whose paths are written into the text, so it has to live as long as
    // projects are loaded from it.
    pellix::test::TempDir dir;
    QByteArray marked;

    LegacyProjectFile()
    {
        AutoSaveVmkManager::Init();
        char const* folder = std::getenv("K7QSDKPATH");
        // getenv returns null when the variable is unset; the fallback keeps that null pointer out
        // of the call.
        K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
        QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PlxProject version=\"2\">"
                          "<ExternalResources><Files>";
        // Names are numbered from 1, file1 to file20, and each file gets its own clip number in
        // the spec.
        for (int f = 1; f <= kCameraFiles; ++f) {
            k7q::ClipSpec spec = pellix::test::tinySpec();
            spec.clip = unsigned(f);
            const std::string path = pellix::test::makeK7QClip(dir.path(), spec, 24);
            text += "<File name=\"file" + QByteArray::number(f) + "\" path=\"" +
                    QByteArray::fromStdString(path) + "\" size=\"0\"/>";
        }
        text += "</Files></ExternalResources><Looks>";
        for (int i = 1; i <= kEntries; ++i)
            text += "<Look name=\"look" + QByteArray::number(i) +
                    "\"><ImageProcessing><Kelvin type=\"float\" value=\"5600\"/><ISO type=\"long\" "
                    "value=\"800\"/>"
                    "</ImageProcessing></Look>";
        text += "</Looks><Framings>";
        for (int i = 1; i <= kEntries; ++i)
            text += "<Framing name=\"framing" + QByteArray::number(i) +
                    "\"><FitType type=\"string\" value=\"Fit Width\"/><Rotation type=\"float\" value=\"90\"/>"
                    "</Framing>";
        text += "</Framings><Clips>";
        for (int i = 1; i <= kEntries; ++i) {
            const QByteArray n = QByteArray::number(i);
            // Files are assigned in rotation: clip 1 uses file2, clip 19 uses file20 and clip 20
            // uses file1, so each file serves 250 clips. In 2 to Out 20, both included, is 19
            // frames, the Duration that the track items carry.
            text += "<Clip type=\"k7qclip\" name=\"clip" + n +
                    "\"><Filename type=\"file_reference\" value=\"file" +
                    QByteArray::number(1 + i % kCameraFiles) +
                    "\"/><In type=\"int\" value=\"2\"/><Out type=\"int\" value=\"20\"/>"
                    "<GradeLook type=\"look_reference\" ref=\"look" +
                    n +
                    "\"/><Looks/>"
                    "<Framing type=\"framing_reference\" ref=\"framing" +
                    n + "\"/></Clip>";
        }
        text += "</Clips><Timelines><Timeline name=\"timeline1\"><Metadata><Id type=\"uuid\" value=\"seq\"/>"
                "<Name type=\"string\" value=\"Edit\"/></Metadata><Tracks><Track>";
        // Items lie end to end, 19 frames apart: the first at 0, the second at 19, the last at
        // 4999 × 19 = 94,981. Change the step together with Duration and the In and Out values, or
        // gaps and overlaps appear.
        for (int i = 1; i <= kEntries; ++i)
            text += "<TrackItem type=\"clip_reference\" ref=\"clip" + QByteArray::number(i) +
                    "\"><Position type=\"int\" value=\"" + QByteArray::number((i - 1) * 19) +
                    "\"/><Duration type=\"int\" value=\"19\"/></TrackItem>";
        text += "</Track></Tracks></Timeline></Timelines><Bins>";
        for (int b = 1; b <= kBins; ++b) {
            // Bin b takes clips b, b + 50, b + 100 and so on, which puts each clip in exactly one
            // bin, 100 to a bin.
            text += "<Bin name=\"" + QByteArray::number(b) + "\"><BinContents>";
            for (int i = b; i <= kEntries; i += kBins)
                text += "<BinItem type=\"clip_reference\" ref=\"clip" + QByteArray::number(i) + "\"/>";
            text += "</BinContents></Bin>";
        }
        // Bin 0 holds just the sequence, and in the tree its node is the parent of the 50 clip
        // bins.
        text += "<Bin name=\"0\"><BinContents><BinItem type=\"sequence_reference\" ref=\"timeline1\"/>"
                "</BinContents></Bin></Bins><BinTree><BinNode id=\"0\">";
        for (int b = 1; b <= kBins; ++b)
            text += "<BinNode id=\"" + QByteArray::number(b) + "\"/>";
        text += "</BinNode></BinTree><Widgets><TimelineCtrl><Settings><CurrentTimeline "
                "type=\"timeline_reference\" "
                "ref=\"timeline1\"/></Settings></TimelineCtrl></Widgets></PlxProject>";
        // The marked form is these three letters directly followed by the Base64 text in lines of
        // 76 characters; mid() returns whatever is left for the last line.
        marked = "PLX";
        const QByteArray base64 = text.toBase64();
        for (int i = 0; i < base64.size(); i += 76)
            marked += base64.mid(i, 76) + "\n";
    }
};

void LegacyProjectLoad(benchmark::State& state)
{
    // Static, because the benchmark library may call this function several times while it settles
    // the iteration count, and the fixture is costly to build.
    static LegacyProjectFile file;
    for (auto _ : state) {
        // A new project for each pass, so nothing parsed earlier is reused through it; its
        // destruction at the end of the pass is timed as well.
        XmlProject project;
        const auto loader = project.loadString(file.marked);
        // Guards the measurement: a load that drops entries would finish sooner and look like a
        // gain.
        if (loader->getClipMap().size() != kEntries)
            state.SkipWithError("clips did not load");
        benchmark::DoNotOptimize(loader->getBinRoot());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
    // Counts the marked Base64 bytes, roughly a third more than the XML they carry.
    state.SetBytesProcessed(state.iterations() * file.marked.size());
}

} // namespace

BENCHMARK(LegacyProjectLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
