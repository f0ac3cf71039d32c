#pragma once
// The effect preview: the picture list's place in the main window shows one
// listed picture as it is and as the current settings make it, side by side.
// The picture goes through the same pipeline a run uses, on a worker of its
// own; each request supersedes the one before it, results come back as values
// and a result that is no longer the newest is dropped, as is one that arrives
// after a batch run started. The GUI thread never waits: while a picture is in
// the making the previous one stays on screen. The original's pane is decoded
// on a second worker once the processed picture is shown, so stepping on never
// waits for a full-size decode.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QKeyEvent;

namespace rz {

class MainWindow;
class PictureCanvas;
class PictureList;
class PictureViewer;
class PreviewRunner;
class SettingsPanel;
class TextOverlayCache;

// The main window's title while the preview shows `fileName` with `count`
// pictures listed (the key hint only when there is somewhere to step to).
QString previewTitle(int count, const QString& fileName);
// The list position after one arrow key, wrapping at both ends; -1 with fewer
// than two pictures (nothing to step to).
int steppedPreviewIndex(int index, int count, bool forward);
// The help tips the value fields carry while the preview is open.
QString previewFieldTip(bool arrowKeys);
// The message shown when the screen cannot decode a processed picture.
QString screenDecodeFailureText(std::size_t bytes);

// The two panes with their captions.
class EffectPreview : public QWidget {
    Q_OBJECT
public:
    explicit EffectPreview(QWidget* parent = nullptr);
    PictureCanvas* original() const { return original_; }
    PictureCanvas* processed() const { return processed_; }
    QLabel* originalCaption() const { return originalCaption_; }
    QLabel* processedCaption() const { return processedCaption_; }

signals:
    void exitRequested();
    void originalDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PictureCanvas* original_;
    PictureCanvas* processed_;
    QLabel* originalCaption_;
    QLabel* processedCaption_;
};

class PreviewController : public QObject {
    Q_OBJECT
public:
    PreviewController(MainWindow& window, PictureList& list, QObject* parent = nullptr);
    ~PreviewController() override;

    EffectPreview* widget() const { return preview_; }
    // The fields that carry the help tips while the preview is open; `arrowKeys`
    // for those the arrow keys step.
    void setTipFields(std::vector<QWidget*> arrowKeyFields, std::vector<QWidget*> otherFields);

    // The "效果预览" command: opens the preview for the first selected picture,
    // or closes it.
    void toggle();
    // The settings or the picture changed: the preview shows them (only while shown).
    void refreshIfShown();
    void close();
    // An arrow key: the previous or next listed picture, wrapping around.
    void step(bool forward);
    // The main loop's keys while the preview is shown: arrows and Esc aimed at
    // the window, the preview or a button. True when the key was used.
    bool handleKey(QWidget* target, QKeyEvent* key);

    bool shown() const { return shown_; }
    // The processed picture is on its way.
    bool waiting() const;
    // The original's pane is on its way.
    bool originalWaiting() const;
    int index() const { return index_; }
    // How many originals were decoded for the screen (the rest came from memory).
    int originalDecodes() const { return originalDecodes_; }
    // How many text overlays the preview drew (the rest came from memory).
    int textOverlaysDrawn() const;

signals:
    // A result (or a refusal) has been taken in; for tests and the desktop flows.
    void settled();

private:
    struct Result;
    // The originals decoded for the screen, newest first, keyed by file and
    // version: stepping back and forth decodes each picture once.
    struct Original {
        QString key;
        QImage image;
    };
    void request(bool toggle);
    void takeProcessed(const Result& r);
    void showOriginal(const std::string& path, const QString& key);
    void takeOriginal(const QString& key, const QImage& image);
    void keepOriginal(const QString& key, const QImage& image);
    void dropForRun();
    void screenDecoderFailed(std::size_t bytes);
    void showPanel();
    void releaseButton();
    void setBusy(bool busy);
    void attachTips();
    void removeTips();

    MainWindow& window_;
    PictureList& list_;
    EffectPreview* preview_;
    std::vector<QPointer<QWidget>> arrowFields_;
    std::vector<QPointer<QWidget>> otherFields_;
    std::vector<std::pair<QPointer<QWidget>, QString>> savedTips_;
    int index_ = -1;
    bool shown_ = false;
    bool opening_ = false;
    QString originalKey_;  // the original on screen
    std::deque<Original> originals_;
    int originalDecodes_ = 0;
    std::shared_ptr<TextOverlayCache> overlays_;
    PreviewRunner* processedRunner_;
    PreviewRunner* originalRunner_;
};

// Puts the preview over the list's place and wires the command, the refresh
// triggers, the keys and the picture viewer.
PreviewController* attachEffectPreview(MainWindow& window, PictureList& list, SettingsPanel& panel,
                                       PictureViewer& viewer);

}  // namespace rz
