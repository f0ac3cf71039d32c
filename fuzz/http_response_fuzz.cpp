// Response bytes come straight from whatever answers on the other end of a
// socket. The first input byte picks how the rest is split into receives and
// which rules apply; the rest is the peer's answer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/body_decoder.h"
#include "net/response_head.h"
#include "net/response_reader.h"

namespace {

// Hands out the input in receives of at most `step` bytes, then returns 0 once everything has been
// delivered.
class SplitSource final : public rz::ByteSource {
public:
    SplitSource(std::string_view bytes, size_t step) : bytes_(bytes), step_(step) {}
    long receive(char* buffer, size_t capacity) override {
        if (bytes_.empty())
            return 0;
        size_t n = std::min({capacity, step_, bytes_.size()});
        std::copy_n(bytes_.data(), n, buffer);
        bytes_.remove_prefix(n);
        return static_cast<long>(n);
    }
    // Receives never fail here, so the error code is always 0.
    int lastError() const override { return 0; }

private:
    std::string_view bytes_;
    size_t step_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    rz::ResponseRules rules;
    rules.requestUrl = "http://example.com:8080/a/c";
    // Control byte: 0x40 sets keep-alive, 0x80 selects file bodies with a 4096-byte limit, the low
    // four bits set the redirect count, and the low six bits (overlapping) set the receive size.
    rules.keepAlive = (control & 0x40) != 0;
    rules.texts = (control & 0x80) != 0 ? rz::BodyTexts::File : rz::BodyTexts::Memory;
    rules.bodyLimit = rules.texts == rz::BodyTexts::File ? 4096 : rz::kMaxBodyBytes;
    rules.redirectCount = control & 0x0f;

    // Receive size is 1 + 7 * (control & 0x3f), from 1 to 442 bytes, so head and body boundaries
    // fall at varied offsets.
    SplitSource source(bytes, 1 + (control & 0x3f) * 7);
    rz::MemorySink sink;
    rz::ResponseOutcome outcome = rz::readResponse(source, rules, sink);
    // The stored body must never exceed the limit in force.
    if (static_cast<long long>(sink.body.size()) > rules.bodyLimit)
        __builtin_trap();
    // A failure must carry error text, and any other outcome must carry none.
    if (outcome.kind == rz::ResponseOutcome::Kind::Failed && outcome.errorText.empty()) {
        __builtin_trap();
    }
    if (outcome.kind != rz::ResponseOutcome::Kind::Failed && !outcome.errorText.empty()) {
        __builtin_trap();
    }
    // The limit flag may only be set once the redirect count has reached the maximum.
    if (outcome.redirectLimitReached && rules.redirectCount < rz::kMaxRedirects)
        __builtin_trap();

    // Also parses the raw bytes directly as a response head; the result is ignored.
    rz::parseResponseHead(bytes);
    return 0;
}
