/*
 * Serves positional reads from a span in memory or from an open file. The file reader keeps one
 * cached block aligned to kBlockSize and refills it whenever a read falls outside it, so a run of
 * nearby reads costs one pread loop per block.
 */
#include "batch/byte_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rz {
namespace {

// Blocks start at multiples of this: a read at offset 70000 loads the block that starts at 65536.
constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

std::size_t MemoryByteReader::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    if (offset >= bytes_.size())
        return 0;
    std::size_t n = std::min<std::uint64_t>(into.size(), bytes_.size() - offset);
    std::memcpy(into.data(), bytes_.data() + offset, n);
    return n;
}

std::unique_ptr<FileByteReader> FileByteReader::open(const std::string& path) {
    // O_NONBLOCK: opening a FIFO that happens to carry a picture name must not hang.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    // fstat on the opened descriptor checks the very file that will be read, not the path a second
    // time.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileByteReader>(
        new FileByteReader(fd, static_cast<std::uint64_t>(st.st_size)));
}

FileByteReader::~FileByteReader() {
    ::close(fd_);
}

// Retries pread after EINTR and stops at end of file or on another error, so the block may be
// shorter than kBlockSize; returns false when nothing was read.
bool FileByteReader::fill(std::uint64_t blockStart) {
    block_.resize(kBlockSize);
    std::size_t got = 0;
    while (got < kBlockSize) {
        ssize_t n =
            pread(fd_, block_.data() + got, kBlockSize - got, static_cast<off_t>(blockStart + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    block_.resize(got);
    blockStart_ = blockStart;
    return got > 0;
}

// Reads never go past the size taken at open; a read spanning two blocks refills once per block.
std::size_t FileByteReader::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    std::size_t copied = 0;
    while (copied < into.size()) {
        std::uint64_t at = offset + copied;
        if (at >= length_)
            break;
        if (at < blockStart_ || at >= blockStart_ + block_.size()) {
            if (!fill(at - at % kBlockSize))
                break;
            if (at >= blockStart_ + block_.size())
                break;
        }
        std::size_t inBlock = static_cast<std::size_t>(at - blockStart_);
        std::size_t n = std::min(into.size() - copied, block_.size() - inBlock);
        std::memcpy(into.data() + copied, block_.data() + inBlock, n);
        copied += n;
    }
    return copied;
}

}  // namespace rz
