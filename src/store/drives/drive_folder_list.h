#pragma once

#include "entity/playlist_entity.h"
#include "store/drives/dir_browser.h"
#include "store/drives/folder_walk.h"

#include <chrono>
#include <functional>
#include <optional>

// What the drive folder lists ask of the views above the store layer; the views
// install it. Unset entries make the rows that need them do nothing.
struct DriveViewsPort {
    // The text-input page (title, tip, first text); `confirm` gets the text and keeps
    // the page open while it answers false.
    std::function<void(QString title, QString tip, QString text, std::function<QCoro::Task<bool>(QString)> confirm)>
        askText;
    // A sheet titled `title` showing Markdown.
    std::function<void(QString title, QString markdown)> showHelp;

    static DriveViewsPort &get();
};

// The drive operations a folder list offers; an unset one stays hidden.
struct DriveFolderOps {
    std::function<QCoro::Task<bool>(MyDirEntity_c entry, QString oldName, QString newName)> rename;
    std::function<QCoro::Task<>(MyDirEntity_c entry)> viewInfo;
    std::function<void()> search;
    std::function<QCoro::Task<bool>(QString name)> createDir;
    std::function<QCoro::Task<>()> upload;
    bool uploadDisabled = false;
    // deletes the entries at the checked positions (ascending); the list's behaviour after
    std::function<QCoro::Task<std::optional<MyListCtrlBehavior_e>>(QList<int> checks)> remove;
};

// The folder browser shared by the drives and the local disks: the stack, the path
// bar, playing a file among its folder's songs (pid 104), adding files and whole
// folders (breadth first, five levels) to a playlist or the play queue, the search,
// and the drive operations a subclass switches on.
class OutDriveFolderList : public MyDirBrowser {
    Q_OBJECT
    Q_PROPERTY(bool hasUpload READ hasUpload CONSTANT)
    Q_PROPERTY(bool uploadEnabled READ uploadEnabled CONSTANT)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
public:
    static const QString helpMarkdown;

    struct DriveOptions {
        Options base;
        DriveFolderOps ops;
        bool showHelpInfo = true;
        // each folder of a walk takes at least this long (the drives pace themselves)
        std::chrono::milliseconds walkPause{0};
    };

    OutDriveFolderList(MyDirEntity_c root, Loader loader, DriveOptions options, QObject *parent = nullptr);

    const DriveFolderOps &ops() const { return m_ops; }
    bool hasUpload() const { return bool(m_ops.upload); }
    bool uploadEnabled() const { return m_ops.upload && !m_ops.uploadDisabled; }
    bool uploading() const { return m_uploading; }
    Q_INVOKABLE void tapUpload();
    // The list menu's "搜索" (hidden while unset); the page that shows the list sets it.
    void setSearchTap(std::function<void()> tap) { m_ops.search = std::move(tap); }

    // The songs of the folders and of their sub-folders, with the loading box.
    QCoro::Task<DriveFolderWalk::Result> onAddFolderSongs(QList<MyDirEntity_c> folders);
    // The songs of the checked entries: files' songs in order, then the folders' songs.
    QCoro::Task<DriveFolderWalk::Result> checkedSongs();

    // The playing mark and the position button follow the playing song.
    bool selected(int index) override;
    void onPositionTap() override;
    MyListHooks_c hooks() const override;
    void onItemTap(int index) override;
    QCoro::Task<std::optional<MyListMenuAnswer_c>> onItemMenu(int index, QList<MyListMenuItem_c> entries) override;
    QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit) override;
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onRemoveDo(QList<int> checks) override;

    // The menu rows' actions, awaitable for tests.
    QCoro::Task<> addCheckedToOther();
    void addCheckedToPlaylist();
    QCoro::Task<> addEntryToOther(MyDirEntity_c entry);
    void askCreateDir();
    void askRename(int index);
    // Shows the entries of the open folder that match the keyword; an empty one shows them all.
    Q_INVOKABLE void search(const QString &keyword);

    // The temporary list a tapped file plays in: the open folder's songs.
    static PlaylistEntity_c tempPlaylist(const QList<SongEntity_c> &songs);
    // Plays a song among songs in the temporary list; the standard onPlay.
    static void playInFolder(QList<SongEntity_c> songs, int index);

signals:
    void uploadingChanged();

protected:
    // A subclass that is made before its operations can point at it sets them here.
    void setOps(DriveFolderOps ops)
    {
        m_ops = std::move(ops);
        list()->setAdapter(this);
    }
    // a folder's entries for the folder walk, told the walk's counters (count, " 中止 ")
    DriveFolderWalk::Loader m_walkLoader;

private:
    DriveFolderOps m_ops;
    bool m_showHelpInfo = true;
    std::chrono::milliseconds m_walkPause{0};
    bool m_uploading = false;
    AliveToken m_alive;
};

// The local disks in the drive folder list: no drive operations, no help, no
// downloads; a file's song gets the id 1000000 plus its place among the folder's songs.
class LocalFolderList : public OutDriveFolderList {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds walkPause{70};
    explicit LocalFolderList(QObject *parent = nullptr);
};
