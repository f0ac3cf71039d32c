#include "net/reports.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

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

struct Report {
    std::string url;
    std::string form;
};

struct ReportQueue {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Report> pending;
    bool senderStarted = false;
    std::string service = RORAZERE_REPORT_SERVICE;
};

// Never destroyed: the sender thread is detached and may outlive main().
ReportQueue& queue() {
    static auto* theQueue = new ReportQueue;
    return *theQueue;
}

void sendForever() {
    ReportQueue& q = queue();
    for (;;) {
        Report report;
        {
            std::unique_lock<std::mutex> guard(q.lock);
            q.wake.wait(guard, [&] { return !q.pending.empty(); });
            report = std::move(q.pending.front());
            q.pending.pop_front();
        }
        std::string cookie = cookieStoreReady() ? cookieHeader(report.url) : std::string();
        httpRequest(report.url, cookie, {}, socketPoolReady(), 0, std::string_view(report.form));
    }
}

std::string versionText() {
    std::string text = std::to_string(kProductVersion);
    return text.substr(0, text.find('.') + 2);  // "13.0"
}

void enqueue(std::string_view endpoint, std::string form) {
    ReportQueue& q = queue();
    std::lock_guard<std::mutex> guard(q.lock);
    if (q.service.empty() || q.pending.size() >= kMaxQueuedReports)
        return;
    std::string url = q.service;
    if (url.back() != '/')
        url += '/';
    url += endpoint;
    q.pending.push_back(Report{std::move(url), std::move(form)});
    if (!q.senderStarted) {
        try {
            std::thread(sendForever).detach();
            q.senderStarted = true;
        } catch (const std::system_error&) {
            q.pending.clear();  // no thread, no reports; the next call tries again
            return;
        }
    }
    q.wake.notify_one();
}

}  // namespace

void startReportingClient() {
    socket_pool_init();
    http_cookie_init();
}

std::string reportServiceAddress() {
    std::lock_guard<std::mutex> guard(queue().lock);
    return queue().service;
}

void setReportServiceAddress(std::string address) {
    std::lock_guard<std::mutex> guard(queue().lock);
    queue().service = std::move(address);
}

void reportError(std::string_view name, std::string_view text) {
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
