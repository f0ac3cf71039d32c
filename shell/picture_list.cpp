/*
 * Keeps the list of pictures waiting to be processed and shows it in two views that share one
 * table model and one selection model: an icon grid when thumbnails are on, and a name/location
 * tree when they are off, swapped in a stacked widget. The records live in a PictureStore. The
 * model exposes only its first shown_ rows and caches thumbnail images by path. Each way of adding
 * pictures appends records first and then inserts all the new rows at once. afterChange then
 * refreshes the status texts and hands every record without a finished thumbnail to a
 * ThumbnailWorker, whose results come back through onThumbnail and are dropped when their
 * generation or turn no longer matches. attachPictureList connects the list to MainWindow's
 * commands, signals and run ports.
 */
#include "shell/picture_list.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "batch/folders.h"
#include "batch/header_info.h"
#include "batch/list_icon.h"
#include "batch/picture_format.h"
#include "core/prefs/app_preferences.h"
#include "services/preferences_store.h"
#include "services/user_channel.h"
#include "shell/commands.h"
#include "shell/desktop_state.h"
#include "shell/main_window.h"
#include "shell/thumbnail_worker.h"
#include "shell/utf8_text.h"

namespace rz {
namespace {

// The placeholder until a thumbnail exists: a page with the format's name.
QPixmap placeholderIcon(int formatCode) {
    // A function-local static: each format code's pixmap is drawn once, on first use, and reused
    // from then on.
    static QHash<int, QPixmap> cache;
    auto it = cache.find(formatCode);
    if (it != cache.end())
        return it.value();
    QPixmap pm(kListIconSize, kListIconSize);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QColor(0xd4, 0xd0, 0xc8));
    p.drawRect(0, 0, kListIconSize - 1, kListIconSize - 1);
    p.setPen(QColor(0x9d, 0xb8, 0xd6));
    p.setBrush(QColor(0xf2, 0xf6, 0xfb));
    p.drawRoundedRect(QRect(24, 14, 48, 64), 4, 4);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(QColor(0x2f, 0x6f, 0xb3));
    p.drawText(QRect(24, 14, 48, 64), Qt::AlignCenter,
               QString::fromLatin1(std::string(formatName(formatCode)).c_str()));
    p.end();
    cache.insert(formatCode, pm);
    return pm;
}

// Entry 0 stands for no pattern. Each other entry carries its pattern inside the parentheses, and
// addFolderByDialog cuts it out from there.
const char* const kFolderTypes[] = {
    "加载所有图片",      "JPG图片  (*.jpg)",  "PNG图片  (*.png)",  "GIF图片  (*.gif)",
    "BMP图片  (*.bmp)",  "JFIF图片 (*.jfif)", "TIF图片  (*.tif)",  "TBI图片  (*.tbi)",
    "PSD图片  (*.psd)",  "WEBP图片 (*.webp)", "HEIC图片 (*.heic)", "HEIF图片 (*.heif)",
    "AVIF图片 (*.avif)",
};

bool isRoot(const QString& path) {
    // cleanPath also folds forms such as "//" or "/." down to "/", so these are refused as root
    // too.
    return QDir::cleanPath(path) == QStringLiteral("/");
}

}  // namespace

// Example: "a/b/c.jpg" gives "a/b", "/c.jpg" gives "/", and a name with no slash gives an empty
// location.
QString pictureLocation(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    return qs(path.substr(0, slash));
}

// ---- model ----

PictureListModel::PictureListModel(PictureStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store) {}

int PictureListModel::rowCount(const QModelIndex& parent) const {
    // The row count comes from shown_, not from the store's size, so appended records stay
    // invisible until showAppended announces them.
    return parent.isValid() ? 0 : shown_;
}

int PictureListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant PictureListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PictureRecord& r = store_.at(static_cast<std::size_t>(index.row()));
    // Column 1 shows the folder part. Column 0 shows the name, or the full path as its tooltip.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) {
        if (index.column() == 1)
            return pictureLocation(r.path);
        return role == Qt::ToolTipRole ? qs(r.path) : qs(r.name);
    }
    // Decoration appears only in icon mode: a cached thumbnail found by path, otherwise the
    // format's placeholder page.
    if (role == Qt::DecorationRole && index.column() == 0 && showIcons_) {
        auto it = thumbnails_.find(qs(r.path));
        if (it != thumbnails_.end())
            return it.value();
        return placeholderIcon(r.formatCode);
    }
    return {};
}

