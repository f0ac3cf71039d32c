#pragma once
// What the rest of the program tells the product's web service: errors, the
// start of runs, and the banner pictures it asks for.
//
// Nothing is sent unless a service address is configured (the CMake cache
// variable RORAZERE_REPORT_SERVICE, empty by default). Reports are fire and
// forget: the call queues them and returns at once; one background thread
// sends them, and a failure is dropped without a word.

#include <string>
#include <string_view>
#include <vector>

namespace rz {

// Start-up: the connection pool and the cookie store.
void startReportingClient();

// "" when reports are off.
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
