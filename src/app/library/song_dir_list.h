#pragma once

#include "entity/dir_entity.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "store/drives/dir_browser.h"

#include <QPointer>

#include <functional>
#include <optional>

class PlaylistStore;

// The local songs page's tabs, with their stored codes 1 to 4.
enum class LocalSongsShowType_e { Songs = 0, Folders = 1, Aritsts = 2, Album = 3 };
struct LocalSongsShowType_c {
    static std::optional<LocalSongsShowType_e> toEnum(qint64 code);
    static int toCode(LocalSongsShowType_e type) { return int(type) + 1; }
};

// A song folder list of the page: the category's entries in a folder browser whose
// remove action is the page's ignore action, with its search over the shown entries;
// the queue's playing song is highlighted and scrolled to.
class MySongDirList : public MyDirBrowser {
    Q_OBJECT
    Q_PROPERTY(int showType READ showTypeIndex CONSTANT)
public:
    using IgnoreAction = std::function<QCoro::Task<std::optional<MyListCtrlBehavior_e>>(
        MySongDirList &list, QList<int> checks)>;
    MySongDirList(LocalSongsShowType_e type, PlaylistStore *queue, IgnoreAction ignore, QString ignoreTitle,
                  Options options, QObject *parent = nullptr);

    LocalSongsShowType_e showType() const { return m_type; }
    int showTypeIndex() const { return int(m_type); }
    // The stack becomes the root alone, showing its children.
    void initDo(MyDirEntity_c root);
    // Shows the entries of the list that match the keyword (a second search narrows
    // the first); an empty keyword shows the current folder's entries again.
    Q_INVOKABLE void search(const QString &keyword);
    // "• path" on the folders tab, "• 包含n首歌曲" for an entry with songs.
    QString itemDepict(int index) const;
    QString ignoreTitle() const { return m_ignoreTitle; }

    MyListHooks_c hooks() const override;
    void onItemTap(int index) override;
    QString onRemoveDoItemTip(int index) override;
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onRemoveDo(QList<int> checks) override;
    QCoro::Task<std::optional<MyListMenuAnswer_c>> onItemMenu(int index, QList<MyListMenuItem_c> entries) override;
    QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit) override;
    bool selected(int index) override;
    void onPositionTap() override;

    // The songs an entry stands for: its own song, else its folder's songs.
    static QList<SongEntity_c> songsOf(const MyDirEntity_c &entry);
    // The songs of the checked entries, in ticked order.
    QList<SongEntity_c> checkedSongs() const;
    // Scrolls to the playing song when the queue plays this level's list (pid 103)
    // and scrolling on entering a list is on.
    void scrollToPlaying();

signals:
    // the list menu's "搜索": the page opens the search sheet over this list
    void searchRequested();

private:
    LocalSongsShowType_e m_type;
    QPointer<PlaylistStore> m_queue;
    IgnoreAction m_ignore;
    QString m_ignoreTitle;
    ClockTimer m_scrollTimer;
    AliveToken m_alive;
};
