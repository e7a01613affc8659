#pragma once

#include "imaging/cpu/Resize_Component_NEW.h"
#include "imaging/opencl/Context.h"

#include <string>

namespace OpenCL {
class CLStore;
} // namespace OpenCL

// The two scalers of the OpenCL resize and the names and texts of their generated kernels. Each template
// is instantiated for unsigned char, unsigned short, Imath::half and float samples. Both scalers wait for
// every launch, so the destination is complete when they return 0.
namespace ZarnImageProcessing {

class Context;

// Bilinear (scaler 1) or nearest (scaler 2) over the picture area, then the border bands. 0 on success,
// else the failing call's status (1 when arguments could not be set).
template <typename T>
int Resize_executeScalerOCL(OpenCL::StreamId stream, OpenCL::Context* context, OpenCL::CLStore& store,
                            Resize_Component_NEW::ScalerType scaler, const cl_mem& source, int sourceOffset,
                            const cl_mem& destination, int inWidth, int inHeight, int outWidth, int outHeight,
                            int inChannels, int outChannels, int unused1, int unused2, int unused3,
                            int cropWidth, int cropHeight, int padX, int padY, int offsetX, int offsetY,
                            float wOffsetX, float wOffsetY, float scaleX, float scaleY, bool restricted);

// The separable filter: rows into a transposed float image, then columns into the destination with the
// borders. 0 on success, 1 for a missing table, image, kernel or argument, else the failing launch's status.
template <typename T>
int Resize_executeFilterScalerOCL(Context* processing, OpenCL::Context& context, OpenCL::CLStore& store,
                                  const cl_mem& source, int sourceOffset, const cl_mem& destination,
                                  Resize_Component_NEW::FilterType filter, const void* filterParameter,
                                  int unroll, int dstW, int srcW, int dstH, int srcH, int cropOffsetX,
                                  int cropOffsetY, int offsetX, int offsetY, int padX, int padY, int inWidth,
                                  int outWidth, int outHeight, int inChannels, int dstPixelStride,
                                  int dstChannels, int dstChannelStride, bool downscaleX, bool downscaleY,
                                  float scaleX, float scaleY, float radius, OpenCL::StreamId stream,
                                  bool restricted, bool ppp);

// The kernel of one filter pass: the built-in looping kernel for a reducing pass at unroll 0, else the
// generated one (added to the store when it lacks the name).
template <typename T>
std::string Resize_filterScalarX_kernel_name(OpenCL::CLStore& store, int unroll, int taps, bool ppp,
                                             bool downscale);
template <typename T>
std::string Resize_filterScalarY_kernel_name(OpenCL::CLStore& store, int unroll, int taps, bool ppp,
                                             bool downscale);
template <typename T>
std::string Resize_add_filterScalarX_kernel(OpenCL::CLStore& store, int unroll, int taps, bool ppp,
                                            bool downscale);
template <typename T>
std::string Resize_add_filterScalarY_kernel(OpenCL::CLStore& store, int unroll, int taps, bool ppp,
                                            bool downscale);
template <typename T>
std::string Resize_filterScalarX_kernel_function_name(int unroll, int taps, bool ppp, bool downscale);
template <typename T>
std::string Resize_filterScalarY_kernel_function_name(int unroll, int taps, bool ppp, bool downscale);

} // namespace ZarnImageProcessing
