#pragma once
// Reads one HTTP response from a byte source: the head within its fixed
// buffer, interim "100 Continue" heads, the status rules, and the body by its
// framing. The source is a socket in the client and a memory buffer in tests
// and the fuzzer, so both run the same code.

#include <string>
#include <string_view>

#include "net/body_decoder.h"
#include "net/response_head.h"

namespace rz {

inline constexpr size_t kHeadBufferBytes = 8192;      // HTTP_BUFFER_SIZE
inline constexpr long long kMaxBodyBytes = 10485760;  // 10 MiB
inline constexpr int kMaxRedirects = 8;

class ByteSource {
public:
    // > 0: bytes received; 0: the peer closed; < 0: failure, `lastError()` tells why.
    virtual long receive(char* buffer, size_t capacity) = 0;
    virtual int lastError() const = 0;

protected:
    virtual ~ByteSource() = default;
};

// Which wording the body errors take: the request into memory or the download
// into a file.
enum class BodyTexts { Memory, File };

struct ResponseRules {
    std::string_view requestUrl;  // for relative Location values
    bool keepAlive = true;        // asked for by the request
    int redirectCount = 0;        // redirects already followed
    long long bodyLimit = kMaxBodyBytes;
    BodyTexts texts = BodyTexts::Memory;
};

struct ResponseOutcome {
    enum class Kind { Body, Redirect, Failed };
    Kind kind = Kind::Failed;
    std::string errorText;  // Failed: always an exchange (class 2) error
    bool redirectLimitReached = false;
    std::string redirectTarget;       // Redirect: the resolved address
    bool connectionReusable = false;  // the connection may carry another exchange
    ResponseHead head;                // the final head (empty when none was read)
};

ResponseOutcome readResponse(ByteSource& source, const ResponseRules& rules, BodySink& sink);

}  // namespace rz
