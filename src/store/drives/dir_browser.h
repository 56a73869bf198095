#pragma once

#include "entity/dir_entity.h"
#include "quillon/componets/global/list_store.h"
#include "quillon/util/async.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// The folders a browser has opened, root first. Opening keeps the list's offset in
// the opened entry; going up hands it back and clears it.
class MyDirStack_c {
public:
    explicit MyDirStack_c(MyDirEntity_c root);

    const QList<MyDirEntity_c> &entries() const { return m_stack; }
    const MyDirEntity_c &current() const { return m_stack.last(); }
    MyDirEntity_c &current() { return m_stack.last(); }
    // The folder the current one was opened from (the current one at the root).
    MyDirEntity_c &parentOfCurrent();
    QString currentId() const { return current().entryId; }
    bool isRoot() const { return m_stack.size() <= 1; }
    // The category browser's path: the second entry's name, "" when there is none.
    QString secondName() const { return m_stack.size() > 1 ? m_stack[1].name : QString(); }

    void open(MyDirEntity_c folder, double scrollOffset);
    // The offset to show the new current folder at (0 when none was kept); none at the root.
    std::optional<double> up();

private:
    QList<MyDirEntity_c> m_stack;
};

// A folder browser on the list framework: the current folder's entries sorted,
// the stack, the back rule, item taps (open a folder, play a song in its folder),
// the "下载" menu row and the search. What a folder holds comes from a loader, so
// one browser serves the local disks and the outside sources.
class MyDirBrowser : public QObject, public MyListAdapter {
    Q_OBJECT
    Q_PROPERTY(MyListBaseStore *list READ list CONSTANT)
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY folderChanged)
    Q_PROPERTY(bool isFolderRoot READ isFolderRoot NOTIFY folderChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY folderChanged)
public:
    // A folder's entries (unsorted); none when it cannot be read.
    using Loader = std::function<QCoro::Task<std::optional<QList<MyDirEntity_c>>>(MyDirEntity_c folder)>;
    enum class PathStyle { EntryId, SecondName };
    struct Options {
        bool enableDownload = false;
        PathStyle path = PathStyle::EntryId;
        QString loadFailedTip = QStringLiteral("文件列表加载失败"); // empty: the loader tells
        // plays a song among the current folder's songs
        std::function<void(QList<SongEntity_c> songs, int index)> onPlay;
        // queues songs for download; the source store's queue when absent
        std::function<void(QList<SongEntity_c> songs)> onDownload;
    };

    MyDirBrowser(MyDirEntity_c root, Loader loader, Options options, QObject *parent = nullptr);
    ~MyDirBrowser() override;

    static QList<MyListRole_c<MyDirEntity_c>> roles();

    MyListBaseStore *list() const { return m_list.get(); }
    MyListStore<MyDirEntity_c> &store() const { return *m_list; }
    const MyDirStack_c &stack() const { return m_stack; }
    const Options &options() const { return m_options; }
    // The path bar's text: by the options' style, unless a browser knows better.
    virtual QString folderPath() const;
    bool isFolderRoot() const { return m_stack.isRoot(); }
    bool loading() const { return m_loading; }

    // Loads the root's entries (shimmer rows meanwhile); false on failure, with the toast.
    QCoro::Task<bool> init();
    // Opens the folder at a row; false when it could not be loaded (nothing changes).
    QCoro::Task<bool> openFolder(int index);
    // One folder up; nothing at the root.
    Q_INVOKABLE void onFolderUpTap();
    // The page is asked to go back: true lets it close (at the root), else one folder up.
    Q_INVOKABLE bool backRequested();
    // The view reports its scroll offset.
    Q_INVOKABLE void setScrollOffset(double offset) { m_offset = offset; }
    Q_INVOKABLE void reload();

    // MyListAdapter
    MyListHooks_c hooks() const override;
    void onItemTap(int index) override;
    QString onRemoveDoItemTip(int index) override;
    QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit) override;
    QCoro::Task<bool> onReflush() override;

    // The "下载" row's action.
    void downloadSelected();
    // The stack becomes this root alone, showing the children it holds.
    void resetRoot(MyDirEntity_c root);
    // A folder changed while it was not shown: its row forgets its listing.
    void forgetLoaded(const QString &folderId);

signals:
    void folderChanged();
    // The view moves its list to this offset (after the rows of a folder went in).
    void scrollOffsetRequested(double offset);

private:
    QCoro::Task<std::optional<QList<MyDirEntity_c>>> loadChildren(MyDirEntity_c folder);
    void show(const MyDirEntity_c &folder);

    Loader m_loader;
    Options m_options;
    MyDirStack_c m_stack;
    std::unique_ptr<MyListStore<MyDirEntity_c>> m_list;
    Generation m_generation; // only the newest folder asked for is shown
    double m_offset = 0;
    bool m_loading = false;
    AliveToken m_alive;
};

// The local disks: the root holds the home folder and the mounted volumes; a folder's
// entries are read on a worker (hidden files left out).
class MyLocalDirLoader {
public:
    static MyDirEntity_c root(); // "/", "根目录"
    static QCoro::Task<std::optional<QList<MyDirEntity_c>>> load(MyDirEntity_c folder);
    static std::optional<QList<MyDirEntity_c>> list(const QString &folder);
    static std::optional<QList<MyDirEntity_c>> list(const QStringList &roots);
    // Whether a file name has one of the audio extensions the local scan takes.
    static bool isSongFile(const QString &name);
};
