#pragma once
// Turns the bytes that follow a response head into the body, by whichever
// framing the head announced: a length, chunks, or "until the peer closes".
// Works on any sequence of buffers, so it runs the same on a socket and on a
// memory buffer; memory stays bounded whatever the peer sends.

#include <string>
#include <string_view>

namespace rz {

// Where the body goes (memory, a file, nowhere).
class BodySink {
public:
    // Forget what an earlier attempt wrote; false when that is impossible.
    virtual bool restart() = 0;
    virtual bool append(std::string_view bytes) = 0;

protected:
    virtual ~BodySink() = default;
};

class MemorySink final : public BodySink {
public:
    bool restart() override {
        body.clear();
        return true;
    }
    bool append(std::string_view bytes) override {
        body.append(bytes);
        return true;
    }
    std::string body;
};

class DiscardSink final : public BodySink {
public:
    bool restart() override { return true; }
    bool append(std::string_view) override { return true; }
};

// Longest line of a chunked body (size line or trailer) kept while waiting for
// its end.
inline constexpr size_t kChunkLineBytes = 8192;

enum class BodyFailureKind {
    None,
    LongerThanAnnounced,  // more bytes than Content-Length
    ClosedEarly,          // length framing, the input ended first
    BadChunk,             // a size line that is not a size, a size past the limit,
                          // or chunk data not followed by CR LF
    ChunkLineTooLong,     // no line end within kChunkLineBytes
    ChunkReadFailed,      // chunked framing, the input ended first
    TooLarge,             // until-close framing, more than the limit arrived
    ReadFailed,           // until-close framing, a receive failed
    SinkFailed,           // the sink refused the bytes
};

struct BodyFailure {
    BodyFailureKind kind = BodyFailureKind::None;
    long long chunkSize = -1;  // BadChunk: the size read, -1 when it was not a number
    long long received = 0;    // body bytes taken (for LongerThanAnnounced and TooLarge,
                               // counting the bytes that broke the limit)
    long long held = 0;        // bytes read but not yet turned into body
    long ret = 0;              // result of the receive that ended the input
    int error = 0;             // its errno
};

class BodyDecoder {
public:
    enum class Framing { Length, Chunked, UntilClose };
    enum class State { More, Done, Failed };

    // `length` counts for Length framing only; `limit` bounds the chunked and
    // until-close bodies (the caller checks an announced length beforehand).
    BodyDecoder(Framing framing, long long length, long long limit, BodySink& sink);

    State feed(std::string_view bytes);
    // The input ended: `ret` 0 when the peer closed, < 0 with `error` when a
    // receive failed.
    State endOfInput(long ret, int error);

    State state() const { return state_; }
    const BodyFailure& failure() const { return failure_; }
    long long received() const { return received_; }
    // Bytes that arrived after a complete chunked body.
    long long excess() const { return excess_; }

private:
    enum class ChunkStep { SizeLine, Data, DataEnd, Trailer };

    State fail(BodyFailureKind kind);
    bool take(std::string_view bytes);
    State feedChunked(std::string_view bytes);
    bool finishSizeLine();

    Framing framing_;
    long long length_;
    long long limit_;
    BodySink& sink_;
    State state_ = State::More;
    BodyFailure failure_;
    long long received_ = 0;
    long long excess_ = 0;

    ChunkStep step_ = ChunkStep::SizeLine;
    std::string line_;
    long long chunkLeft_ = 0;
    long long chunkSize_ = 0;
    int crlfSeen_ = 0;
    size_t trailerBytes_ = 0;
};

}  // namespace rz
