/*
 * Copies the name, compute units and global memory size of the OpenCL devices into plain records,
 * having the context prepare its device list first if it is not ready.
 */
#include "imaging/metal/OpenCLDeviceList.h"

#ifdef PELLIX_METAL_WITH_OPENCL
#include "imaging/opencl/Context.h"
#endif

namespace Metal {

std::vector<OpenCLDeviceRecord> defaultOpenCLDeviceList()
{
    std::vector<OpenCLDeviceRecord> list;
#ifdef PELLIX_METAL_WITH_OPENCL
    OpenCL::Context cl;
    if (!cl.isDeviceListReady())
        cl.initPreContextInfo(false);
    for (const auto& device : cl.devices())
        list.push_back({device.name, device.computeUnits, device.globalMemSize});
#endif
    return list;
}

} // namespace Metal
