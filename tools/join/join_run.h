#pragma once
// One run of the join tool: the start check over the window's form, the
// groups (a folder's first-level subfolders, or the folder itself, or the
// picture list), and the joining and writing of one group.

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "services/user_channel.h"
#include "tools/join/join_settings.h"
#include "tools/picture_run.h"

namespace rz {

enum class JoinControl { SourceButton, JpgBox, AddButton, OutputButton, CustomSizeField };

// The window's inputs at a start.
struct JoinForm {
    JoinSettings settings;
    std::string sourceFolder;              // folder mode
    std::vector<std::string> pictureList;  // list mode; the same path may come twice
    std::string outputFolder;
};

// One group to join.
struct JoinJob {
    bool listMode = false;
    std::string folder;                 // folder mode: the group's folder
    std::vector<std::string> pictures;  // list mode: the picture list
    std::string outputFolder;
};

// The folders to join: the source folder's first-level subfolders when it has
// any (its own pictures are then not joined), else the folder itself.
std::vector<std::string> joinGroupFolders(const std::string& sourceFolder);

// A folder's pictures of the ticked formats, not walking its subfolders.
std::vector<std::string> joinFolderPictures(const std::string& folder, int loadFormats);

// The checks of the start button, in order, with their hints; the output
// folder is made. The groups in order, or nullopt when the run must not start.
std::optional<std::vector<JoinJob>> checkJoinStart(const JoinForm& form, UserChannel& channel);

// The name a group's result is first offered, before numbering: "%s.jpg" after
// its folder, or "%s_拼接后.jpg" after the list's first picture.
std::string joinCandidateName(const JoinJob& job, const JoinSettings& settings);

// Joins and writes one group. A folder with fewer than two pictures is skipped
// without a word; a result too large for a JPEG is logged and skipped in
// folder mode but ends the run in list mode; a failed write ends the run.
ToolPictureResult joinOne(const JoinJob& job, const JoinSettings& settings);

// Every group of the run on up to `workers` workers, results as one worker
// would make them. Tells the reporting service first.
PictureRunOutcome runJoinGroups(const std::vector<JoinJob>& jobs, const JoinSettings& settings,
                                int workers, ToolProgress& progress, std::stop_token stop);

}  // namespace rz
