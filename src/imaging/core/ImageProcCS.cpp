/*
 * Maps a status code to a fixed English text by using its number as an index into a table.
 */
#include "imaging/core/ImageProcCS.h"

namespace ZarnImageProcessing {

const char* GetImageProcessingComponentStatusString(ImageProcCS code)
{
    // The order must follow the enum's numbers: code 4 picks the fifth entry, "Transfer Error". A
    // new code needs its text at the same position.
    static const char* const texts[] = {"Success",
                                        "Out of GPU Memory",
                                        "Out of Pinned Memory",
                                        "Out of RAM/Memory",
                                        "Transfer Error",
                                        "Kernel Execution Error",
                                        "Event Error",
                                        "PixelType Conversion Error",
                                        "Not Ready",
                                        "Invalid Image",
                                        "Invalid Parameter",
                                        "Unsupported PixelType",
                                        "Unknown",
                                        "Error"};
    // Negative numbers and numbers from 14 up are caught before the lookup and read like code 12.
    const int index = static_cast<int>(code);
    if (index < 0 || index >= static_cast<int>(sizeof(texts) / sizeof(texts[0])))
        return "Unknown";
    return texts[index];
}

} // namespace ZarnImageProcessing