QVariant PictureListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("名称") : QStringLiteral("位置");
    return {};
}

void PictureListModel::setShowIcons(bool show) {
    showIcons_ = show;
    // Only column 0 carries decoration, so only that column is announced as changed.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void PictureListModel::setThumbnail(int row, const QImage& icon) {
    // Thumbnails are keyed by path rather than by row, so one still belongs to its picture after
    // removals shift the rows.
    thumbnails_.insert(qs(store_.at(static_cast<std::size_t>(row)).path), icon);
    rowChanged(row);
}

void PictureListModel::clearThumbnails() {
    thumbnails_.clear();
}

bool PictureListModel::hasThumbnail(const std::string& path) const {
    return thumbnails_.contains(qs(path));
}

void PictureListModel::showAppended() {
    const int total = static_cast<int>(store_.size());
    // Nothing new to show. A store that shrank goes through resetAll instead.
    if (total <= shown_)
        return;
    // Example: with 10 rows shown and 250 in the store, rows 10 to 249 arrive in one notification.
    beginInsertRows({}, shown_, total - 1);
    shown_ = total;
    endInsertRows();
}

// Used after rows are removed from the middle and the remaining rows have shifted. The whole model
// is reset instead of sending a notification for each removed row.
void PictureListModel::resetAll() {
    beginResetModel();
    // Thumbnails of pictures no longer listed are let go.
    QHash<QString, QImage> kept;
    for (std::size_t i = 0; i < store_.size(); ++i) {
        auto it = thumbnails_.find(qs(store_.at(i).path));
        if (it != thumbnails_.end())
            kept.insert(it.key(), it.value());
    }
    thumbnails_.swap(kept);
    shown_ = static_cast<int>(store_.size());
    endResetModel();
}

void PictureListModel::rowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, 1));
}

// ---- list ----

PictureList::PictureList(DesktopState& state, UserChannel& channel, QWidget* parent)
    : QWidget(parent), state_(state), channel_(channel) {
    setObjectName(QStringLiteral("pictureList"));
    model_ = new PictureListModel(store_, this);
    selection_ = new QItemSelectionModel(model_, this);

    // Both views share the model and the selection model, so the selection survives a switch
    // between icon and column mode.
    iconView_ = new QListView;
    iconView_->setObjectName(QStringLiteral("pictureIcons"));
    iconView_->setAccessibleName(QStringLiteral("图片列表"));
    iconView_->setModel(model_);
    iconView_->setSelectionModel(selection_);
    iconView_->setViewMode(QListView::IconMode);
    iconView_->setIconSize(QSize(kListIconSize, kListIconSize));
    iconView_->setGridSize(QSize(122, 132));
    iconView_->setResizeMode(QListView::Adjust);
    iconView_->setMovement(QListView::Static);
    iconView_->setUniformItemSizes(true);
    iconView_->setWordWrap(false);
    iconView_->setTextElideMode(Qt::ElideMiddle);
    iconView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Batched layout places 500 items per pass, which keeps the window responsive while long lists
    // are laid out.
    iconView_->setLayoutMode(QListView::Batched);
    iconView_->setBatchSize(500);

    columnView_ = new QTreeView;
    columnView_->setObjectName(QStringLiteral("pictureRows"));
    columnView_->setAccessibleName(QStringLiteral("图片列表"));
    columnView_->setModel(model_);
    columnView_->setSelectionModel(selection_);
    columnView_->setRootIsDecorated(false);
    columnView_->setUniformRowHeights(true);
    columnView_->setItemsExpandable(false);
    columnView_->setAllColumnsShowFocus(true);
    columnView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    columnView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    columnView_->header()->resizeSection(0, 490);
    columnView_->header()->resizeSection(1, 460);
    columnView_->header()->setStretchLastSection(false);

    stack_ = new QStackedWidget(this);
    stack_->addWidget(iconView_);
    stack_->addWidget(columnView_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);

    // Key presses reach the view itself, but mouse double clicks reach its viewport, so both need
    // the filter.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(iconView_),
                                    static_cast<QAbstractItemView*>(columnView_)}) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& p) {
            showContextMenu(view->viewport()->mapToGlobal(p));
        });
        // A double click on an item asks for the preview through the window's command path.
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this] { emit commandRequested(cmd::Preview); });
    }
    connect(selection_, &QItemSelectionModel::selectionChanged, this, [this] { refreshStatus(); });

    worker_ = new ThumbnailWorker(0, this);
    connect(worker_, &ThumbnailWorker::thumbnailMade, this, &PictureList::onThumbnail);
    // The pending count is cached here for refreshStatus, which reports progress while jobs
    // remain.
    connect(worker_, &ThumbnailWorker::pendingChanged, this, [this] {
        pending_ = worker_->pending();
        refreshStatus();
    });
    applyViewMode();
}

