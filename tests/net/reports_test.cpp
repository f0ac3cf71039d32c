#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

// Installs a sender of the test's own for as long as the test runs.
class InstalledSender {
public:
    InstalledSender() { setProcessReportSender(&sender); }
    ~InstalledSender() { setProcessReportSender(nullptr); }
    ReportSender sender;
};

TEST(Reports, SentInTheBackgroundWithoutHoldingTheCaller) {
    startReportingClient();
    InstalledSender installed;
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

TEST(Reports, LettingTheSenderGoDropsWhatWaitsAndEndsItsThread) {
    startReportingClient();
    setNetTimeouts({2000ms, 5000ms, 30000ms});
    std::atomic<bool> release{false};
    ScriptServer server([&](const ServedRequest&) {
        while (!release)
            std::this_thread::sleep_for(5ms);
        return okReply("");
    });
    std::jthread answer;
    {
        ReportSender sender;
        sender.setServiceAddress(server.url("/svc"));
        for (int i = 0; i < 5; ++i)
            sender.send("run", "n=" + std::to_string(i));
        ASSERT_TRUE(server.waitForRequests(1, 5s));
        // The one in flight is answered while the owner is already letting go.
        answer = std::jthread([&] {
            std::this_thread::sleep_for(50ms);
            release = true;
        });
    }
    EXPECT_TRUE(release);  // the owner waited for the report in flight
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(Reports, NothingIsSentWithoutAnInstalledSender) {
    EXPECT_EQ(reportServiceAddress(), "");
    setReportServiceAddress("http://127.0.0.1:9/svc");  // no sender: nowhere to keep it
    EXPECT_EQ(reportServiceAddress(), "");
    reportRunStart("main", 1);
}

}  // namespace
}  // namespace rz
