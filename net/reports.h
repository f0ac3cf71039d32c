#pragma once
// What the rest of the program tells the product's web service: errors, the
// start of runs, and the banner pictures it asks for.
//
// Nothing is sent unless a service address is configured (the CMake cache
// variable RORAZERE_REPORT_SERVICE, empty by default). Reports are fire and
// forget: the call queues them and returns at once; the front end's
// ReportSender sends them on its own thread, and a failure is dropped without
// a word.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "services/run_handle.h"

namespace rz {

// Start-up: the connection pool and the cookie store.
void startReportingClient();

// The queue of reports and the thread that sends them. Each front end owns one
// for as long as it runs; letting it go drops what still waits and waits for
// the report in flight (at most the network timeouts).
class ReportSender {
public:
    // Starts with the service address the program was built with.
    ReportSender();
    ~ReportSender();
    ReportSender(const ReportSender&) = delete;
    ReportSender& operator=(const ReportSender&) = delete;

    // "" when reports are off.
    std::string serviceAddress() const;
    void setServiceAddress(std::string address);

    // Queues a form for `endpoint` below the service address and returns.
    void send(std::string_view endpoint, std::string form);

private:
    struct Report {
        std::string url;
        std::string form;
    };
    void sendUntilStopped(std::stop_token stop);

    mutable std::mutex lock_;
    std::condition_variable_any wake_;
    std::deque<Report> pending_;
    std::string service_;
    // Started with the first report, so a program that sends none has no thread.
    RunHandle thread_;
};

// The sender the functions below use; a front end installs its own for as long
// as it lives, and nothing is sent while none is installed.
void setProcessReportSender(ReportSender* sender);

// "" when reports are off (or no sender is installed).
std::string reportServiceAddress();
void setReportServiceAddress(std::string address);

// An error under a name ("AppCrash", "validateImageMagick", ...) with one text.
// Not for signal handlers: it takes a lock and may start a thread.
void reportError(std::string_view name, std::string_view text);

// A run of the main processor or of a tool (`runName`) is starting.
void reportRunStart(std::string_view runName, long pictureCount);

struct BannerPicture {
    std::string pictureBytes;
    int displayMilliseconds = 0;
};

// The toolbar banner's pictures, in display order. The program has no banner
// content of its own, so the list is empty and the banner area stays hidden.
std::vector<BannerPicture> bannerPictures();

}  // namespace rz
