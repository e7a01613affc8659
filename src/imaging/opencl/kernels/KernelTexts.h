#pragma once

#include "imaging/opencl/BuiltinSources.h"

#include <string>
#include <vector>

// The texts of the component kernels, by family. Per-sample-type kernels carry the suffix of the sample
// type ("unsigned_char", "unsigned_short", "half") and are made from one body and a prelude per type.
namespace OpenCL::kernels {

struct SampleType
{
    const char* suffix;
    const char* prelude;
};

// The three sample types of the grading kernels, each prelude defining SAMPLE, LOAD(p, i), FULL_SCALE,
// IS_HALF and the store rules of the CPU components (see KernelPreludes.cpp).
const std::vector<SampleType>& sampleTypes();
// The prelude text of every kernel: contraction off so sums round as the CPU twins' do.
const char* commonPrelude();
// One source per sample type: name base + "_" + suffix (or the given names, in the order of sampleTypes),
// text common prelude + type prelude + "#define KERNEL_NAME <name>" + body.
void addPerType(std::vector<BuiltinSource>& out, const std::string& base, const char* body,
                const std::vector<std::string>& names = {});

std::vector<BuiltinSource> gradingKernels();
std::vector<BuiltinSource> geometryKernels();
std::vector<BuiltinSource> lutKernels();
std::vector<BuiltinSource> readbackKernels();
std::vector<BuiltinSource> colourKernels();

} // namespace OpenCL::kernels