PictureList::~PictureList() {
    // The worker's threads end before the store they were asked about.
    delete worker_;
    worker_ = nullptr;
}

bool PictureList::thumbnailsOn() const {
    return state_.prefs.is_show_thumbnail != 0;
}

void PictureList::applyViewMode() {
    model_->setShowIcons(thumbnailsOn());
    QWidget* shown = thumbnailsOn() ? static_cast<QWidget*>(iconView_) : columnView_;
    stack_->setCurrentWidget(shown);
    // Focus given to the list goes to the view on the screen.
    setFocusProxy(shown);
}

std::vector<std::size_t> PictureList::selectedRows() const {
    // The icon view selects the name column only, the column view whole rows.
    std::vector<std::size_t> rows;
    // Duplicates are removed and the rows are sorted ascending, so removal and turning each see
    // every picture once.
    for (const QModelIndex& i : selection_->selectedIndexes())
        if (i.column() == 0)
            rows.push_back(static_cast<std::size_t>(i.row()));
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

PictureList::LargeCountAnswer PictureList::askLargeCount(std::size_t count) {
    // Yes switches thumbnails off. "Never ask" stores the skip flag both in the preferences and in
    // the persistent store. No, or closing the box, changes nothing. Only addDropped acts on the
    // answer.
    if (!asksLargeCountQuestion(count, thumbnailsOn(), state_.prefs.skip_check_load_pic_count != 0))
        return LargeCountAnswer::NotAsked;
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"),
                    QString::asprintf(kLargeCountQuestion, static_cast<int>(count)),
                    QMessageBox::NoButton, window());
    QAbstractButton* yes = box.addButton(QMessageBox::Yes);
    QAbstractButton* never = box.addButton(QStringLiteral("不再提示"), QMessageBox::NoRole);
    box.addButton(QStringLiteral("否(&N)"), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == yes) {
        if (thumbnailsOn())
            toggleThumbnails();
        return LargeCountAnswer::Yes;
    }
    if (box.clickedButton() == never) {
        state_.prefs.skip_check_load_pic_count = 1;
        state_.store.writeNumber(StoreKey::Main, kSkipCheckLoadPicCount, 1);
        return LargeCountAnswer::NeverAsk;
    }
    return LargeCountAnswer::No;
}

int PictureList::addAll(const std::vector<std::string>& paths,
                        const std::vector<std::string>& relatives, bool showLoading) {
    // The format-parsing preference is read once for the whole batch.
    const bool parse = state_.prefs.is_read_file_parse_file_format != 0;
    const int before = count();
    // Records first, then one insertion for the views: thousands of names list
    // at once instead of one by one.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Loading progress goes to status part 1 at records 0, 200, 400 and so on. Example: 450
        // paths report 0/450, 200/450 and 400/450.
        if (showLoading && (i % 200 == 0))
            emit statusText(1, QString::asprintf("加载图片中: %d/%d", static_cast<int>(i),
                                                 static_cast<int>(paths.size())));
        // relatives may be shorter than paths, or empty; any missing entry becomes an empty
        // relative folder.
        store_.addPicture(paths[i], i < relatives.size() ? relatives[i] : std::string(), parse);
    }
    model_->showAppended();
    // Returns how many rows the list grew by.
    return count() - before;
}

void PictureList::collectFolder(const std::string& folder, const QString& pattern, bool subfolders,
                                std::vector<std::string>& paths) {
    // The chosen folder comes first; the subfolder walk appends below it.
    PathList folders{folder};
    if (subfolders && collectSubfolders(channel_, folder, folders, true) == WalkResult::PathTooLong)
        exitAfterOverlongPath();
    for (const std::string& f : folders) {
        // An empty pattern collects every picture type; otherwise only the names matching the
        // pattern are collected.
        WalkResult r = pattern.isEmpty()
                           ? collectPictures(channel_, f, paths)
                           : collectMatching(channel_, f, paths, pattern.toStdString());
        if (r == WalkResult::PathTooLong)
            exitAfterOverlongPath();
    }
}

