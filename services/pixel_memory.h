#pragma once
// Memory for the image library's pixels. The library asks for a fresh block for
// every picture it decodes, turns or copies: for a 12-megapixel photo about
// 100 MB, which the kernel maps, zeroes and charges page by page, a fifth of
// the CPU a re-encoding run spends. Large blocks are kept for the next picture
// instead (a bounded amount, given back as soon as a picture of another size
// needs new memory, so keeping never raises the most a run holds), and new
// ones are asked for in huge pages.

#include <cstddef>
#include <mutex>
#include <vector>

namespace rz {

class PixelMemoryPool {
public:
    // Blocks from `largeBlock` bytes up are mapped and kept when released, as
    // long as the kept ones stay within `keptLimit` bytes together.
    PixelMemoryPool(std::size_t largeBlock, std::size_t keptLimit);
    ~PixelMemoryPool();
    PixelMemoryPool(const PixelMemoryPool&) = delete;
    PixelMemoryPool& operator=(const PixelMemoryPool&) = delete;

    // `size` bytes aligned to `alignment` (at most a cache line, 64); nullptr
    // for a size of 0 or beyond reach, or when the system has no memory.
    void* acquire(std::size_t size, std::size_t alignment);
    void release(void* memory);

    std::size_t keptBytes() const;

private:
    struct Kept {
        void* base;
        std::size_t size;
    };
    std::size_t largeBlock_;
    std::size_t keptLimit_;
    mutable std::mutex lock_;
    std::vector<Kept> kept_;  // oldest first
    std::size_t keptBytes_ = 0;
};

// Routes the image library's pixel blocks through one process-wide pool. Must
// run before the library starts (before `MagickWandGenesis`); later calls do
// nothing.
void usePixelMemoryPool();

// Keeps the JPEG codec's working memory (the coefficients of a photo, tens of
// megabytes) in the worker's heap between pictures instead of mapping and
// faulting it in anew for each one. Process-wide; call once at start-up.
void keepCodecMemoryBetweenPictures();

}  // namespace rz
