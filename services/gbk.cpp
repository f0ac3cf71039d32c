/*
 * Converts between UTF-8 and GBK through per-thread iconv descriptors, measures text in GBK bytes,
 * and cuts text to a GBK byte budget one character at a time. Any conversion failure comes back as
 * nullopt.
 */
#include "services/gbk.h"

#include <iconv.h>

#include <cerrno>

namespace rz {
namespace {

// iconv descriptors are not thread-safe and cost a table lookup to open, so each
// thread keeps its own pair.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    std::optional<std::string> convert(std::string_view in) {
        if (!valid())
            return std::nullopt;
        // Clears any shift state a previous call on this thread's descriptor left behind.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset shift state
        std::string out;
        // The buffer starts at twice the input plus 16 bytes; for example, one 3-byte UTF-8
        // character gets a 22-byte buffer for its 2 GBK bytes.
        out.resize(in.size() * 2 + 16);
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        char* outPtr = out.data();
        size_t outLeft = out.size();
        while (inLeft > 0) {
            size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            if (rc != static_cast<size_t>(-1)) {
                // glibc counts irreversible conversions in rc; GBK has none we accept.
                if (rc != 0)
                    return std::nullopt;
                continue;
            }
            // An invalid or incomplete sequence fails the whole conversion; only a full output
            // buffer is retried.
            if (errno != E2BIG)
                return std::nullopt;
            // The buffer doubles, and writing resumes after the bytes already produced, since
            // resize may move the data.
            size_t used = out.size() - outLeft;
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = out.size() - used;
        }
        // Trims the unused tail so the result holds only converted bytes.
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t cd_;
};

Converter& toGbk() {
    thread_local Converter c("GBK", "UTF-8");
    return c;
}

Converter& fromGbk() {
    thread_local Converter c("UTF-8", "GBK");
    return c;
}

// Length in bytes of the UTF-8 sequence starting with `lead`; 0 for a stray byte.
std::size_t utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    // 0xC3 >> 5 is 6, so a 0xC3 lead starts a 2-byte sequence; continuation bytes 0x80 to 0xBF
    // match no pattern and give 0.
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 0;
}

}  // namespace

std::optional<std::string> utf8ToGbk(std::string_view utf8) {
    return toGbk().convert(utf8);
}

std::optional<std::string> gbkToUtf8(std::string_view gbk) {
    return fromGbk().convert(gbk);
}

std::optional<std::size_t> gbkByteLength(std::string_view utf8) {
    bool ascii = true;
    for (unsigned char c : utf8) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    // GBK stores ASCII as the same single bytes, so pure ASCII skips iconv.
    if (ascii)
        return utf8.size();
    auto gbk = utf8ToGbk(utf8);
    if (!gbk)
        return std::nullopt;
    return gbk->size();
}

bool fitsGbk(std::string_view utf8) {
    return gbkByteLength(utf8).has_value();
}

std::string cutToGbkBytes(std::string_view utf8, std::size_t maxBytes) {
    std::size_t used = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t len = utf8SequenceLength(static_cast<unsigned char>(utf8[pos]));
        // A stray lead byte or a sequence cut off at the end stops the prefix there.
        if (len == 0 || pos + len > utf8.size())
            break;
        std::size_t cost = 1;
        if (len > 1) {
            auto one = utf8ToGbk(utf8.substr(pos, len));
            if (!one)
                break;
            cost = one->size();
        }
        // With maxBytes 2, "a中b" keeps only "a": "a" costs 1, and 中 would bring the total to 3.
        if (used + cost > maxBytes)
            break;
        used += cost;
        pos += len;
    }
    return std::string(utf8.substr(0, pos));
}

std::string gbkRefusalText(std::string_view what) {
    std::string text = "以下内容含有无法用 GBK 编码保存的字符，请修改后重试：\r\n";
    text += what;
    return text;
}

}  // namespace rz
