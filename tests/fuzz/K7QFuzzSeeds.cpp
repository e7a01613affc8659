// Writes small seed clips for the K7Q fuzzers: both codecs, several CFAs, audio, markers, RTS, dropped
// frames, two tracks, a segment without its footer, and the first image block of each clip on its own.

#include "platform/k7qsdk/writer/ClipWriter.h"
#include "platform/k7qsdk/writer/Synth.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Builds eight three-frame clips in a scratch folder under the corpus, each variant mixing the
// settings differently, and copies the first segment of each into the corpus. The finished segment
// is then opened again with the reader to extract one image block. Seeds and blocks share one
// counter, so the names run seed0, block1, seed2 and so on as long as the blocks can be read. A
// wrong argument count returns 2, a failed create or finish returns 1.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: k7q-fuzz-seeds CORPUS_DIR\n");
        return 2;
    }
    const fs::path corpus = argv[1];
    fs::create_directories(corpus);
    const fs::path work = corpus / ".work";
    int n = 0;
    for (int variant = 0; variant < 8; ++variant) {
        k7q::ClipSpec spec;
        // Size, depth, codec and CFA cycle with different periods, so the settings meet in
        // different mixes: variant 5 is 32 by 12, Plain, 16 bits deep, without audio and with two
        // image tracks.
        spec.width = 16 + 8 * (variant % 3);
        spec.height = 8 + 4 * (variant % 2);
        spec.sliceRows = uint16_t(1 + variant % 4);
        spec.codec = variant % 2 ? k7q::Codec::Plain : k7q::Codec::R1;
        spec.cfa = k7q::Cfa(variant % 5);
        spec.bitDepth = variant % 3 == 0 ? 12 : 16;
        // The largest value the depth can hold: 4095 at 12 bits, 65535 at 16.
        spec.whiteLevel = (1u << spec.bitDepth) - 1;
        spec.blackLevel = 64;
        spec.audio = variant % 2 == 0;
        spec.imageTracks = variant == 5 ? 2 : 1;
        spec.rts = variant == 3 ? "k=v" : "";
        if (variant == 6) {
            spec.auxTracks.push_back({});
        }
        spec.uuidSeed = uint64_t(variant + 1);
        spec.clip = unsigned(variant + 1);
        k7q::ClipWriter writer;
        if (!writer.create(work.string(), spec)) {
            std::fprintf(stderr, "%s\n", writer.error().c_str());
            return 1;
        }
        const k7q::synth::SceneImage scene = k7q::synth::chart(spec.width, spec.height);
        for (uint64_t f = 0; f < 3; ++f) {
            const auto m = k7q::synth::undevelop(scene, spec, {}, f);
            k7q::Frame frame;
            // Both slots point at the same mosaic, which stays alive until the end of this pass,
            // past the addFrame call.
            frame.mosaic[0] = frame.mosaic[1] = m.data();
            frame.flags = f == 1 ? 1 : 0;
            frame.dropped = variant == 4 && f == 2;
            writer.addFrame(frame);
            if (spec.audio) {
                // The buffer holds two values per sample, while the calls below take the count
                // without that factor.
                std::vector<int32_t> pcm(size_t(spec.audioSamplesForFrame(f)) * 2);
                k7q::synth::audioTone(pcm.data(), 0, spec.audioSamplesForFrame(f), spec);
                writer.addAudio(pcm.data(), spec.audioSamplesForFrame(f));
            }
            if (variant == 6) {
                k7q::AuxRecord r;
                r.timeUs = f;
                writer.addAux(1, &r, 1);
            }
        }
        const std::string folder = writer.finish();
        if (folder.empty()) {
            std::fprintf(stderr, "%s\n", writer.error().c_str());
            return 1;
        }
        const fs::path file = fs::path(folder) / spec.segmentName(1);
        fs::copy_file(file, corpus / ("seed" + std::to_string(n++) + ".K7Q"),
                      fs::copy_options::overwrite_existing);
        // The first image block alone, as the buffer decode receives it.
        k7q::ClipReader reader;
        std::vector<uint8_t> block;
        // A block that cannot be read is skipped without an error and uses up no number.
        if (reader.open(file.string()) == k7q::LoadStatus::Ok &&
            reader.readImageBlock(0, 0, block) == k7q::DecodeStatus::Ok) {
            std::ofstream out(corpus / ("block" + std::to_string(n++) + ".ZNI"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
        }
        if (variant == 7) { // without index and footer
            std::ifstream in(file, std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
            // The subtraction is unsigned, so the segment must hold at least 8192 bytes.
            bytes.resize(bytes.size() - 8192);
            std::ofstream out(corpus / ("seed" + std::to_string(n++) + ".K7Q"), std::ios::binary);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
    }
    fs::remove_all(work);
    std::printf("%d seeds in %s\n", n, corpus.string().c_str());
    return 0;
}
