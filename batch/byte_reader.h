#pragma once
// Random access to the bytes of a picture file or of a buffer in memory, so the
// format sniffer and the header reader run unchanged on both (the fuzz targets
// feed them memory). Every read is positional and bounds-checked: asking past the
// end yields fewer bytes, never a wild read.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rz {

class ByteReader {
public:
    virtual ~ByteReader() = default;
    // Copies up to into.size() bytes starting at `offset`; returns how many exist.
    virtual std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
    virtual std::uint64_t length() const = 0;

    // All of into.size() bytes or false.
    bool readExact(std::uint64_t offset, std::span<std::uint8_t> into) {
        return readAt(offset, into) == into.size();
    }
    std::optional<std::uint8_t> byteAt(std::uint64_t offset) {
        std::uint8_t b = 0;
        if (readAt(offset, {&b, 1}) != 1)
            return std::nullopt;
        return b;
    }
};

class MemoryByteReader final : public ByteReader {
public:
    explicit MemoryByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> into) override;
    std::uint64_t length() const override { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
};

// Reads a regular file through a block cache, so byte-by-byte walks (the GIF
// blocks) cost one system call per block. The file is closed with the reader.
class FileByteReader final : public ByteReader {
public:
    // nullptr when the path cannot be opened for reading or is not a regular file
    // (a folder, a pipe that would block).
    static std::unique_ptr<FileByteReader> open(const std::string& path);
    ~FileByteReader() override;
    FileByteReader(const FileByteReader&) = delete;
    FileByteReader& operator=(const FileByteReader&) = delete;

    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> into) override;
    std::uint64_t length() const override { return length_; }

private:
    FileByteReader(int fd, std::uint64_t length) : fd_(fd), length_(length) {}
    bool fill(std::uint64_t blockStart);

    int fd_;
    std::uint64_t length_;
    std::vector<std::uint8_t> block_;
    std::uint64_t blockStart_ = 0;
};

}  // namespace rz
