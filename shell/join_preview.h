#pragma once
// The join window's live preview: the joined result of the current group (or
// of the picture list) in the pane left of the control panel, its size in the
// status bar, the arrow keys stepping through the groups. While "关闭预览" is
// ticked the pane shows a placeholder instead. Nothing is made while a run is
// busy.

#include <QImage>
#include <QObject>
#include <string>
#include <vector>

namespace rz {

class JoinToolWindow;
class PictureCanvas;
class PreviewRunner;
class ToolPreviewRequests;

// The 279 x 75 picture shown while previews are off.
QImage joinPlaceholderPicture();

class JoinPreviewController : public QObject {
    Q_OBJECT
public:
    explicit JoinPreviewController(JoinToolWindow& window);
    ~JoinPreviewController() override;

    // Something that changes the result changed: the current group again.
    void refresh();
    // An arrow key: the previous or next group, wrapping around.
    void step(bool forward);
    // The first group becomes current (a new source, the folder mode chosen).
    void resetIndex();

    const std::vector<std::string>& groups() const { return groups_; }
    int index() const { return index_; }
    PreviewRunner* runner() const;

private:
    void make(int direction);
    void setStatus(const QString& first, const QString& second);

    JoinToolWindow& window_;
    PictureCanvas* pane_;
    std::vector<std::string> groups_;
    std::string groupsOf_;  // the source folder the groups were made from
    int index_ = 0;
    ToolPreviewRequests* requests_;
};

}  // namespace rz
