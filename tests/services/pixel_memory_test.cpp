/*
 * Tests PixelMemoryPool, which hands out aligned blocks and keeps released ones for reuse, within
 * a byte limit that keptBytes reports. Each test builds its own pool from 16 MiB and 64 MiB and
 * checks what acquire, release and keptBytes return.
 */
#include "services/pixel_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace rz {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(PixelMemoryPool, BlocksOfEverySizeAreAlignedAndWholeToTheLastByte) {
    PixelMemoryPool pool(16 * kMiB, 64 * kMiB);
    // The sizes run from one byte to just over 20 MiB, on both sides of the pool's first
    // constructor value, including sizes that are not multiples of the alignment.
    for (std::size_t size : {std::size_t{1}, std::size_t{64}, std::size_t{4097}, 16 * kMiB - 64,
                             16 * kMiB, 20 * kMiB + 3}) {
        SCOPED_TRACE(size);
        auto* p = static_cast<unsigned char*>(pool.acquire(size, 64));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
        // Writing every byte and reading back the last one shows the block really spans the full
        // size requested.
        std::memset(p, 0xA5, size);
        EXPECT_EQ(p[size - 1], 0xA5);
        pool.release(p);
    }
}

TEST(PixelMemoryPool, TheNextPictureOfTheSameSizeGetsTheKeptBlock) {
    PixelMemoryPool pool(16 * kMiB, 64 * kMiB);
    void* first = pool.acquire(24 * kMiB, 64);
    pool.release(first);
    EXPECT_GE(pool.keptBytes(), 24 * kMiB);
    // The same size requested again gets back the very block just released, and keptBytes falls to
    // 0.
    EXPECT_EQ(pool.acquire(24 * kMiB, 64), first);
    EXPECT_EQ(pool.keptBytes(), 0u);
    // A picture of another size does not take a block much larger than it
    // needs, and what was kept goes back to the system first.
    pool.release(first);
    // The kept 24 MiB block is not handed out for a 17 MiB request. It is returned to the system
    // instead, so keptBytes is 0 again.
    void* small = pool.acquire(17 * kMiB, 64);
    EXPECT_NE(small, first);
    EXPECT_EQ(pool.keptBytes(), 0u);
    pool.release(small);
}

TEST(PixelMemoryPool, KeptMemoryStaysWithinItsLimit) {
    PixelMemoryPool pool(16 * kMiB, 64 * kMiB);
    std::vector<void*> blocks;
    // Five blocks of 24 MiB, 120 MiB in all, are held at once.
    for (int i = 0; i < 5; ++i)
        blocks.push_back(pool.acquire(24 * kMiB, 64));
    // A block past the limit goes straight back to the system.
    pool.release(pool.acquire(100 * kMiB, 64));
    EXPECT_EQ(pool.keptBytes(), 0u);
    for (void* b : blocks)
        pool.release(b);
    // The five releases cannot all be kept, but some of them are, and the total never passes 64
    // MiB.
    EXPECT_LE(pool.keptBytes(), 64 * kMiB);
    EXPECT_GT(pool.keptBytes(), 0u);
}

TEST(PixelMemoryPool, ImpossibleRequestsGetNothing) {
    PixelMemoryPool pool(16 * kMiB, 64 * kMiB);
    // A zero size and a size near SIZE_MAX both get null, as does an alignment of 4096, where 64
    // works; release accepts null.
    EXPECT_EQ(pool.acquire(0, 64), nullptr);
    EXPECT_EQ(pool.acquire(std::numeric_limits<std::size_t>::max() - 10, 64), nullptr);
    EXPECT_EQ(pool.acquire(100, 4096), nullptr);
    pool.release(nullptr);
}

}  // namespace
}  // namespace rz
