#include "services/pixel_memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#include <wand/MagickWand.h>

namespace rz {
namespace {

// Every block starts with this, one cache line before what the caller gets, so
// that a release knows how the block was made.
struct alignas(64) BlockHeader {
    std::uint64_t tag;
    void* base;
    std::size_t size;  // mapped bytes; 0 for a block from the heap
};
constexpr std::uint64_t kBlockTag = 0x7278706978656c73ULL;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

void* userPart(BlockHeader* header) {
    return header + 1;
}

BlockHeader* headerOf(void* memory) {
    return static_cast<BlockHeader*>(memory) - 1;
}

}  // namespace

PixelMemoryPool::PixelMemoryPool(std::size_t largeBlock, std::size_t keptLimit)
    : largeBlock_(largeBlock), keptLimit_(keptLimit) {}

PixelMemoryPool::~PixelMemoryPool() {
    for (const Kept& k : kept_)
        munmap(k.base, k.size);
}

void* PixelMemoryPool::acquire(std::size_t size, std::size_t alignment) {
    if (size == 0 || alignment > alignof(BlockHeader) ||
        size > std::numeric_limits<std::size_t>::max() - kHugePage - sizeof(BlockHeader))
        return nullptr;
    const std::size_t bytes = size + sizeof(BlockHeader);
    if (bytes < largeBlock_) {
        void* base = nullptr;
        if (posix_memalign(&base, alignof(BlockHeader), bytes) != 0)
            return nullptr;
        auto* header = new (base) BlockHeader{kBlockTag, base, 0};
        return userPart(header);
    }
    const std::size_t mapped = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    std::vector<Kept> dropped;
    {
        // The smallest kept block that fits without wasting more than a quarter.
        std::lock_guard guard(lock_);
        auto best = kept_.end();
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->size >= mapped && it->size - mapped <= mapped / 4 &&
                (best == kept_.end() || it->size < best->size))
                best = it;
        if (best != kept_.end()) {
            Kept k = *best;
            kept_.erase(best);
            keptBytes_ -= k.size;
            return userPart(new (k.base) BlockHeader{kBlockTag, k.base, k.size});
        }
        // Pictures of another size are coming: what is kept goes back before
        // more is mapped, so keeping never adds to the most a run holds.
        dropped.swap(kept_);
        keptBytes_ = 0;
    }
    for (const Kept& k : dropped)
        munmap(k.base, k.size);
    void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    // Fewer, larger pages: a photo's pixels then cost hundreds of faults, not
    // tens of thousands. Only advice; without it the block works the same.
    madvise(base, mapped, MADV_HUGEPAGE);
    return userPart(new (base) BlockHeader{kBlockTag, base, mapped});
}

void PixelMemoryPool::release(void* memory) {
    if (!memory)
        return;
    BlockHeader* header = headerOf(memory);
    if (header->tag != kBlockTag) {
        // Given out before the pool was in place: the library's own way.
        std::free(memory);
        return;
    }
    header->tag = 0;
    void* base = header->base;
    const std::size_t size = header->size;
    if (size == 0) {
        std::free(base);
        return;
    }
    std::vector<Kept> dropped;
    {
        std::lock_guard guard(lock_);
        if (size <= keptLimit_) {
            // The oldest kept blocks make room for this one: the next picture is
            // most likely the size of the last.
            while (keptBytes_ + size > keptLimit_) {
                dropped.push_back(kept_.front());
                keptBytes_ -= kept_.front().size;
                kept_.erase(kept_.begin());
            }
            kept_.push_back({base, size});
            keptBytes_ += size;
        } else {
            dropped.push_back({base, size});
        }
    }
    for (const Kept& k : dropped)
        munmap(k.base, k.size);
}

std::size_t PixelMemoryPool::keptBytes() const {
    std::lock_guard guard(lock_);
    return keptBytes_;
}

namespace {

// What the library may keep between pictures: the pixels of two 12-megapixel
// photos and a turned copy of each, well within the run's memory budget.
PixelMemoryPool& processPool() {
    static PixelMemoryPool* pool =
        new PixelMemoryPool(std::size_t{16} << 20, std::size_t{384} << 20);
    return *pool;
}

// The library hands its handler the size in bytes and the alignment (its
// cache line), whatever the handler type's parameter names suggest.
void* acquireForLibrary(const size_t size, const size_t alignment) {
    return processPool().acquire(size, alignment);
}

void releaseForLibrary(void* memory) {
    processPool().release(memory);
}

}  // namespace

void keepCodecMemoryBetweenPictures() {
    // The allocator's own limit for mapping a block (it rises to 32 MB at most)
    // leaves the encoder's coefficient buffer of a 12-megapixel photo mapped,
    // unmapped and faulted in page by page again for every picture: a few ms a
    // photo of system time. Blocks below 64 MB come from the heap instead, and
    // up to 128 MB of free heap stays for the next picture; larger blocks (huge
    // pictures) are mapped and given back at once as before.
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 128 << 20);
    });
}

void usePixelMemoryPool() {
    static std::once_flag once;
    std::call_once(once,
                   [] { SetMagickAlignedMemoryMethods(acquireForLibrary, releaseForLibrary); });
}

}  // namespace rz
