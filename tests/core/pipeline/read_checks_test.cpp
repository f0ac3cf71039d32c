/*
 * Checks how processPicture reports pictures it cannot fully read: pictures the image library
 * fails to decode become read failures, and a cut-off JPEG is processed from what could be read.
 * The fixture starts the image library, loads the reader presets into a PipelineContext and
 * installs a recording channel, so each test can inspect the lines the pipeline logged.
 * expectLogWithReason checks the shared layout of those lines: a header, the source path, then the
 * library's reason on one line.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/pipeline/process_picture.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

class ReadChecks : public ::testing::Test {
protected:
    void SetUp() override {
        test::startImageLibraryForTests();
        context.settings = readerPresets();
    }
    std::string fixture(const std::string& name, const std::string& bytes) {
        std::string path = dir.file(name);
        test::writeTestFile(path, bytes);
        return path;
    }
    // The log entry must be the header line, the path, and the library's reason
    // alone on the last line.
    void expectLogWithReason(const std::string& log, const std::string& header,
                             const std::string& path) {
        const std::string start = header + ":\r\n" + path + "\r\n";
        // rfind with position 0 is a starts-with test; ASSERT stops here so the substr below never
        // runs on a log shorter than the expected start.
        ASSERT_EQ(log.rfind(start, 0), 0u) << log;
        const std::string reason = log.substr(start.size());
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
        EXPECT_EQ(reason.find(" @ "), std::string::npos) << reason;
    }

    test::TempFolder dir;
    test::RecordingChannel channel;
    // Members are built in declaration order, so channel must stay declared above installed, which
    // takes a reference to it.
    test::ScopedProcessChannel installed{channel};
    PipelineContext context;
};

TEST_F(ReadChecks, PicturesTheLibraryFailsToDecodeAreReadFailuresWithItsReason) {
    for (const test::NamedBytes& picture : test::unreadablePictures()) {
        SCOPED_TRACE(picture.name);
        const std::string source = fixture(picture.name, picture.bytes);
        // Each picture runs twice: once written to a file and once with an empty output path,
        // which hands the picture back; both runs must fail the same way.
        for (const std::string& output : {dir.file("out.jpg"), std::string()}) {
            // Cleared per run so the single-log check counts only this run's lines.
            channel.clear();
            ProcessedPicture result = processPicture(context, source, output, 0, 0);
            EXPECT_EQ(result.outcome, ProcessOutcome::Failed);
            EXPECT_EQ(result.picture, nullptr);
            ASSERT_EQ(channel.logs().size(), 1u);
            expectLogWithReason(channel.logs()[0], "图片读取失败", source);
        }
        // Neither run may leave an output file behind, and the source bytes must be unchanged.
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.jpg")));
        EXPECT_EQ(test::readTestFile(source), picture.bytes);
    }
}

TEST_F(ReadChecks, ACutOffJpegIsProcessedWithItsWarningLogged) {
    const std::string bytes = test::truncatedJpegBytes();
    const std::string source = fixture("cut.jpg", bytes);

    // Written to a file, the damaged JPEG still counts as written and its log goes straight to the
    // channel.
    EXPECT_EQ(processPicture(context, source, dir.file("out.jpg"), 0, 0).outcome,
              ProcessOutcome::Written);
    EXPECT_EQ(test::inspectPicture(dir.file("out.jpg")).width, 200u);
    ASSERT_EQ(channel.logs().size(), 1u);
    expectLogWithReason(channel.logs()[0], "图片已损坏，已按读出的部分处理", source);

    // Handed back, the caller learns of the damage and decides: into a folder it
    // logs the same line, over the original it refuses (the batch run's part).
    channel.clear();
    // An empty output path hands the picture back and reports the damage instead of logging it.
    ProcessedPicture handedBack = processPicture(context, source, "", 0, 0);
    EXPECT_EQ(handedBack.outcome, ProcessOutcome::HandedBack);
    ASSERT_TRUE(handedBack.damage.has_value());
    // damagedOriginalKeptText builds the line from the reported damage; the channel itself stays
    // empty in this mode.
    expectLogWithReason(damagedOriginalKeptText(source, *handedBack.damage),
                        "图片已损坏，未覆盖原图", source);
    EXPECT_TRUE(channel.logs().empty());
    EXPECT_EQ(test::readTestFile(source), bytes);
}

}  // namespace
}  // namespace rz