void PictureList::addPicturesByDialog() {
    // Opens in the folder remembered from the last picture dialog.
    QFileDialog dialog(window(), QStringLiteral("选择图片 - 支持多选"),
                       qs(state_.prefs.file_dlg_choose_image));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Both cases: names on this system's disks match patterns case by case.
    dialog.setNameFilter(
        QStringLiteral("图片文件(*.JPG *.GIF *.PNG *.BMP *.JFIF *.TIF *.TBI *.PSD *.JPEG *.TIFF "
                       "*.WEBP *.HEIC *.HEIF *.AVIF "
                       "*.jpg *.gif *.png *.bmp *.jfif *.tif *.tbi *.psd *.jpeg *.tiff "
                       "*.webp *.heic *.heif *.avif)"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The folder is remembered as soon as the dialog is accepted.
    state_.prefs.file_dlg_choose_image = dialog.directory().absolutePath().toStdString();
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    askLargeCount(static_cast<std::size_t>(chosen.size()));
    std::vector<std::string> paths;
    for (const QString& f : chosen)
        paths.push_back(f.toStdString());
    addAll(paths, {}, true);
    QApplication::restoreOverrideCursor();
    afterChange();
}

void PictureList::addFolderByDialog() {
    QFileDialog dialog(window(), QStringLiteral("添加图片文件夹："),
                       qs(state_.prefs.file_dlg_choose_image));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    QStringList types;
    for (const char* t : kFolderTypes)
        types << QString::fromUtf8(t);
    dialog.setNameFilters(types);
    dialog.selectNameFilter(types.first());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString folder = dialog.selectedFiles().first();
    // Index 0, "all pictures", leaves the pattern empty.
    const int typeIndex = types.indexOf(dialog.selectedNameFilter());
    QString pattern;
    if (typeIndex > 0) {
        const QString t = types[typeIndex];
        // Example: "JPG图片  (*.jpg)" gives "*.jpg)" after the parenthesis, and chopped(1) leaves
        // "*.jpg".
        pattern = t.mid(t.indexOf('(') + 1).chopped(1);
    }
    addFolder(folder, pattern);
}

void PictureList::addFolder(const QString& chosen, const QString& pattern) {
    // A path that is empty, missing or not a folder is ignored without a message.
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir())
        return;
    if (isRoot(chosen)) {
        channel_.showMessage(
            QString::asprintf("暂不支持添加根目录：[%s]，请选择下一级文件夹。", "/").toStdString(),
            "错误", MessageIcon::Error);
        return;
    }
    const std::string folder = QDir::cleanPath(chosen).toStdString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool subfolders = false;
    // The question is asked only when there are subfolders. The wait cursor is lifted while the
    // box is up and put back afterwards.
    if (hasSubfolder(folder)) {
        QApplication::restoreOverrideCursor();
        subfolders = channel_.showMessage("是否需要加载所有子文件夹中的图片？", "确认",
                                          MessageIcon::Question,
                                          MessageButtons::YesNo) == MessageAnswer::Yes;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    std::vector<std::string> paths;
    collectFolder(folder, pattern, subfolders, paths);
    QApplication::restoreOverrideCursor();
    // Nothing was found: a warning is shown, and afterChange is not run because the list did not
    // change.
    if (paths.empty()) {
        channel_.showMessage("在[" + folder + "]中没有找到可处理的图片。", "提示",
                             MessageIcon::Warning);
        return;
    }
    askLargeCount(paths.size());
    std::vector<std::string> relatives;
    relatives.reserve(paths.size());
    // Each picture keeps its folder relative to the chosen folder.
    for (const std::string& p : paths)
        relatives.push_back(relativeFolder(folder, p));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    addAll(paths, relatives, true);
    QApplication::restoreOverrideCursor();
    afterChange();
}

void PictureList::addDropped(const QStringList& dropped) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    emit statusText(1, QStringLiteral("加载图片中..."));
    // The subfolder question is asked at most once per drop: the first dropped folder that has
    // subfolders decides for every later folder in the same drop.
    enum class Asked { Not, Yes, No } subfolders = Asked::Not;
    // Only a No stops the large-count question from being asked for the later folders of this
    // drop.
    bool largeCountAnsweredNo = false;
    for (const QString& item : dropped) {
        const QFileInfo info(item);
        const QString absolute = info.absoluteFilePath();
        if (info.isDir()) {
            if (isRoot(absolute)) {
                // A dropped root is skipped with only a log line, whereas addFolder shows an error
                // box.
                logInfo("暂不支持拖动根目录:[/]");
                continue;
            }
            const std::string folder = QDir::cleanPath(absolute).toStdString();
            bool withSubfolders = subfolders == Asked::Yes;
            if (subfolders == Asked::Not && hasSubfolder(folder)) {
                QApplication::restoreOverrideCursor();
                withSubfolders = channel_.showMessage("是否需要加载所有子文件夹中的图片？", "确认",
                                                      MessageIcon::Question,
                                                      MessageButtons::YesNo) == MessageAnswer::Yes;
                QApplication::setOverrideCursor(Qt::WaitCursor);
                subfolders = withSubfolders ? Asked::Yes : Asked::No;
            }
            std::vector<std::string> paths;
            collectFolder(folder, {}, withSubfolders, paths);
            if (paths.empty()) {
                logInfo("在文件夹中没有找到可处理的图片:\r\n" + folder);
                continue;
            }
            if (!largeCountAnsweredNo) {
                QApplication::restoreOverrideCursor();
                largeCountAnsweredNo = askLargeCount(paths.size()) == LargeCountAnswer::No;
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }
            std::vector<std::string> relatives;
            for (const std::string& p : paths)
                relatives.push_back(relativeFolder(folder, p));
            addAll(paths, relatives, false);
        } else if (info.exists()) {
            addAll({absolute.toStdString()}, {}, false);
        }
    }
    QApplication::restoreOverrideCursor();
    afterChange();
}

void PictureList::removeSelected() {
    std::vector<std::size_t> rows = selectedRows();
    if (rows.empty())
        return;
    // When everything is selected, removeAll runs instead, which also cancels the waiting
    // thumbnail jobs.
    if (rows.size() == store_.size()) {
        removeAll();
        return;
    }
    // The selection is cleared before the store changes, so it holds no rows that the reset would
    // invalidate.
    selection_->clearSelection();
    store_.remove(rows);
    // resetAll keeps the cached thumbnails of the pictures that remain, matched by path.
    model_->resetAll();
    afterChange();
}

void PictureList::removeAll() {
    worker_->cancelWaiting();
    selection_->clearSelection();
    store_.clear();
    model_->clearThumbnails();
    model_->resetAll();
    // Raising the generation makes onThumbnail drop any results still in flight for the old
    // records.
    ++generation_;
    afterChange();
}

void PictureList::turnSelected(TurnCommand command) {
    const std::vector<std::size_t> rows = selectedRows();
    if (rows.empty())
        return;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        PictureRecord& r = store_.at(*it);
        // applyTurn updates mirror and angle in place. Clearing thumbnailDone makes wakeWorker ask
        // for a thumbnail with the new turn, and onThumbnail drops results made with the old one.
        applyTurn(command, r.mirror, r.angle);
        r.thumbnailDone = false;
        model_->rowChanged(static_cast<int>(*it));
    }
    if (thumbnailsOn())
        wakeWorker();
}

