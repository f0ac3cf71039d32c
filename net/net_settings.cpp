/*
 * Holds the client's timeouts and the product-domain fallback as process-wide state that any
 * thread can read. The three timeouts are separate atomics in milliseconds; the fallback sits
 * under a mutex because its strings cannot be swapped atomically.
 */
#include "net/net_settings.h"

#include <atomic>
#include <mutex>

#ifndef RORAZERE_REPORT_DOMAIN
#define RORAZERE_REPORT_DOMAIN ""
#endif
#ifndef RORAZERE_REPORT_FALLBACK_ADDRESS
#define RORAZERE_REPORT_FALLBACK_ADDRESS ""
#endif

namespace rz {
namespace {

using std::chrono::milliseconds;

// Each field is its own atomic; no lock groups the three together.
std::atomic<long long> connectMs{10000};
std::atomic<long long> sendReceiveMs{10000};
std::atomic<long long> exchangeMs{300000};

std::mutex& fallbackLock() {
    static std::mutex lock;
    return lock;
}

ProductDomainFallback& fallbackValue() {
    // Built on first use from the build-time macros; their empty defaults mean no fallback.
    static ProductDomainFallback value{RORAZERE_REPORT_DOMAIN, RORAZERE_REPORT_FALLBACK_ADDRESS};
    return value;
}

}  // namespace

NetTimeouts netTimeouts() {
    return {milliseconds(connectMs.load()), milliseconds(sendReceiveMs.load()),
            milliseconds(exchangeMs.load())};
}

void setNetTimeouts(const NetTimeouts& timeouts) {
    connectMs = timeouts.connect.count();
    sendReceiveMs = timeouts.sendReceive.count();
    exchangeMs = timeouts.exchange.count();
}

ProductDomainFallback productDomainFallback() {
    std::lock_guard<std::mutex> guard(fallbackLock());
    return fallbackValue();
}

void setProductDomainFallback(const ProductDomainFallback& fallback) {
    std::lock_guard<std::mutex> guard(fallbackLock());
    fallbackValue() = fallback;
}

}  // namespace rz
