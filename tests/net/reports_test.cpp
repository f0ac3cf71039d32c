#include <gtest/gtest.h>

#include <atomic>

#include "net/net_settings.h"
#include "net/reports.h"
#include "net/script_server.h"

namespace rz {
namespace {

using namespace std::chrono_literals;
using test::okReply;
using test::ScriptServer;
using test::ServedRequest;

TEST(Reports, OffUnlessAServiceIsConfigured) {
    EXPECT_EQ(reportServiceAddress(), "");
    reportError("AppCrash", "exceptionCode:0xb");  // goes nowhere, returns at once
    EXPECT_TRUE(bannerPictures().empty());
}

TEST(Reports, SentInTheBackgroundWithoutHoldingTheCaller) {
    startReportingClient();
    setNetTimeouts({2000ms, 5000ms, 30000ms});
    std::atomic<bool> release{false};
    ScriptServer server([&](const ServedRequest& r) {
        // The first report is held unanswered until the caller has moved on.
        if (r.requestLine().find("/error") != std::string::npos) {
            while (!release)
                std::this_thread::sleep_for(5ms);
        }
        return okReply("");
    });
    setReportServiceAddress(server.url("/svc"));

    reportError("validateImageMagick", "no coder\r\nfolder: /opt/图");
    reportRunStart("convert", 12);
    ASSERT_TRUE(server.waitForRequests(1, 5s));
    release = true;
    ASSERT_TRUE(server.waitForRequests(2, 5s));

    auto requests = server.requests();
    EXPECT_EQ(requests[0].requestLine(), "POST /svc/error HTTP/1.1");
    EXPECT_EQ(requests[0].body,
              "name=validateImageMagick&text=no+coder%0D%0Afolder%3A+%2Fopt%2F%E5%9B%BE"
              "&version=13.0");
    EXPECT_EQ(requests[1].requestLine(), "POST /svc/run HTTP/1.1");
    EXPECT_EQ(requests[1].body, "name=convert&count=12&version=13.0");
}

}  // namespace
}  // namespace rz