void PictureList::toggleThumbnails() {
    // The preference flips, and the new value is written to the persistent store at once.
    state_.prefs.is_show_thumbnail = thumbnailsOn() ? 0 : 1;
    state_.store.writeNumber(StoreKey::Main, kIsShowThumbnail, state_.prefs.is_show_thumbnail);
    // A new generation, so results from jobs queued before the switch are dropped.
    ++generation_;
    if (thumbnailsOn()) {
        // Every record is redone, because the cache was emptied when thumbnails were switched off.
        for (std::size_t i = 0; i < store_.size(); ++i)
            store_.at(i).thumbnailDone = false;
        applyViewMode();
        wakeWorker();
    } else {
        // Switching off: waiting jobs are cancelled and the cache is let go before the view
        // changes to columns.
        worker_->cancelWaiting();
        model_->clearThumbnails();
        applyViewMode();
    }
    refreshStatus();
}

void PictureList::viewOriginal() {
    const std::vector<std::size_t> rows = selectedRows();
    // With several pictures selected, only the first in list order is opened.
    if (rows.empty())
        return;
    // The viewer window of the preview is not here yet: the desktop's viewer shows it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(qs(store_.at(rows.front()).path)));
}

void PictureList::selectAll() {
    (thumbnailsOn() ? static_cast<QAbstractItemView*>(iconView_) : columnView_)->selectAll();
}

