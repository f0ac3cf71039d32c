/*
 * Queues report forms and posts them from a background thread. The free functions build
 * url-encoded forms and hand them to the process-wide ReportSender installed by
 * setProcessReportSender. send appends to a bounded queue under lock_ and starts the thread on
 * first use. sendUntilStopped then pops one report at a time and posts it without holding the
 * lock, ignoring responses and failures.
 */
#include "net/reports.h"

#include <atomic>

#include "net/cookie_store.h"
#include "net/http_client.h"
#include "net/socket_pool.h"
#include "net/url_encoding.h"
#include "services/product_site.h"

#ifndef RORAZERE_REPORT_SERVICE
#define RORAZERE_REPORT_SERVICE ""
#endif

namespace rz {
namespace {

// Reports waiting beyond this are dropped: a dead service must not make the
// program hoard memory.
constexpr size_t kMaxQueuedReports = 32;

std::atomic<ReportSender*> gSender{nullptr};

// Keeps everything up to one digit after the decimal point: a value printed as 13.000000 becomes
// 13.0.
std::string versionText() {
    std::string text = std::to_string(kProductVersion);
    return text.substr(0, text.find('.') + 2);  // "13.0"
}

void enqueue(std::string_view endpoint, std::string form) {
    if (ReportSender* sender = gSender.load())
        sender->send(endpoint, std::move(form));
}

}  // namespace

void startReportingClient() {
    socket_pool_init();
    http_cookie_init();
}

ReportSender::ReportSender() : service_(RORAZERE_REPORT_SERVICE) {}

// The queue is emptied first, so a waiting worker finds nothing more to send while the thread
// handle is released.
ReportSender::~ReportSender() {
    {
        std::lock_guard guard(lock_);
        pending_.clear();
    }
    thread_.reset();
}

std::string ReportSender::serviceAddress() const {
    std::lock_guard guard(lock_);
    return service_;
}

void ReportSender::setServiceAddress(std::string address) {
    std::lock_guard guard(lock_);
    service_ = std::move(address);
}

void ReportSender::send(std::string_view endpoint, std::string form) {
    std::lock_guard guard(lock_);
    // A report is dropped when reports are off or kMaxQueuedReports are already waiting; the
    // non-empty check on service_ also makes url.back() valid.
    if (service_.empty() || pending_.size() >= kMaxQueuedReports)
        return;
    std::string url = service_;
    if (url.back() != '/')
        url += '/';
    url += endpoint;
    pending_.push_back(Report{std::move(url), std::move(form)});
    if (!thread_.running()) {
        auto started = RunHandle::start([this](std::stop_token stop) { sendUntilStopped(stop); });
        if (!started) {
            pending_.clear();  // no thread, no reports; the next call tries again
            return;
        }
        thread_ = std::move(*started);
    }
    // Notified while lock_ is held; the worker proceeds once the lock is released.
    wake_.notify_one();
}

void ReportSender::sendUntilStopped(std::stop_token stop) {
    for (;;) {
        Report report;
        {
            std::unique_lock guard(lock_);
            // Returns false only when a stop was requested while the queue is empty, which ends
            // the thread; otherwise a report is waiting at the front.
            if (!wake_.wait(guard, stop, [&] { return !pending_.empty(); }))
                return;
            report = std::move(pending_.front());
            pending_.pop_front();
        }
        // The request runs outside the lock, so send() is never blocked by the network. Keep-alive
        // is asked for only when the pool exists, and the result is discarded.
        std::string cookie = cookieStoreReady() ? cookieHeader(report.url) : std::string();
        httpRequest(report.url, cookie, {}, socketPoolReady(), 0, std::string_view(report.form));
    }
}

void setProcessReportSender(ReportSender* sender) {
    gSender.store(sender);
}

std::string reportServiceAddress() {
    ReportSender* sender = gSender.load();
    return sender ? sender->serviceAddress() : std::string();
}

void setReportServiceAddress(std::string address) {
    if (ReportSender* sender = gSender.load())
        sender->setServiceAddress(std::move(address));
}

void reportError(std::string_view name, std::string_view text) {
    // Name and text are url-encoded; the version text is digits and a point and is added as it is.
    enqueue("error",
            "name=" + urlEncode(name) + "&text=" + urlEncode(text) + "&version=" + versionText());
}

void reportRunStart(std::string_view runName, long pictureCount) {
    enqueue("run", "name=" + urlEncode(runName) + "&count=" + std::to_string(pictureCount) +
                       "&version=" + versionText());
}

std::vector<BannerPicture> bannerPictures() {
    return {};
}

}  // namespace rz
