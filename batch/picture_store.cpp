/*
 * Keeps the main list's pictures as records in list order, beside a path set for the duplicate
 * test and a running sequence number. addPicture classifies each file before appending it. remove
 * and clear keep the records and the set in step, and runItems copies the records out for a batch
 * run.
 */
#include "batch/picture_store.h"

#include <algorithm>

#include "batch/folders.h"
#include "batch/picture_format.h"

namespace rz {

void applyTurn(TurnCommand command, int& mirror, int& angle) {
    switch (command) {
        case TurnCommand::RotateLeft:
            // While mirrored, a turn goes the other way: with mirror 1, RotateLeft adds 90 instead
            // of 270.
            angle += mirror == 0 ? 270 : 90;
            break;
        case TurnCommand::RotateRight:
            angle += mirror == 0 ? 90 : 270;
            break;
        case TurnCommand::FlipHorizontal:
            // A horizontal flip toggles mirror and adds a half turn, so mirror 0 at angle 0
            // becomes mirror 1 at angle 180.
            mirror = mirror == 0 ? 1 : 0;
            angle += 180;
            break;
        case TurnCommand::FlipVertical:
            mirror = mirror == 0 ? 2 : 0;
            break;
    }
    // One subtraction is enough for an angle below 360, since a command adds at most 270: 270 +
    // 270 = 540 becomes 180.
    if (angle >= 360)
        angle -= 360;
}

PictureStore::PictureStore() {
    paths_.max_load_factor(0.75f);
    paths_.reserve(8192);
}

PictureStore::AddResult PictureStore::addPicture(const std::string& path,
                                                 const std::string& relativeFolder,
                                                 bool parseFileFormat) {
    if (contains(path))
        return AddResult::Duplicate;
    // The number is taken first and handed back on refusal, so accepted pictures keep consecutive
    // numbers.
    const int sequence = sequence_++;
    const int format = classifyPictureFile(path, parseFileFormat, ClassifyPurpose::AddToList);
    if (format <= 0) {
        --sequence_;
        return AddResult::Refused;
    }
    PictureRecord r;
    r.name = fileNamePart(path);
    r.path = path;
    r.relativeFolder = relativeFolder;
    r.sequence = sequence;
    r.formatCode = format;
    records_.push_back(std::move(r));
    paths_.insert(path);
    return AddResult::Added;
}

void PictureStore::remove(std::vector<std::size_t> positions) {
    std::sort(positions.begin(), positions.end());
    // Removing repeated positions means a position passed twice does not erase the following
    // record as well.
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    // From the last to the first, so earlier positions stay valid.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        if (*it >= records_.size())
            continue;
        paths_.erase(records_[*it].path);
        records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    if (records_.empty())
        sequence_ = 0;
}

void PictureStore::clear() {
    records_.clear();
    paths_.clear();
    sequence_ = 0;
}

std::vector<RunItem> PictureStore::runItems() const {
    std::vector<RunItem> items;
    items.reserve(records_.size());
    for (const PictureRecord& r : records_) {
        RunItem item;
        item.path = r.path;
        item.fileName = r.name;
        item.relativeFolder = r.relativeFolder;
        item.mirror = r.mirror;
        item.angle = r.angle;
        items.push_back(std::move(item));
    }
    return items;
}

bool asksLargeCountQuestion(std::size_t count, bool thumbnailsOn, bool skipQuestion) {
    // Strictly more than 2000, so exactly 2000 pictures are added without the question.
    return !skipQuestion && thumbnailsOn && count > 2000;
}

}  // namespace rz