void PictureList::pictureOverwritten(std::size_t row) {
    if (row >= store_.size())
        return;
    PictureRecord& r = store_.at(row);
    // After a run has overwritten the source, its turn is cleared and its thumbnail is redone. The
    // format is classified again, and a result of 0 or below keeps the old code.
    r.angle = 0;
    r.mirror = 0;
    r.thumbnailDone = false;
    const int format = classifyPictureFile(r.path, state_.prefs.is_read_file_parse_file_format != 0,
                                           ClassifyPurpose::AfterOverwrite);
    if (format > 0)
        r.formatCode = format;
    model_->rowChanged(static_cast<int>(row));
}

void PictureList::setRunInProgress(bool running) {
    // The worker pauses while a run is in progress. When the run ends, it is woken so that
    // thumbnails left undone, including those of overwritten pictures, are made.
    worker_->setPaused(running);
    if (!running)
        wakeWorker();
}

void PictureList::afterChange() {
    refreshStatus();
    wakeWorker();
}

void PictureList::wakeWorker() {
    // In column mode no jobs are sent at all.
    if (!thumbnailsOn())
        return;
    std::vector<ThumbnailJob> jobs;
    // The full list of unfinished records is sent each time, each job tagged with the current
    // generation.
    for (std::size_t i = 0; i < store_.size(); ++i) {
        const PictureRecord& r = store_.at(i);
        if (!r.thumbnailDone)
            jobs.push_back({i, r.path, r.mirror, r.angle, generation_});
    }
    // This is the base of the status progress. Example: 100 records with 30 unfinished give
    // lastDone_ 70, and the status reads "thumbnail 71".
    lastDone_ = static_cast<int>(store_.size() - jobs.size());
    worker_->request(std::move(jobs));
}

void PictureList::onThumbnail(qulonglong row, const QString& path, int mirror, int angle,
                              quint64 generation, int result, const QImage& icon) {
    // Made after thumbnails were switched off, for a picture removed meanwhile,
    // or for a turn that changed since: not wanted any more.
    if (generation != generation_ || !thumbnailsOn())
        return;
    const std::string p = path.toStdString();
    // Usually still where it was asked for; after a removal it moved up.
    std::size_t i = static_cast<std::size_t>(row);
    // Fast path: the row asked about still holds the same path. Otherwise the store is searched by
    // path, and a path that is no longer present drops the result.
    if (i >= store_.size() || store_.at(i).path != p) {
        i = 0;
        while (i < store_.size() && store_.at(i).path != p)
            ++i;
    }
    if (i < store_.size()) {
        PictureRecord& r = store_.at(i);
        // The turn changed after the request was made. The job queued with the new turn supplies
        // the thumbnail instead.
        if (r.mirror != mirror || r.angle != angle)
            return;
        // Every result, including a failure, marks the record done, so it is not requested again
        // until it is turned, overwritten or thumbnails are switched back on.
        r.thumbnailDone = true;
        // Result 0 is a read failure and -1 an animated GIF; both are only logged. Only result 1
        // stores an icon.
        if (result == 0)
            logInfo("图片读取失败:\r\n" + p);
        else if (result == -1)
            logInfo("不支持gif动画图片:\r\n" + p);
        if (result == 1) {
            r.imageIndex = static_cast<int>(i);
            model_->setThumbnail(static_cast<int>(i), icon);
        }
        // Counts finished thumbnails for the "generating n-th" status text.
        ++lastDone_;
        return;
    }
}

void PictureList::refreshStatus() {
    const int n = count();
    const std::vector<std::size_t> rows = selectedRows();
    const int selected = static_cast<int>(rows.size());
    // Example: n 100 and lastDone_ 70 give "thumbnail 71". The min caps the number at n when the
    // count runs past it.
    if (pending_ > 0 && thumbnailsOn())
        emit statusText(0, QString::asprintf("%d 张图片, 正在生成第 %d 张图片的缩略图...", n,
                                             std::min(n, lastDone_ + 1)));
    else
        emit statusText(0, QString::asprintf("%d 张图片", n));
    QString info;
    // With exactly one picture selected, its header info is shown. If the header cannot be read,
    // the fact is logged and library info is shown instead.
    if (selected == 1) {
        const std::string path = store_.at(rows.front()).path;
        std::string line;
        if (!readHeaderInfo(path, line)) {
            logInfo("无法识别的图片:\r\n" + path);
            line = readLibraryInfo(path);
        }
        info = qs(line);
    } else if (selected > 1) {
        info = QString::asprintf("选中了 %d 张图片", selected);
    }
    emit statusText(1, info);
    // The window updates the toolbar states and the hint picture from these two numbers.
    emit stateChanged(n, selected);
}

