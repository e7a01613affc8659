// The look and framing sections of a legacy project of 5,000 entries, parsed once and read per run: what a
// legacy load spends before its clips.
#include "core/XmlNesting.h"
#include "project/legacy/FramingXml.h"
#include "project/legacy/LookXml.h"

#include <QDomDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLegacyEntries = 5000;

// Builds the whole document in memory, with names numbered from 1 to 5000 in both sections. The
// item rates below rely on exactly kLegacyEntries of each.
QByteArray legacySectionsText()
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PlxProject version=\"2\"><Looks>";
    // The curve is the same for each look, so it is built once before the loop. Its ten points
    // climb evenly from 0 to 1: v3 is 3 / 9.0 = 0.333333 and v9 is 1. An integer 9 would turn all
    // but the last into 0.
    QByteArray curve = "<LumaCurve type=\"float_list\"";
    for (int i = 0; i < 10; ++i)
        curve += " v" + QByteArray::number(i) + "=\"" + QByteArray::number(i / 9.0) + "\"";
    curve += " count=\"10\"/>";
    for (int i = 1; i <= kLegacyEntries; ++i)
        text +=
            "<Look name=\"look" + QByteArray::number(i) +
            "\"><ImageProcessing><Kelvin type=\"float\" value=\"5600\"/><ISO type=\"long\" value=\"800\"/>" +
            curve + "</ImageProcessing><Effects/></Look>";
    text += "</Looks><Framings>";
    for (int i = 1; i <= kLegacyEntries; ++i)
        text +=
            "<Framing name=\"framing" + QByteArray::number(i) +
            "\"><CropEnabled type=\"bool\" value=\"false\"/><FitType type=\"string\" value=\"Fit Width\"/>"
            "<Rotation type=\"float\" value=\"90\"/></Framing>";
    return text + "</Framings></PlxProject>";
}

QDomDocument const& legacySectionsDocument()
{
    // The first caller parses and later ones get the same document. Both loading benchmarks fetch
    // it before their timed loop, so the parse stays out of their figures.
    static const QDomDocument document = [] {
        QDomDocument parsed;
        parsed.setContent(legacySectionsText(), true);
        return parsed;
    }();
    return document;
}

void LegacyNestingScan(benchmark::State& state)
{
    const QByteArray text = legacySectionsText();
    for (auto _ : state)
        benchmark::DoNotOptimize(XmlNesting::nestsWithin(text));
    // Each iteration scans the full text, which gives a rate in bytes per second.
    state.SetBytesProcessed(state.iterations() * text.size());
}

void LegacyLooksLoad(benchmark::State& state)
{
    QDomDocument const& document = legacySectionsDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(LookXml::load(document));
    state.SetItemsProcessed(state.iterations() * kLegacyEntries);
}

void LegacyFramingsLoad(benchmark::State& state)
{
    QDomDocument const& document = legacySectionsDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(FramingXml::load(document));
    // One iteration loads all 5000 framings, so the rate is per framing, not per document.
    state.SetItemsProcessed(state.iterations() * kLegacyEntries);
}

} // namespace

BENCHMARK(LegacyNestingScan)->Unit(benchmark::kMillisecond);
BENCHMARK(LegacyLooksLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(LegacyFramingsLoad)->Unit(benchmark::kMillisecond);
