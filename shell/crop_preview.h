#pragma once
// The crop window's live preview: the kept rectangle of one picture of the
// short preview list, lit up on the darkened picture, in the pane left of the
// control panel. The status bar tells the sizes and the path; the arrow keys
// step through the list, wrapping at both ends. Nothing is made while a run
// is busy.

#include <QObject>
#include <memory>
#include <string>
#include <vector>

namespace rz {

class CropPreviewSources;
class CropToolWindow;
class PictureCanvas;
class PreviewRunner;
class ToolPreviewRequests;

class CropPreviewController : public QObject {
    Q_OBJECT
public:
    explicit CropPreviewController(CropToolWindow& window);
    ~CropPreviewController() override;

    // Something that changes the result changed: the list is rebuilt when the
    // source changed, and the current picture is shown again.
    void refresh();
    // An arrow key: the previous or next picture of the list.
    void step(bool forward);
    // Opening the window: the pane and the list start afresh.
    void reset();

    const std::vector<std::string>& previewList() const { return list_; }
    int index() const { return index_; }
    bool waiting() const;
    PreviewRunner* runner() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildList();
    void make(int direction);

    CropToolWindow& window_;
    PictureCanvas* pane_;
    std::vector<std::string> list_;
    std::string listKey_;
    std::string shownPath_;
    int index_ = 0;
    // The picture last read, shared with the worker that cuts copies of it.
    std::shared_ptr<CropPreviewSources> sources_;
    ToolPreviewRequests* requests_;
};

}  // namespace rz
