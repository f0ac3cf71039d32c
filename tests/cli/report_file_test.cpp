#include <gtest/gtest.h>

#include "cli/report_file.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

TEST(ReportFile, JsonStringsEscapeWhatJsonForbidsAndKeepTheRest) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\dir", "\"C:\\\\dir\""},
        {"line\r\nnext\tend", "\"line\\r\\nnext\\tend\""},
        {std::string("nul\0bell\x07"
                     "del\x7f",
                     13),
         "\"nul\\u0000bell\\u0007del\\u007f\""},
        {"/图片/风景.jpg", "\"/图片/风景.jpg\""},
        {"emoji 😀", "\"emoji 😀\""},
        // Bytes that are no UTF-8 (stray continuation bytes of a GBK name, a cut sequence, an
        // overlong '/', a surrogate) each become one U+FFFD, the rest stays.
        {"gbk \xB5\xBC.jpg", "\"gbk \xEF\xBF\xBD\xEF\xBF\xBD.jpg\""},
        {"cut \xE5\x9B", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"over \xC0\xAF", "\"over \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"sur \xED\xA0\x80", "\"sur \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& [text, json] : cases)
        EXPECT_EQ(jsonString(text), json) << text;
}

TEST(ReportFile, OneLinePerPictureFlushedAsItComes) {
    test::TempFolder dir;
    const std::string path = dir.file("report.jsonl");
    ReportFile report;
    ASSERT_TRUE(report.open(path));
    report.add("/in/a.png", "/out/a.jpg", ReportStatus::Written, "");
    report.add("/in/b\".png", "", ReportStatus::Failed, "图片读取失败:\r\n/in/b\".png");
    // Visible before the file is closed: a killed part still leaves its lines.
    EXPECT_EQ(test::readTestFile(path),
              "{\"source\":\"/in/a.png\",\"output\":\"/out/a.jpg\",\"status\":\"written\","
              "\"message\":\"\"}\n"
              "{\"source\":\"/in/b\\\".png\",\"output\":\"\",\"status\":\"failed\","
              "\"message\":\"图片读取失败:\\r\\n/in/b\\\".png\"}\n");
    report.add("/in/c.png", "/out/c.jpg", ReportStatus::Skipped, "");
    EXPECT_TRUE(report.close());
    EXPECT_NE(test::readTestFile(path).find("\"status\":\"skipped\""), std::string::npos);
    EXPECT_FALSE(ReportFile().open(dir.file("no/such/folder/report.jsonl")));
}

}  // namespace
}  // namespace rz
