/*
 * Makes the join window's preview. The constructor connects the output-format and custom-size
 * changes to `refresh`. `make` first reads the form and either clears the pane, shows the
 * placeholder, or hands `ToolPreviewRequests` a work closure and a show closure. The work closure
 * copies the groups, the pictures and the settings, so it reads nothing of the controller or the
 * window. The show closure writes the answer back into `index_`, the status bar, the pane and any
 * messages.
 */
#include "shell/join_preview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <memory>

#include "services/ascii_text.h"
#include "shell/join_tool_window.h"
#include "shell/picture_canvas.h"
#include "shell/tool_preview_requests.h"
#include "shell/utf8_text.h"
#include "tools/join/join_preview.h"
#include "tools/join/join_run.h"
#include "tools/tool_preview.h"

namespace rz {
namespace {

// What the work closure hands the show closure: whether the group had pictures, the group index it
// used, the joined size, the PNG-8 failure flag, error and notice texts, and the pane picture.
struct JoinPreviewAnswer {
    bool found = false;
    int index = 0;
    long width = 0, height = 0;
    bool png8Failed = false;
    std::string error;
    std::string notice;
    QImage image;
};

}  // namespace

QImage joinPlaceholderPicture() {
    // Built once on the first call and returned by value every time after; its font is the
    // application font at that first call.
    static const QImage placeholder = [] {
        QImage image(kJoinPlaceholderWidth, kJoinPlaceholderHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font = QApplication::font();
        font.setPixelSize(18);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8(kJoinPreviewOff));
        return image;
    }();
    return placeholder;
}

// `requests_` gets a step callback, so the arrow keys it handles end in `step`.
JoinPreviewController::JoinPreviewController(JoinToolWindow& window)
    : QObject(&window),
      window_(window),
      pane_(window.previewPane()),
      requests_(new ToolPreviewRequests(window, window.previewPane(),
                                        [this](bool forward) { step(forward); })) {
    // The changes the window does not already follow.
    OutputFormatRow* format = window.outputFormat();
    connect(format, &OutputFormatRow::formatChanged, this, &JoinPreviewController::refresh);
    connect(format->qualitySlider(), &QSlider::sliderReleased, this,
            &JoinPreviewController::refresh);
    for (QCheckBox* box : {format->transparencyBox(), format->png8Box()})
        connect(box, &QCheckBox::toggled, this, &JoinPreviewController::refresh);
    connect(format->colourList(), &QComboBox::currentIndexChanged, this,
            &JoinPreviewController::refresh);
    connect(window.customSizeField(), &QLineEdit::editingFinished, this,
            &JoinPreviewController::refresh);
    // Only those of the four boxes that exist are connected.
    for (std::string_view name : {"jpg", "png", "gif", "bmp"})
        if (QCheckBox* box = window.formatBoxes()->box(name))
            connect(box, &QCheckBox::toggled, this, &JoinPreviewController::refresh);
}

JoinPreviewController::~JoinPreviewController() = default;

PreviewRunner* JoinPreviewController::runner() const {
    return requests_->runner();
}

void JoinPreviewController::setStatus(const QString& first, const QString& second) {
    window_.statusPart(0)->setText(first);
    window_.statusPart(1)->setText(second);
}

void JoinPreviewController::resetIndex() {
    index_ = 0;
}

// Nothing is made during a run; direction 0 asks for the current group as it stands.
void JoinPreviewController::refresh() {
    if (window_.running())
        return;
    make(0);
}

void JoinPreviewController::step(bool forward) {
    // Stepping is ignored in list mode, with previews off, or with fewer than two groups.
    // `stepPreviewIndex` wraps the index, and the direction goes on to `makeJoinPreview`.
    if (window_.running() || window_.listModeRadio()->isChecked() ||
        window_.previewOffBox()->isChecked() || groups_.size() < 2)
        return;
    index_ = stepPreviewIndex(index_, static_cast<int>(groups_.size()), forward);
    make(forward ? 1 : -1);
}

void JoinPreviewController::make(int direction) {
    const JoinForm form = window_.form();
    const bool listMode = form.settings.sourceType == 1;
    // The folder is scanned again only when it differs from the one the groups came from, so
    // stepping through groups reuses the list. An empty folder path gives no groups without a
    // scan. In list mode the groups are left as they were.
    if (!listMode && form.sourceFolder != groupsOf_) {
        groupsOf_ = form.sourceFolder;
        groups_ = groupsOf_.empty() ? std::vector<std::string>{} : joinGroupFolders(groupsOf_);
    }
    // With nothing to join, the pending request is dropped, so no older result lands after the
    // pane is cleared.
    if ((!listMode && groups_.empty()) || (listMode && form.pictureList.size() < 2)) {
        requests_->drop();
        setStatus(QStringLiteral("就绪..."), {});
        pane_->clear();
        return;
    }
    if (listMode)
        window_.statusPart(1)->clear();
    if (form.settings.previewOff) {
        requests_->drop();
        setStatus(QStringLiteral("就绪..."), {});
        pane_->setImage(joinPlaceholderPicture(), false);
        return;
    }
    // The copies are taken now, so later edits to the form or the groups do not change the picture
    // this request makes.
    std::function<JoinPreviewAnswer()> work = [groups = groups_, pictures = form.pictureList,
                                               listMode, current = index_, direction,
                                               settings = form.settings] {
        JoinPreviewAnswer a;
        JoinPreviewPicture p =
            makeJoinPreview(groups, pictures, listMode, current, direction, settings);
        a.found = p.found;
        a.index = p.index;
        a.png8Failed = p.png8Failed;
        a.width = p.width;
        a.height = p.height;
        JoinPane pane = joinPane(p, settings);
        // The joined picture is emptied once the pane is made, so its pixels are not held while
        // the pane picture is converted.
        p = {};
        a.error = std::move(pane.error);
        a.notice = std::move(pane.notice);
        if (pane.shown) {
            a.image = paneImage(std::move(*pane.shown));
            // A null picture without an error of its own is reported as a failed encode for lack
            // of memory.
            if (a.image.isNull() && a.error.empty())
                a.error = formatText(kPaneEncodeFailed, "out of memory");
        }
        return a;
    };
    std::function<void(JoinPreviewAnswer&)> show = [this, listMode](JoinPreviewAnswer& a) {
        UserChannel& channel = window_.channel();
        std::string folder;
        // The index and folder are taken from the answer only when they are in range of the groups
        // as they are now, since the list may have been remade while the picture was made.
        // Otherwise `folder` stays empty.
        if (!listMode && a.index >= 0 && a.index < static_cast<int>(groups_.size())) {
            index_ = a.index;
            folder = groups_[static_cast<std::size_t>(a.index)];
            window_.statusPart(1)->setText(qs(formatText(kJoinPreviewFolder, folder.c_str())));
        }
        // The PNG-8 failure and the size are reported even when the answer then turns out to be an
        // error.
        if (a.png8Failed)
            channel.showMessage(kJoinPng8PreviewFailed, "预览", MessageIcon::Error);
        window_.statusPart(0)->setText(
            QString::asprintf(kJoinPreviewSize, int(a.width), int(a.height)));
        if (!a.error.empty()) {
            pane_->clear();
            channel.showMessage(a.error, "错误", MessageIcon::Error);
            return;
        }
        pane_->setImage(a.image, true);
        if (!a.notice.empty())
            channel.showMessage(a.notice, "提示", MessageIcon::Information);
        // A group that yielded nothing gets a warning naming its folder; the picture itself was
        // already put in the pane.
        if (!listMode && !a.found)
            channel.showMessage(formatText(kJoinNothingInFolder, folder.c_str()), "预览",
                                MessageIcon::Warning);
    };
    requests_->request(std::move(work), std::move(show));
    // The busy text goes into the first status part after the request has been made.
    requests_->busyStatus(window_.statusPart(0), QString::fromUtf8(kJoinMakingPreview));
}

}  // namespace rz
