/*
 * Exercises readResponse and parseResponseHead with no network. PiecesSource feeds scripted pieces
 * through the ByteSource interface, and readFrom collects the outcome plus the body a MemorySink
 * received. Table-driven tests run every body framing both whole and byte by byte, and match each
 * failure's exact text. Others probe the 10 MiB limit on both sides, switch to the download
 * wording with a lower limit, resolve redirects against the request URL and cap endless interim
 * answers. The last test checks the parsed head fields directly.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "net/response_reader.h"

namespace rz {
namespace {

// Hands out the given pieces one receive at a time, then ends the input the
// way `endRet` says (0: the peer closed; -1: a receive timed out).
class PiecesSource final : public ByteSource {
public:
    // endRet is what each receive returns once every piece is used up, and it also decides
    // lastError.
    PiecesSource(std::vector<std::string> pieces, long endRet = 0)
        : pieces_(std::move(pieces)), endRet_(endRet) {}

    // Hands out at most one piece per call, so piece boundaries become receive boundaries. A piece
    // longer than capacity spreads over several calls, and empty pieces are skipped.
    long receive(char* buffer, size_t capacity) override {
        ++receives;
        while (next_ < pieces_.size() && offset_ == pieces_[next_].size()) {
            ++next_;
            offset_ = 0;
        }
        // Keeps returning endRet on every later call, so a reader that tries again sees the same
        // end.
        if (next_ == pieces_.size())
            return endRet_;
        size_t n = std::min(capacity, pieces_[next_].size() - offset_);
        std::copy_n(pieces_[next_].data() + offset_, n, buffer);
        offset_ += n;
        return static_cast<long>(n);
    }
    // EAGAIN is 11 on Linux, which is why texts for sources ending with -1 show errno:11.
    int lastError() const override { return endRet_ < 0 ? EAGAIN : 0; }

    // Counts calls, so a test can show the reader stopped without asking for later pieces.
    int receives = 0;

private:
    std::vector<std::string> pieces_;
    long endRet_;
    size_t next_ = 0;
    size_t offset_ = 0;
};

// One piece per byte is the finest split the reader's framing logic can face.
std::vector<std::string> bytewise(const std::string& text) {
    std::vector<std::string> pieces;
    for (char c : text)
        pieces.emplace_back(1, c);
    return pieces;
}

struct Read {
    ResponseOutcome outcome;
    std::string body;
};

Read readFrom(PiecesSource& source, ResponseRules rules = {}) {
    // A default URL with a port and a two-level path gives relative redirects something to resolve
    // against.
    if (rules.requestUrl.empty())
        rules.requestUrl = "http://example.com:8080/a/c";
    MemorySink sink;
    Read read;
    // The sink keeps whatever body the reader delivered, so tests can check that a redirect's body
    // was left out.
    read.outcome = readResponse(source, rules, sink);
    read.body = sink.body;
    return read;
}

Read readFrom(std::vector<std::string> pieces, long endRet = 0, ResponseRules rules = {}) {
    PiecesSource source(std::move(pieces), endRet);
    return readFrom(source, rules);
}

const std::string kChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

TEST(ResponseReader, BodiesByEveryFramingWhateverThePacketBoundaries) {
    struct Case {
        const char* name;
        std::string response;
        std::string body;
        // Whether the connection may be kept afterwards. It is false when the body runs until
        // close, or when the server says Connection: close in any letter case.
        bool reusable;
    } cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "hello", true},
        {"empty", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", "", true},
        {"chunked",
         kChunked + "5\r\nhello\r\n1A;ext=1\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\nX-T: 1\r\n\r\n",
         "helloabcdefghijklmnopqrstuvwxyz", true},
        {"until close", "HTTP/1.1 200 OK\r\n\r\nto the end", "to the end", false},
        {"connection close", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: CLOSE\r\n\r\nok",
         "ok", false},
        {"interim answer first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok", true},
        {"lower-case names",
         "HTTP/1.1 200 OK\r\ncontent-length:3\r\ncontent-type: text/plain\r\n\r\nabc", "abc", true},
    };
    for (const Case& c : cases) {
        for (bool split : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (split ? ", byte by byte" : ", one piece"));
            // std::vector{c.response} makes a list with the whole response as one piece.
            Read read = readFrom(split ? bytewise(c.response) : std::vector{c.response});
            ASSERT_EQ(read.outcome.kind, ResponseOutcome::Kind::Body) << read.outcome.errorText;
            EXPECT_EQ(read.body, c.body);
            EXPECT_EQ(read.outcome.connectionReusable, c.reusable);
        }
    }
}

// In the oversized-redirect row, the quoted head stops after 512 bytes: 31 up to the slash plus
// 481 p's. The ffffffff row shows the size read as 4294967295, and a size that is not hexadecimal
// as -1.
TEST(ResponseReader, FailuresCarryTheirTexts) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        long endRet;
        std::string text;
    } cases[] = {
        {"head never ends",
         {"HTTP/1.1 200 OK\r\nX: " + std::string(20000, 'a')},
         0,
         "读取 HTTP_BUFFER_SIZE 字节, 还没有读取完整个 HTTP Head."},
        {"no answer", {}, -1, "读取 HTTP Head 时出错: 已读取:0, ret:-1, errno:11"},
        {"compressed",
         {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 1\r\n\r\nx"},
         0,
         "暂不支持处理 header.contentEncoding:gzip"},
        {"10485761 announced",
         {"HTTP/1.1 200 OK\r\nContent-Length: 10485761\r\n\r\n"},
         -1,
         "header.contentLength: 10485761, 大于10M"},
        {"longer than announced",
         {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef"},
         0,
         "读取的数据大小:6, http header 返回的 Content-Length:3"},
        {"longer than announced, later",
         {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nab", "cd"},
         0,
         "读取的数据大小:4, http header 返回的 Content-Length:3"},
        {"closed early",
         {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc"},
         0,
         "读取失败3: body大小:9, 实际接收到的body大小:3, ret:0, errno:0"},
        {"chunk size ffffffff",
         {kChunked + "ffffffff\r\nabc"},
         0,
         "不正常: 这里就有问题了, chunksize:4294967295"},
        {"chunk size not hexadecimal",
         {kChunked + "xyz\r\n"},
         0,
         "不正常: 这里就有问题了, chunksize:-1"},
        {"chunk without its CR LF",
         {kChunked + "3\r\nabcX\r\n0\r\n\r\n"},
         0,
         "不正常: 这里就有问题了, chunksize:3"},
        {"chunk size line never ends",
         {kChunked + std::string(9000, '0')},
         0,
         "读取完 HTTP_BUFFER_SIZE 长度, 也没有找到 chunk 最后一个结束符"},
        {"chunks end too soon",
         {kChunked + "3\r\nabc\r\n", "1"},
         -1,
         "读取chunk最后的结束符时出错: syCount:3, bufferSize:1, ret:-1, errno:11"},
        {"too long until close",
         {"HTTP/1.1 200 OK\r\n\r\n", std::string(kMaxBodyBytes, 'x'), "y"},
         0,
         "header.contentLength: -1, readTotal:10485761 > 10M"},
        {"not found", {"HTTP/1.1 404 Not Found\r\n\r\n"}, 0, "404 Not Found - 文件不存在"},
        {"other status",
         {"HTTP/1.1 500 Internal Server Error\r\nX: y\r\n\r\n"},
         0,
         "返回错误的http状态码:\nHTTP/1.1 500 Internal Server Error\r\nX: y"},
        {"not http", {"SSH-2.0-OpenSSH\r\n\r\n"}, 0, "返回错误的http状态码:\nSSH-2.0-OpenSSH"},
        {"unreadable length",
         {"HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n"},
         0,
         "无法识别的 header.contentLength:\nHTTP/1.1 200 OK\r\nContent-Length: 12abc"},
        {"redirect target over 512 bytes",
         {"HTTP/1.1 302 Found\r\nLocation: /" + std::string(512, 'p') + "\r\n\r\n"},
         0,
         "返回错误的http状态码:\nHTTP/1.1 302 Found\r\nLocation: /" + std::string(481, 'p')},
        {"redirect without target",
         {"HTTP/1.1 302 Found\r\n\r\n"},
         0,
         "返回错误的http状态码:\nHTTP/1.1 302 Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // endRet -1 makes the source report a timeout once its pieces are spent, and 0 makes it
        // report a close.
        Read read = readFrom(c.pieces, c.endRet);
        EXPECT_EQ(read.outcome.kind, ResponseOutcome::Kind::Failed);
        EXPECT_EQ(read.outcome.errorText, c.text);
        // No failure in the table leaves the connection reusable.
        EXPECT_FALSE(read.outcome.connectionReusable);
    }
}

TEST(ResponseReader, TooLargeBodyIsRefusedBeforeItIsRead) {
    PiecesSource source(
        {"HTTP/1.1 200 OK\r\nContent-Length: 10485761\r\n\r\n", std::string(1000, 'x')});
    Read read = readFrom(source);
    EXPECT_EQ(read.outcome.errorText, "header.contentLength: 10485761, 大于10M");
    // One receive means the body piece was never asked for, so the head alone decided the refusal.
    EXPECT_EQ(source.receives, 1);

    // Exactly kMaxBodyBytes, 10485760, is still accepted and read in full.
    Read exact = readFrom(
        {"HTTP/1.1 200 OK\r\nContent-Length: 10485760\r\n\r\n", std::string(kMaxBodyBytes, 'x')});
    EXPECT_EQ(exact.outcome.kind, ResponseOutcome::Kind::Body);
    EXPECT_EQ(exact.body.size(), 10485760u);
}

TEST(ResponseReader, DownloadWordingOfBodyFailures) {
    ResponseRules rules;
    rules.texts = BodyTexts::File;
    // Uses the file wording with a limit of 100 bytes, so the announced 101 is one over.
    rules.bodyLimit = 100;
    struct Case {
        std::vector<std::string> pieces;
        std::string text;
    } cases[] = {
        {{"HTTP/1.1 200 OK\r\nContent-Length: 101\r\n\r\n"},
         "header.contentLength: 101, >允许的最大值: 100"},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc"},
         "文件大小:9, 实际接收到的文件大小:3, ret:0, errno:0"},
        {{kChunked + "3\r\nabc\r\n"},
         "(fileSize:-1, readTotal:3), (header.isChunked:1, isChunkReceiveCompleted:0)"},
        {{"HTTP/1.1 200 OK\r\n\r\n" + std::string(101, 'x')},
         "(fileSize:-1, readTotal:101), (header.isChunked:0, isChunkReceiveCompleted:0)"},
    };
    for (const Case& c : cases) {
        // Takes the row index from the pointer difference, since these cases carry no names.
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        Read read = readFrom(c.pieces, 0, rules);
        EXPECT_EQ(read.outcome.errorText, c.text);
    }
}

TEST(ResponseReader, RedirectsResolveTheirTargetAndStopAtTheLimit) {
    ResponseRules rules;
    rules.requestUrl = "http://example.com:8080/a/c";
    Read relative =
        readFrom({"HTTP/1.1 302 Found\r\nLocation: d\r\nContent-Length: 0\r\n\r\n"}, 0, rules);
    EXPECT_EQ(relative.outcome.kind, ResponseOutcome::Kind::Redirect);
    EXPECT_EQ(relative.outcome.redirectTarget, "http://example.com:8080/a/d");
    // Kept only when the server says keep-alive in so many words.
    EXPECT_FALSE(relative.outcome.connectionReusable);

    Read kept = readFrom({"HTTP/1.0 301 Moved\r\nLocation: /b\r\nConnection: keep-alive\r\n"
                          "Content-Length: 4\r\n\r\nmove"},
                         0, rules);
    EXPECT_EQ(kept.outcome.redirectTarget, "http://example.com:8080/b");
    EXPECT_TRUE(kept.outcome.connectionReusable);
    // The redirect's own 4-byte body is read past but never handed to the sink.
    EXPECT_EQ(kept.body, "");

    // Already at the limit, one more redirect fails and sets redirectLimitReached.
    rules.redirectCount = kMaxRedirects;
    Read limit = readFrom({"HTTP/1.1 302 Found\r\nLocation: /b\r\n\r\n"}, 0, rules);
    EXPECT_EQ(limit.outcome.errorText, "HTTP连继跳转已超过允许的次数。");
    EXPECT_TRUE(limit.outcome.redirectLimitReached);
}

TEST(ResponseReader, EndlessInterimAnswersAreCutOff) {
    std::string response;
    // Forty interim answers are more than the reader accepts, and the failure quotes a 100 head.
    for (int i = 0; i < 40; ++i)
        response += "HTTP/1.1 100 Continue\r\n\r\n";
    Read read = readFrom({response});
    EXPECT_EQ(read.outcome.errorText, "返回错误的http状态码:\nHTTP/1.1 100 Continue");
}

TEST(ResponseHead, SummarisesTheHeaderLines) {
    // The media type drops its parameters and the charset loses its quotes. Location is trimmed of
    // spaces, and chunked is found at the end of a coding list.
    ResponseHead head = parseResponseHead(
        "HTTP/1.1 302 Found\r\nContent-Type: text/html; Charset=\"GBK\"\r\n"
        "Set-Cookie: a=1\r\nSet-Cookie: b=2; Path=/\r\nLocation:  /next \r\n"
        "Transfer-Encoding: gzip, chunked\r\nConnection: keep-alive\r\n\r\n");
    EXPECT_EQ(head.statusCode, 302);
    EXPECT_EQ(head.mediaType, "text/html");
    EXPECT_EQ(head.charset, "GBK");
    EXPECT_EQ(head.location, "/next");
    EXPECT_TRUE(head.chunked);
    EXPECT_EQ(head.connection, "keep-alive");
    // -1 means no Content-Length header was seen.
    EXPECT_EQ(head.contentLength, -1);
    EXPECT_EQ(head.setCookies, (std::vector<std::string>{"a=1", "b=2; Path=/"}));

    // Two Content-Length headers, or a negative one, mark the length invalid. An overflowing value
    // stays above kMaxBodyBytes, so a reader would refuse it.
    EXPECT_FALSE(
        parseResponseHead("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n")
            .contentLengthValid);
    EXPECT_FALSE(
        parseResponseHead("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n").contentLengthValid);
    EXPECT_EQ(
        parseResponseHead("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n")
                .contentLength > kMaxBodyBytes,
        true);
    // HTTP/2 and a four-digit code both give status 0.
    EXPECT_EQ(parseResponseHead("HTTP/2 200\r\n\r\n").statusCode, 0);
    EXPECT_EQ(parseResponseHead("HTTP/1.1 2000 OK\r\n\r\n").statusCode, 0);
}

}  // namespace
}  // namespace rz
