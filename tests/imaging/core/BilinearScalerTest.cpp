#include "imaging/core/BilinearScaler.h"

#include <Imath/half.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

namespace {

// A source whose last element ends where an unreadable page begins: a read past the image faults.
template <typename T> class PageEndSource
{
public:
    explicit PageEndSource(std::size_t elements) : bytes(elements * sizeof(T))
    {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        span = (bytes + page - 1) / page * page + page;
        base = static_cast<char*>(mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base + span - page, page, PROT_NONE);
        data = reinterpret_cast<T*>(base + span - page - bytes);
    }
    ~PageEndSource() { munmap(base, span); }
    PageEndSource(const PageEndSource&) = delete;
    PageEndSource& operator=(const PageEndSource&) = delete;

    T* data = nullptr;

private:
    std::size_t bytes, span = 0;
    char* base = nullptr;
};

template <typename T> class BilinearScalerTypedTest : public ::testing::Test
{
};
using Types = ::testing::Types<unsigned short, float, Imath::half, unsigned char>;
TYPED_TEST_SUITE(BilinearScalerTypedTest, Types);

// Enlarging and reducing an image that ends at the edge of readable memory: the scaler reads the last
// pixel without touching what follows it, and the bottom-right output is built from that pixel (the
// weights' rounding may truncate it a code lower).
TYPED_TEST(BilinearScalerTypedTest, ReadsNothingPastTheLastSourcePixel)
{
    using T = TypeParam;
    struct Case
    {
        int sw, sh, dw, dh;
    };
    for (const Case c : {Case{7, 5, 13, 9}, Case{9, 6, 4, 3}, Case{1, 1, 3, 2}}) {
        PageEndSource<T> source(static_cast<std::size_t>(c.sw) * c.sh * 3);
        for (int k = 0; k < c.sw * c.sh * 3; ++k)
            source.data[k] = T(static_cast<float>(k % 200 + 10));
        std::vector<T> out(static_cast<std::size_t>(c.dw) * c.dh * 3, T(0));
        Effect::BilinearScalerSetup setup;
        setup.source = source.data;
        setup.sourceRowStride = c.sw * 3;
        setup.sourceElements = static_cast<long long>(c.sw) * c.sh * 3;
        setup.destination = out.data();
        setup.destinationWidth = c.dw;
        setup.destinationHeight = c.dh;
        setup.frameWidthCrop = c.sw;
        setup.frameHeightCrop = c.sh;
        setup.scaleX = static_cast<float>(c.sw) / static_cast<float>(c.dw);
        setup.scaleY = static_cast<float>(c.sh) / static_cast<float>(c.dh);
        setup.wOffsetX = 0.5f - 0.5f / setup.scaleX;
        setup.wOffsetY = 0.5f - 0.5f / setup.scaleY;
        Effect::BilinearScaler<T>(setup).scaleRows(0, c.dh);
        // Far enough right and down every tap is the last pixel.
        const std::size_t last = (static_cast<std::size_t>(c.sw) * c.sh - 1) * 3;
        if (c.dw <= c.sw)
            continue;
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(static_cast<float>(out[out.size() - 3 + ch]), static_cast<float>(source.data[last + ch]), 1.0f)
                << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
    }
}

} // namespace
