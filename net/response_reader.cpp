/*
 * Reads one HTTP response from a ByteSource and decides what the client does with it. readResponse
 * collects the head, skips interim 1xx heads, parses it and then branches on the status. A 200
 * body is streamed through a BodyDecoder into the caller's sink. A 301 or 302 yields a resolved
 * redirect target, and its body is read off and discarded when the connection is to be kept. Any
 * other status becomes an error text. Bytes received past the head go to the decoder before any
 * further receive.
 */
#include "net/response_reader.h"

#include <memory>

#include "net/url.h"
#include "services/ascii_text.h"

namespace rz {
namespace {

// A peer that answers with endless interim responses is cut off here.
constexpr int kMaxInterimHeads = 16;
constexpr size_t kReceiveBytes = 16384;

ResponseOutcome failed(std::string text) {
    ResponseOutcome outcome;
    outcome.errorText = std::move(text);
    return outcome;
}

// "%.512s" of the head, without splitting a UTF-8 character.
std::string headExcerpt(const std::string& text) {
    if (text.size() <= 512)
        return text;
    size_t end = 512;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls before a lead byte: if
    // a three-byte character starts at offset 511, the excerpt is 511 bytes long.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string statusErrorText(const ResponseHead& head) {
    return "返回错误的http状态码:\n" + headExcerpt(head.text);
}

// 101 is not skipped as interim; it reaches the final status handling and ends as a status error.
bool isInterim(int status) {
    return status >= 100 && status < 200 && status != 101;
}

// The download text names the configured limit, while the memory text names a fixed 10M.
std::string tooLargeText(long long length, const ResponseRules& rules) {
    if (rules.texts == BodyTexts::File) {
        return formatText("header.contentLength: %llu, >允许的最大值: %lld",
                          static_cast<unsigned long long>(length), rules.bodyLimit);
    }
    return formatText("header.contentLength: %llu, 大于10M",
                      static_cast<unsigned long long>(length));
}

std::string bodyFailureText(const BodyDecoder& decoder, const ResponseHead& head,
                            const ResponseRules& rules) {
    const BodyFailure& f = decoder.failure();
    bool file = rules.texts == BodyTexts::File;
    // The download reports every incomplete or oversized chunked or
    // until-close body with one summary line.
    std::string summary = formatText(
        "(fileSize:%lld, readTotal:%lld), (header.isChunked:%d, isChunkReceiveCompleted:%d)",
        head.contentLength, f.received, head.chunked ? 1 : 0, 0);
    switch (f.kind) {
        case BodyFailureKind::LongerThanAnnounced:
            return formatText("读取的数据大小:%lld, http header 返回的 Content-Length:%lld",
                              f.received, head.contentLength);
        case BodyFailureKind::ClosedEarly:
            if (file) {
                return formatText("文件大小:%lld, 实际接收到的文件大小:%lld, ret:%ld, errno:%d",
                                  head.contentLength, f.received, f.ret, f.error);
            }
            return formatText(
                "读取失败3: body大小:%lld, 实际接收到的body大小:%lld, ret:%ld, errno:%d",
                head.contentLength, f.received, f.ret, f.error);
        case BodyFailureKind::BadChunk:
            return formatText("不正常: 这里就有问题了, chunksize:%lld", f.chunkSize);
        case BodyFailureKind::ChunkLineTooLong:
            return "读取完 HTTP_BUFFER_SIZE 长度, 也没有找到 chunk 最后一个结束符";
        case BodyFailureKind::ChunkReadFailed:
            if (file)
                return summary;
            return formatText(
                "读取chunk最后的结束符时出错: syCount:%lld, bufferSize:%lld, ret:%ld, errno:%d",
                f.received, f.held, f.ret, f.error);
        case BodyFailureKind::TooLarge:
            if (file)
                return summary;
            return formatText("header.contentLength: %lld, readTotal:%lld > 10M",
                              head.contentLength, f.received);
        case BodyFailureKind::ReadFailed:
            if (file)
                return summary;
            return formatText("读取失败: 实际接收到的body大小:%lld, ret:%ld, errno:%d", f.received,
                              f.ret, f.error);
        case BodyFailureKind::SinkFailed:
            return "fwrite() fail";
        case BodyFailureKind::None:
            break;
    }
    return {};
}

// Chunked framing wins over a Content-Length; without either, the body runs until the peer closes.
BodyDecoder::Framing framingOf(const ResponseHead& head) {
    if (head.chunked)
        return BodyDecoder::Framing::Chunked;
    if (head.contentLength >= 0)
        return BodyDecoder::Framing::Length;
    return BodyDecoder::Framing::UntilClose;
}

// Feeds `leftover`, then receives until the body is complete or broken.
void receiveBody(ByteSource& source, BodyDecoder& decoder, std::string_view leftover) {
    // The bytes left over from the head buffer go in first; the receive buffer is allocated only
    // if they did not finish the body.
    decoder.feed(leftover);
    if (decoder.state() != BodyDecoder::State::More)
        return;
    auto buffer = std::make_unique<char[]>(kReceiveBytes);
    while (decoder.state() == BodyDecoder::State::More) {
        long n = source.receive(buffer.get(), kReceiveBytes);
        if (n <= 0) {
            // A zero return (the peer closed) or a negative one ends the input; the error code is
            // read only for a negative return and is 0 otherwise.
            decoder.endOfInput(n, n < 0 ? source.lastError() : 0);
            return;
        }
        decoder.feed(std::string_view(buffer.get(), static_cast<size_t>(n)));
    }
}

}  // namespace

ResponseOutcome readResponse(ByteSource& source, const ResponseRules& rules, BodySink& sink) {
    std::string buffer;
    buffer.reserve(kHeadBufferBytes);
    auto chunk = std::make_unique<char[]>(kHeadBufferBytes);
    ResponseHead head;
    std::string leftover;
    for (int interim = 0;; ++interim) {
        size_t searched = 0;
        size_t end;
        // Each search restarts three bytes before the old end of the buffer, so a CRLFCRLF split
        // across two receives is still found without rescanning everything.
        while ((end = buffer.find("\r\n\r\n", searched)) == std::string::npos) {
            if (buffer.size() >= kHeadBufferBytes) {
                return failed("读取 HTTP_BUFFER_SIZE 字节, 还没有读取完整个 HTTP Head.");
            }
            searched = buffer.size() < 3 ? 0 : buffer.size() - 3;
            // Receives at most the space left below kHeadBufferBytes, so the head buffer never
            // grows past it; a zero or negative return fails the whole response.
            long n = source.receive(chunk.get(), kHeadBufferBytes - buffer.size());
            if (n <= 0) {
                return failed(formatText("读取 HTTP Head 时出错: 已读取:%zu, ret:%ld, errno:%d",
                                         buffer.size(), n, n < 0 ? source.lastError() : 0));
            }
            buffer.append(chunk.get(), static_cast<size_t>(n));
        }
        head = parseResponseHead(std::string_view(buffer).substr(0, end + 4));
        leftover = buffer.substr(end + 4);
        if (!isInterim(head.statusCode))
            break;
        // interim counts the heads already skipped: the first 16 interim heads are dropped, and a
        // 17th fails with a status error.
        if (interim >= kMaxInterimHeads)
            return failed(statusErrorText(head));
        // An interim answer is forgotten; what followed it starts the next head.
        buffer = leftover;
    }

    ResponseOutcome outcome;
    outcome.head = head;
    const int status = head.statusCode;
    // Only an explicit close refuses reuse; a missing Connection header counts as keeping the
    // connection.
    bool serverKeeps = !equalsIgnoringAsciiCase(head.connection, "close");

    if (status == 200) {
        // Any Content-Encoding other than identity (in any case) is refused before the body is
        // read, because the body is stored as received.
        if (!head.contentEncoding.empty() &&
            !equalsIgnoringAsciiCase(head.contentEncoding, "identity")) {
            outcome.errorText = "暂不支持处理 header.contentEncoding:" + head.contentEncoding;
            return outcome;
        }
        if (!head.contentLengthValid) {
            outcome.errorText = "无法识别的 header.contentLength:\n" + headExcerpt(head.text);
            return outcome;
        }
        auto framing = framingOf(head);
        // A declared length above the limit fails at once; chunked and until-close bodies are
        // bounded by the decoder as they arrive.
        if (framing == BodyDecoder::Framing::Length && head.contentLength > rules.bodyLimit) {
            outcome.errorText = tooLargeText(head.contentLength, rules);
            return outcome;
        }
        BodyDecoder decoder(framing, head.contentLength, rules.bodyLimit, sink);
        receiveBody(source, decoder, leftover);
        if (decoder.state() != BodyDecoder::State::Done) {
            outcome.errorText = bodyFailureText(decoder, head, rules);
            return outcome;
        }
        outcome.kind = ResponseOutcome::Kind::Body;
        // A body that ran to the peer's close leaves nothing to reuse, and bytes
        // after a chunked body would be misread as the next answer.
        outcome.connectionReusable = rules.keepAlive && serverKeeps &&
                                     framing != BodyDecoder::Framing::UntilClose &&
                                     decoder.excess() == 0;
        return outcome;
    }

    // Only 301 and 302 with a Location header redirect; other statuses such as 303 or 307, and a
    // 302 without Location, fall through to the status error.
    if ((status == 301 || status == 302) && !head.location.empty()) {
        // The limit is checked before the target, so only this case sets redirectLimitReached,
        // which tells runRequest not to retry.
        if (rules.redirectCount >= kMaxRedirects) {
            outcome.errorText = "HTTP连继跳转已超过允许的次数。";
            outcome.redirectLimitReached = true;
            return outcome;
        }
        // A cut-off address would lead somewhere else than the server meant.
        if (head.location.size() > kMaxRedirectTargetBytes) {
            outcome.errorText = statusErrorText(head);
            return outcome;
        }
        outcome.kind = ResponseOutcome::Kind::Redirect;
        outcome.redirectTarget = resolveLocation(rules.requestUrl, head.location);
        // The connection is kept only when the server said so explicitly, and
        // only once the redirect's own body has been read off it.
        if (rules.keepAlive && !head.connection.empty() && serverKeeps && head.contentLengthValid) {
            auto framing = framingOf(head);
            if (framing != BodyDecoder::Framing::UntilClose &&
                head.contentLength <= rules.bodyLimit) {
                DiscardSink discard;
                BodyDecoder decoder(framing, head.contentLength, rules.bodyLimit, discard);
                receiveBody(source, decoder, leftover);
                outcome.connectionReusable =
                    decoder.state() == BodyDecoder::State::Done && decoder.excess() == 0;
            }
        }
        return outcome;
    }

    // 404 gets its own text; every other status, including 2xx statuses other than 200, gets the
    // head excerpt.
    if (status == 404) {
        outcome.errorText = "404 Not Found - 文件不存在";
        return outcome;
    }
    outcome.errorText = statusErrorText(head);
    return outcome;
}

}  // namespace rz
