/*
 * Gathers the pictures of a tool run and, when an output folder is given, builds the mirrored
 * folder tree their results go into. The source folder's own matches come first, then the output
 * root is created, then subfolders are walked in the order collectSubfolders returns, each adding
 * its files and getting its mirror. A file's target is the output folder plus the file's folder
 * path below the source. Each failure shows its message through the user channel before returning.
 */
#include "tools/tool_files.h"

#include <cerrno>
#include <filesystem>

#include "batch/folders.h"
#include "services/ascii_text.h"
#include "services/file_system.h"
#include "tools/tool_texts.h"

namespace rz {
namespace {

// The part of `path` below `sourceFolder`, with its leading slash ("" for the
// folder itself).
std::string belowSource(std::string_view path, std::string_view sourceFolder) {
    // Only a strict prefix counts; the source folder itself maps to "", so its files land directly
    // in the output root.
    if (path.size() > sourceFolder.size() && path.starts_with(sourceFolder))
        return std::string(path.substr(sourceFolder.size()));
    return {};
}

std::string folderOf(std::string_view path) {
    // A name without a slash has an empty folder.
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? std::string_view{}
                                                       : path.substr(0, slash));
}

void showFolderFailure(UserChannel& channel, const char* format, const std::string& folder,
                       int error) {
    channel.showMessage(formatText(format, folder.c_str(), error), "错误", MessageIcon::Error);
}

}  // namespace

std::string withoutTrailingSlash(std::string_view path) {
    std::string out(path);
    // Stops at one character so "/" survives; "a//" becomes "a".
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

int createToolFolder(const std::string& folder) {
    if (folderExists(folder))
        return 0;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Success is judged by the folder existing afterwards, not by the error code.
    if (folderExists(folder))
        return 0;
    // Falls back to EEXIST when neither source reports an error, so a failure never returns 0.
    return ec ? ec.value() : (errno != 0 ? errno : EEXIST);
}

ToolFilesOutcome gatherToolFiles(UserChannel& channel, const ToolFileQuery& query,
                                 std::stop_token stop, std::vector<ToolFile>& files) {
    const std::string source = withoutTrailingSlash(query.sourceFolder);
    const std::string output = withoutTrailingSlash(query.outputFolder);
    const bool toFolder = !output.empty();

    auto addFilesOf = [&](const std::string& folder) {
        PathList found;
        if (collectMatching(channel, folder, found, query.pattern) == WalkResult::PathTooLong)
            return false;
        for (std::string& path : found) {
            if (query.accept && !query.accept(path))
                continue;
            // Example: source "/src", output "/out", path "/src/a/p.jpg" gives folder "/src/a",
            // below-part "/a", target "/out/a".
            std::string target = toFolder ? output + belowSource(folderOf(path), source) : "";
            files.push_back({std::move(path), std::move(target)});
        }
        return true;
    };

    // The source's files are gathered before anything is created, so an over-long path ends the
    // run with no output folder made.
    if (!addFilesOf(source))
        return ToolFilesOutcome::PathTooLong;
    if (toFolder) {
        if (int error = createToolFolder(output)) {
            showFolderFailure(channel, kCreateFolderFailedText, output, error);
            return ToolFilesOutcome::Failed;
        }
    }
    if (query.includeSubfolders) {
        PathList subfolders;
        if (collectSubfolders(channel, source, subfolders, true) == WalkResult::PathTooLong)
            return ToolFilesOutcome::PathTooLong;
        for (const std::string& folder : subfolders) {
            // The stop request is checked only between subfolders, not inside a walk.
            if (stop.stop_requested())
                return ToolFilesOutcome::Stopped;
            // An output folder chosen inside the source is not a source: walking it
            // would mirror it into itself.
            if (toFolder && (folder == output || folder.starts_with(output + "/")))
                continue;
            if (!addFilesOf(folder))
                return ToolFilesOutcome::PathTooLong;
            if (!toFolder)
                continue;
            const std::string mirrored = output + belowSource(folder, source);
            if (int error = createToolFolder(mirrored)) {
                showFolderFailure(channel, kCreateSubfolderFailedText, mirrored, error);
                return ToolFilesOutcome::Failed;
            }
        }
    }
    // Checked after every mirror is made, so a run with no pictures still leaves the folder tree
    // behind.
    if (files.empty()) {
        if (query.nothingFound)
            query.nothingFound(channel);
        else
            channel.showMessage(kNoPicturesFoundText, "提示", MessageIcon::Warning);
        return ToolFilesOutcome::Failed;
    }
    return ToolFilesOutcome::Ready;
}

}  // namespace rz
