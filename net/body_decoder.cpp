/*
 * Decodes a response body piece by piece under one of three framings and hands each body byte to a
 * BodySink as it arrives. The caller passes each received buffer to feed. For chunked framing,
 * feed runs a state machine of size line, data, CR LF after the data, and trailer, and keeps a
 * partial line in line_ across calls. endOfInput decides whether the end of input completes the
 * body or is a failure. fail records the details in failure_ before the state becomes Failed, and
 * from then on every call returns Failed.
 */
#include "net/body_decoder.h"
#include "services/ascii_text.h"

#include <algorithm>

namespace rz {
namespace {

// The size of a chunk-size line ("1a", "1a;name=value", "1a  "), -1 when it is
// not one. Sizes beyond 60 bits saturate; the limit check refuses them anyway.
long long parseChunkSize(std::string_view line) {
    // Extensions after ';' and trailing blanks and tabs are dropped. For example, "1a;x=y  "
    // reduces to "1a", which is 26; a line with nothing left is not a size.
    line = line.substr(0, line.find(';'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    if (line.empty())
        return -1;
    constexpr long long kCeiling = 1LL << 60;
    long long size = 0;
    for (char c : line) {
        int digit = hexDigitValue(c);
        if (digit < 0)
            return -1;
        size = size >= kCeiling ? kCeiling : size * 16 + digit;
    }
    return size;
}

}  // namespace

BodyDecoder::BodyDecoder(Framing framing, long long length, long long limit, BodySink& sink)
    : framing_(framing), length_(length), limit_(limit), sink_(sink) {
    // A Length body of zero or negative length is complete before any byte arrives.
    if (framing_ == Framing::Length && length_ <= 0)
        state_ = State::Done;
}

BodyDecoder::State BodyDecoder::fail(BodyFailureKind kind) {
    failure_.kind = kind;
    // For these two kinds the caller has already stored a count that includes the offending bytes,
    // so it is not overwritten here.
    if (kind != BodyFailureKind::LongerThanAnnounced && kind != BodyFailureKind::TooLarge) {
        failure_.received = received_;
    }
    state_ = State::Failed;
    return state_;
}

// Empty pieces never reach the sink, and received_ counts only bytes the sink accepted. On refusal
// the decoder is already Failed when this returns false.
bool BodyDecoder::take(std::string_view bytes) {
    if (bytes.empty())
        return true;
    if (!sink_.append(bytes)) {
        fail(BodyFailureKind::SinkFailed);
        return false;
    }
    received_ += static_cast<long long>(bytes.size());
    return true;
}

BodyDecoder::State BodyDecoder::feed(std::string_view bytes) {
    if (state_ == State::Failed)
        return state_;
    // Bytes after a complete chunked body are only counted in excess(). After a complete Length
    // body they are a failure, reported with the total including the extra bytes.
    if (state_ == State::Done) {
        if (bytes.empty())
            return state_;
        if (framing_ == Framing::Chunked) {
            excess_ += static_cast<long long>(bytes.size());
            return state_;
        }
        failure_.received = received_ + static_cast<long long>(bytes.size());
        return fail(BodyFailureKind::LongerThanAnnounced);
    }
    auto size = static_cast<long long>(bytes.size());
    switch (framing_) {
        case Framing::Length:
            // With length 10, 8 received and a 5-byte buffer, 13 exceeds 10. The decoder fails
            // with received 13, and none of the 5 bytes reach the sink.
            if (received_ + size > length_) {
                failure_.received = received_ + size;
                return fail(BodyFailureKind::LongerThanAnnounced);
            }
            if (!take(bytes))
                return state_;
            if (received_ == length_)
                state_ = State::Done;
            return state_;
        case Framing::UntilClose:
            if (received_ + size > limit_) {
                failure_.received = received_ + size;
                return fail(BodyFailureKind::TooLarge);
            }
            // The result is not needed: on a sink failure take has already set Failed, which
            // state_ returns.
            take(bytes);
            return state_;
        case Framing::Chunked:
            return feedChunked(bytes);
    }
    return state_;
}

// line_ holds the whole line including its "\n". The size must also fit what the limit still
// allows: with limit 100 and 90 received, "10\r\n" asks for 16, which is over 10, so it fails with
// chunkSize 16. A zero size leads to the trailer.
bool BodyDecoder::finishSizeLine() {
    // line_ ends with "\n"; the size line must end with CR LF.
    std::string_view line(line_);
    if (line.size() < 2 || line[line.size() - 2] != '\r') {
        failure_.chunkSize = -1;
        fail(BodyFailureKind::BadChunk);
        return false;
    }
    long long size = parseChunkSize(line.substr(0, line.size() - 2));
    line_.clear();
    if (size < 0 || size > limit_ - received_) {
        failure_.chunkSize = size;
        fail(BodyFailureKind::BadChunk);
        return false;
    }
    chunkSize_ = size;
    chunkLeft_ = size;
    crlfSeen_ = 0;
    step_ = size == 0 ? ChunkStep::Trailer : ChunkStep::Data;
    return true;
}

BodyDecoder::State BodyDecoder::feedChunked(std::string_view bytes) {
    // Each pass consumes part of the buffer for the current step. The loop ends when the buffer is
    // used up or the state leaves More.
    while (!bytes.empty() && state_ == State::More) {
        switch (step_) {
            case ChunkStep::SizeLine:
            case ChunkStep::Trailer: {
                size_t newline = bytes.find('\n');
                // count includes the newline. room is what line_ may still grow by; with 8190
                // bytes held, room is 2.
                size_t count = newline == std::string_view::npos ? bytes.size() : newline + 1;
                size_t room = kChunkLineBytes - std::min(line_.size(), kChunkLineBytes);
                if (step_ == ChunkStep::Trailer) {
                    // The trailer as a whole, not just each line, stays within bounds.
                    room =
                        std::min(room, kChunkLineBytes - std::min(trailerBytes_, kChunkLineBytes));
                }
                // The check comes before appending, so line_ never grows past kChunkLineBytes.
                if (count > room)
                    return fail(BodyFailureKind::ChunkLineTooLong);
                line_.append(bytes.substr(0, count));
                bytes.remove_prefix(count);
                // There is no line end yet, so the partial line waits in line_ for the next feed.
                if (newline == std::string_view::npos)
                    break;
                if (step_ == ChunkStep::SizeLine) {
                    if (!finishSizeLine())
                        return state_;
                } else {
                    // Trailer bytes add up across lines, blank line included. The blank "\r\n"
                    // ends the body, and whatever follows in this buffer is excess.
                    trailerBytes_ += line_.size();
                    bool blank = line_ == "\r\n";
                    line_.clear();
                    if (blank) {
                        state_ = State::Done;
                        excess_ += static_cast<long long>(bytes.size());
                    }
                }
                break;
            }
            case ChunkStep::Data: {
                // Data takes at most what is left of the current chunk; the rest of the buffer
                // goes on to the CR LF step.
                auto count = static_cast<size_t>(
                    std::min<long long>(chunkLeft_, static_cast<long long>(bytes.size())));
                if (!take(bytes.substr(0, count)))
                    return state_;
                bytes.remove_prefix(count);
                chunkLeft_ -= static_cast<long long>(count);
                if (chunkLeft_ == 0)
                    step_ = ChunkStep::DataEnd;
                break;
            }
            case ChunkStep::DataEnd: {
                // CR and then LF are checked one byte at a time, with crlfSeen_ remembering
                // progress, so the pair may be split across two feeds.
                char expected = crlfSeen_ == 0 ? '\r' : '\n';
                if (bytes.front() != expected) {
                    failure_.chunkSize = chunkSize_;
                    return fail(BodyFailureKind::BadChunk);
                }
                bytes.remove_prefix(1);
                if (++crlfSeen_ == 2)
                    step_ = ChunkStep::SizeLine;
                break;
            }
        }
    }
    return state_;
}

BodyDecoder::State BodyDecoder::endOfInput(long ret, int error) {
    // Only an unfinished body is judged here. For Length and Chunked framing any end is a failure,
    // and held reports the partial chunk line. Until-close framing is complete exactly when the
    // peer closed (ret 0).
    if (state_ != State::More)
        return state_;
    failure_.ret = ret;
    failure_.error = error;
    switch (framing_) {
        case Framing::Length:
            return fail(BodyFailureKind::ClosedEarly);
        case Framing::Chunked:
            failure_.held = static_cast<long long>(line_.size());
            return fail(BodyFailureKind::ChunkReadFailed);
        case Framing::UntilClose:
            if (ret == 0) {
                state_ = State::Done;
                return state_;
            }
            return fail(BodyFailureKind::ReadFailed);
    }
    return state_;
}

}  // namespace rz
