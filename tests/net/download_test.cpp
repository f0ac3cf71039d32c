/*
 * Checks httpDownload end to end against a scripted local server. A chunked body and a redirected
 * one are both written to the target file, and the in-memory body stays empty. Failed downloads
 * leave the folder as it was, and a target in a missing folder fails before any connection is
 * made. Each test gets a fresh temporary folder and a server whose handler picks its reply by the
 * prefix of the request line.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "net/http_client.h"
#include "net/net_settings.h"
#include "net/script_server.h"
#include "net/socket_pool.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

using namespace std::chrono_literals;
using test::okReply;
using test::ScriptReply;
using test::ScriptServer;
using test::ServedRequest;
using test::statusReply;

// Sorting lets a test compare the whole folder listing with one vector, so any extra file left
// beside the target would also show up.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        socket_pool_init();
        // These are the connect, receive and whole-exchange timeouts, in the order the client
        // tests shrink them.
        setNetTimeouts({2000ms, 2000ms, 30000ms});
    }

    test::TempFolder folder;
    ScriptServer server{[](const ServedRequest& r) {
        std::string line = r.requestLine();
        if (line.rfind("GET /banner.png", 0) == 0) {
            ScriptReply reply;
            // The body is sent in two pieces, split right after the first chunk's data, so the
            // client must join chunks across receives; the file gets 4 + 3 = 7 bytes.
            reply.pieces = {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n\x89PNG",
                            "\r\n3\r\nabc\r\n0\r\n\r\n"};
            return reply;
        }
        if (line.rfind("GET /moved", 0) == 0) {
            ScriptReply reply;
            // A keep-alive redirect whose 9-byte body must be read past, never written into the
            // file.
            reply.pieces = {
                "HTTP/1.1 302 Found\r\nLocation: /banner.png\r\nConnection: keep-alive\r\n"
                "Content-Length: 9\r\n\r\nnot this!"};
            return reply;
        }
        if (line.rfind("GET /cut", 0) == 0) {
            ScriptReply reply;
            // Announces 10 bytes, sends 3 and closes, giving a short body.
            reply.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"};
            reply.after = ScriptReply::After::Close;
            return reply;
        }
        return statusReply("HTTP/1.1 404 Not Found");
    }};
};

TEST_F(DownloadTest, WholeBodyLandsInTheFile) {
    std::string target = folder.file("banner.png");
    // Both paths write the same target, so the second run replaces the first file and the folder
    // still holds only banner.png.
    for (const char* path : {"/banner.png", "/moved"}) {
        HttpResponse response = httpDownload(server.url(path), target);
        ASSERT_TRUE(response.ok) << response.errorText;
        EXPECT_EQ(response.body, "");
        EXPECT_EQ(test::readTestFile(target), "\x89PNGabc");
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"banner.png"});
    }
}

TEST_F(DownloadTest, FailedDownloadLeavesNoPartialFile) {
    std::string target = folder.file("new.png");
    HttpResponse missing = httpDownload(server.url("/missing"), target);
    EXPECT_EQ(missing.errorText, "404 Not Found - 文件不存在");
    HttpResponse cut = httpDownload(server.url("/cut"), target, {}, {}, false);
    EXPECT_EQ(cut.errorText, "文件大小:10, 实际接收到的文件大小:3, ret:0, errno:0");
    EXPECT_TRUE(namesIn(folder.path()).empty());

    // A target that already exists must survive a failed download unchanged.
    std::string older = folder.file("old.png");
    test::writeTestFile(older, "older picture");
    EXPECT_FALSE(httpDownload(server.url("/cut"), older).ok);
    EXPECT_EQ(test::readTestFile(older), "older picture");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"old.png"});
}

TEST_F(DownloadTest, UnwritableFolderFailsBeforeConnecting) {
    HttpResponse response =
        httpDownload(server.url("/banner.png"), folder.file("no/such/folder/x.png"));
    EXPECT_EQ(response.errorClass, kHttpRequestNotMade);
    EXPECT_EQ(response.errorText, "fopen() failed");
    // Zero connections shows the file is opened before the server is contacted.
    EXPECT_EQ(server.connectionCount(), 0);
}

}  // namespace
}  // namespace rz