void PictureList::showContextMenu(const QPoint& globalPos) {
    QMenu menu(this);
    fillListContextMenu(&menu, !selectedRows().empty(), count() > 0, thumbnailsOn());
    // The chosen entry's data is sent as the command id. Dismissing the menu sends nothing.
    if (QAction* chosen = menu.exec(globalPos))
        emit commandRequested(chosen->data().toInt());
}

bool PictureList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Delete with no modifiers removes the selection and is consumed; any other key passes on
        // to the view.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            removeSelected();
            return true;
        }
    }
    // A double click with nothing selected opens the add-pictures dialog, and the event goes no
    // further.
    if (event->type() == QEvent::MouseButtonDblClick && selectedRows().empty()) {
        emit commandRequested(cmd::AddPictures);
        return true;
    }
    // Focus-in rewrites both status parts, so the list's texts come back after something else has
    // used the status bar.
    if (event->type() == QEvent::FocusIn)
        refreshStatus();
    return QWidget::eventFilter(watched, event);
}

void attachPictureList(MainWindow& window, PictureList& list) {
    window.setPictureList(&list);
    window.helpTable().set(
        &list, QStringLiteral("这是一个图片列表框，准备处理的图片将排列在这里。\n\n提示：\n"
                              "可以把需要处理的图片或图片文件夹直接拖到这里。"));
    // The handlers capture the list by reference, so the list has to outlive any use of these
    // commands.
    window.setCommandHandler(cmd::AddPictures, [&list] { list.addPicturesByDialog(); });
    window.setCommandHandler(cmd::AddFolder, [&list] { list.addFolderByDialog(); });
    window.setCommandHandler(cmd::RemovePictures, [&list] { list.removeSelected(); });
    window.setCommandHandler(cmd::ListRemoveAll, [&list] { list.removeAll(); });
    window.setCommandHandler(cmd::ToggleThumbnails, [&list] { list.toggleThumbnails(); });
    window.setCommandHandler(cmd::ViewOriginal, [&list] { list.viewOriginal(); });
    window.setCommandHandler(cmd::RotateLeft,
                             [&list] { list.turnSelected(TurnCommand::RotateLeft); });
    window.setCommandHandler(cmd::RotateRight,
                             [&list] { list.turnSelected(TurnCommand::RotateRight); });
    window.setCommandHandler(cmd::FlipHorizontal,
                             [&list] { list.turnSelected(TurnCommand::FlipHorizontal); });
    window.setCommandHandler(cmd::FlipVertical,
                             [&list] { list.turnSelected(TurnCommand::FlipVertical); });
    QObject::connect(&list, &PictureList::stateChanged, &window, &MainWindow::setListState);
    QObject::connect(&list, &PictureList::statusText, &window, &MainWindow::setStatusText);
    QObject::connect(&list, &PictureList::commandRequested, &window, &MainWindow::runCommand);
    QObject::connect(&window, &MainWindow::filesDropped, &list, &PictureList::addDropped);
    QObject::connect(&window, &MainWindow::runStarted, &list,
                     [&list] { list.setRunInProgress(true); });
    QObject::connect(&window, &MainWindow::runPictureFinished, &list,
                     [&list](qulonglong index, bool written) {
                         // Only pictures whose source was written are reset; the others keep their
                         // turn and thumbnail.
                         if (written)
                             list.pictureOverwritten(static_cast<std::size_t>(index));
                     });
    QObject::connect(&window, &MainWindow::runEnded, &list,
                     [&list] { list.setRunInProgress(false); });
    // The settings panel fills the output ports; the list gives the pictures.
    MainWindow::RunPorts ports = window.runPorts();
    // Only the item source is replaced. The output ports the settings panel set earlier are copied
    // over unchanged, so the two can be attached in either order.
    ports.items = [&list] { return list.store().runItems(); };
    window.setRunPorts(std::move(ports));
}

}  // namespace rz
