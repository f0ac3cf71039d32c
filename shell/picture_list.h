#pragma once
// The picture list of the main window: thumbnails (96 x 96 icons) or, with
// thumbnails off, two columns "名称" and "位置". Adding by the pickers, by
// dropping files and folders, or from the command line; removing; the pending
// turns; the status texts. The store holds the records; the worker makes the
// icons.

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include "batch/picture_store.h"

class QItemSelectionModel;
class QListView;
class QStackedWidget;
class QTreeView;

namespace rz {

struct DesktopState;
class ThumbnailWorker;
class UserChannel;

// "/photos/trip" for "/photos/trip/x.jpg"; the root keeps its slash.
QString pictureLocation(const std::string& path);

class PictureListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PictureListModel(PictureStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setShowIcons(bool show);
    void setThumbnail(int row, const QImage& icon);
    void clearThumbnails();
    bool hasThumbnail(const std::string& path) const;
    // The views see the store's records as far as they were told: records the
    // store appended are shown by one insertion, anything else by a reset.
    void showAppended();
    void resetAll();
    void rowChanged(int row);

private:
    PictureStore& store_;
    QHash<QString, QImage> thumbnails_;  // by path
    bool showIcons_ = true;
    int shown_ = 0;
};

class PictureList : public QWidget {
    Q_OBJECT
public:
    PictureList(DesktopState& state, UserChannel& channel, QWidget* parent = nullptr);
    ~PictureList() override;

    PictureStore& store() { return store_; }
    int count() const { return static_cast<int>(store_.size()); }
    std::vector<std::size_t> selectedRows() const;
    bool thumbnailsOn() const;
    QListView* iconView() const { return iconView_; }
    QTreeView* columnView() const { return columnView_; }
    ThumbnailWorker* worker() const { return worker_; }

    // The commands of the list.
    void addPicturesByDialog();
    void addFolderByDialog();
    void addFolder(const QString& folder, const QString& pattern);
    // Files and folders dropped on the window, or named on the command line.
    void addDropped(const QStringList& paths);
    void removeSelected();
    void removeAll();
    void turnSelected(TurnCommand command);
    void toggleThumbnails();
    void viewOriginal();
    void selectAll();

    // After a picture was written over by a run: its pending turn is done and
    // its thumbnail is made again.
    void pictureOverwritten(std::size_t row);
    // The thumbnail threads leave the cores to a batch run.
    void setRunInProgress(bool running);
    // Puts the count and the selection into the status bar again.
    void refreshStatus();

signals:
    void stateChanged(int count, int selected);
    void statusText(int part, const QString& text);
    void commandRequested(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class LargeCountAnswer { NotAsked, Yes, NeverAsk, No };
    LargeCountAnswer askLargeCount(std::size_t count);
    // Adds `paths` (with their relative folders); returns how many were added.
    int addAll(const std::vector<std::string>& paths, const std::vector<std::string>& relatives,
               bool showLoading);
    void collectFolder(const std::string& folder, const QString& pattern, bool subfolders,
                       std::vector<std::string>& paths);
    void afterChange();
    void wakeWorker();
    void onThumbnail(qulonglong row, const QString& path, int mirror, int angle, quint64 generation,
                     int result, const QImage& icon);
    void showContextMenu(const QPoint& globalPos);
    void applyViewMode();

    DesktopState& state_;
    UserChannel& channel_;
    PictureStore store_;
    PictureListModel* model_;
    QItemSelectionModel* selection_;
    QStackedWidget* stack_;
    QListView* iconView_;
    QTreeView* columnView_;
    ThumbnailWorker* worker_;
    quint64 generation_ = 1;
    int pending_ = 0;
    int lastDone_ = 0;
};

class MainWindow;
// Puts the list into the window's list place and wires its commands, its
// state and status texts, drops and the run's reports.
void attachPictureList(MainWindow& window, PictureList& list);

}  // namespace rz
