#pragma once
// The pictures of the main window's list: one record per picture in list order,
// the set of their paths for the duplicate rule, and the running sequence
// number. The widgets show the store; the batch run and the preview read it.

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "batch/batch_run.h"

namespace rz {

struct PictureRecord {
    std::string name;  // the file name part of the path
    std::string path;
    std::string relativeFolder;  // empty for pictures added as single files
    int sequence = 0;
    int imageIndex = -1;         // its icon in the list's icon store; -1 until one exists
    int angle = 0;               // pending turn: 0, 90, 180, 270
    bool thumbnailDone = false;  // made, or failed for good
    int mirror = 0;              // pending mirroring: 0 none, 1 or 2 mirrored
    int formatCode = 0;          // the placeholder icon's format
};

enum class TurnCommand { RotateLeft, RotateRight, FlipHorizontal, FlipVertical };

// The pending mirror state and angle after one command.
void applyTurn(TurnCommand command, int& mirror, int& angle);

class PictureStore {
public:
    PictureStore();

    enum class AddResult { Added, Duplicate, Refused };
    // Classifies the file (refusals go to the information log) and appends it.
    // A path already listed is left alone, silently.
    AddResult addPicture(const std::string& path, const std::string& relativeFolder,
                         bool parseFileFormat);

    // Removes the records at `positions` (any order); emptying the list resets
    // the sequence counter.
    void remove(std::vector<std::size_t> positions);
    void clear();

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    const PictureRecord& at(std::size_t i) const { return records_[i]; }
    PictureRecord& at(std::size_t i) { return records_[i]; }
    bool contains(const std::string& path) const { return paths_.count(path) != 0; }
    int sequenceCounter() const { return sequence_; }

    // What a batch run processes, in list order.
    std::vector<RunItem> runItems() const;

private:
    std::vector<PictureRecord> records_;
    std::unordered_set<std::string> paths_;
    int sequence_ = 0;
};

// The large-count question is asked before adding more than 2000 pictures while
// thumbnails are on, unless the user asked not to be asked again.
bool asksLargeCountQuestion(std::size_t count, bool thumbnailsOn, bool skipQuestion);
inline constexpr const char* kLargeCountQuestion =
    "准备加载的图片较多(%d张)"
    "，在生成缩略图时会非常的耗时。\n\n是否先取消显示缩略图达到更快的加载速度？";

}  // namespace rz
