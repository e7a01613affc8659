#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace OpenCL {
class CLStore;
} // namespace OpenCL

namespace ZarnImageProcessing {

// The pieces the generated separable-filter kernels share: the kernel head, the copy of the weights into
// local memory, the range test and the weighted sum over the taps of one row.
class TapSumText
{
public:
    // One weighted sum: `variable` = Σ weight(|k|) × `image`(x + k, y) over k = −halfWidth … halfWidth.
    struct Sum
    {
        const char* variable = "result";
        const char* image = "srcImage";
        int unroll = 0;    // < 0: weights written into the text; > 0: taps per loop step from lmask
        int halfWidth = 0; // taps = 2 × halfWidth + 1
        const float* weights =
            nullptr; // full unroll only: centre at [halfWidth], distance i at [halfWidth − i]
        const char* fullUnrollIndent = "                ";
    };

    // " __kernel void <name> ( ", the image parameters, the mask pair when unroll ≥ 0, then the sampler,
    // the radius and `tail` (extra parameters, each ", \n    <declaration>"), closing the head.
    static void appendHead(std::ostream& out, const std::string& name, const char* imageParams, int unroll,
                           const char* tail);
    // lmask[i] = mask[h − i] for i = 0 … h, then a local barrier. firstItemOnly: only work item (0, 0) of
    // the group copies; otherwise every item does.
    static void appendLocalMaskCopy(std::ostream& out, int halfWidth, bool firstItemOnly);
    // The test that (x, y) lies inside the transposed destination. castOffsets: compare signed.
    static void appendRangeTest(std::ostream& out, bool castOffsets);
    static void appendSum(std::ostream& out, const Sum& sum);
    // The transposed write of `variable` and the closing braces.
    static void appendTransposedWrite(std::ostream& out, const char* variable);

    // A generated column pass: each sample of srcImage blended with its blur over blurImage, written
    // transposed into dstImage.
    struct BlendPass
    {
        int unroll = 0;
        int taps = 0;
        const float* weights = nullptr;
        const char* tail = "";            // the parameters after the radius, as appendHead takes them
        bool firstItemCopiesMask = false; // else every item copies, so that all of a group reach the barrier
        bool castOffsets = true;          // as appendRangeTest takes it
        const char* body = "";            // from the blurred sum `wsum` to the float4 `result`
    };
    // Adds the pass's text under `name` unless the store holds the name already; the name.
    static std::string addBlendPass(OpenCL::CLStore& store, const std::string& name, const BlendPass& pass);
    // "<base><taps>", then "_s<sigma>_fullUnroll" for a full unroll (without the sigma when there is none)
    // or "_unroll<unroll>", with every '.' made 'x'.
    static std::string passName(const char* base, int unroll, int taps, std::optional<float> sigma);

    // The first tap distance after the unrolled loop: unroll × ⌊halfWidth / unroll⌋ + 1.
    static int firstRemainderTap(int halfWidth, int unroll);
    // A float as a default output stream writes it (six significant digits).
    static std::string floatText(float value);
    // The same, made a valid OpenCL C literal before its "f": a whole number gets ".0" ("1" is "1.0").
    static std::string weightText(float value);
};

} // namespace ZarnImageProcessing
