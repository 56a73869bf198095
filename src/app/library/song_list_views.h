#pragma once

#include "quillon/componets/global/search_history.h"
#include "store/playlists/song_list.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QtQmlIntegration/qqmlintegration.h>
#include <memory>

class PlaylistStore;
class SettingStore;

// What every song list reads from the settings: whether rows show covers. The root
// makes it over its settings; an engine of a test's own gets one over none (covers show).
class WvnSongListViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool showCovers READ showCovers NOTIFY changed)
public:
    explicit WvnSongListViews(SettingStore *settings, QObject *parent = nullptr);
    static WvnSongListViews *create(QQmlEngine *engine, QJSEngine *);
    // Makes this the WvnSongListViews of `engine`'s views.
    void provideTo(QQmlEngine *engine);
    bool showCovers() const;
signals:
    void changed();

private:
    QPointer<SettingStore> m_settings;
};

// The state of the "最近播放歌曲" page, made by its route: the history list (pid 102)
// read when the list first shows, placeholders until then, no highlighted row, leaving
// edit mode saves nothing. A song the playlist store records while it is open goes on top.
class WvnHistorySongsPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(WvnPlaylistSongs *songs READ songs CONSTANT)
public:
    explicit WvnHistorySongsPage(PlaylistStore *playlists, QObject *parent = nullptr);
    ~WvnHistorySongsPage() override;

    WvnPlaylistSongs *songs() const { return m_songs.get(); }
    // Reads the history; the list shows it and the placeholders go.
    Q_INVOKABLE void load();
    QCoro::Task<bool> loadDo();
    // The history as the playlist store answers for pid 102.
    static QCoro::Task<std::optional<QList<SongEntity_c>>> load_historySongs();

private:
    std::unique_ptr<WvnSongListStore> m_ctl;
    std::unique_ptr<WvnPlaylistSongs> m_songs;
    AliveToken m_alive;
};

// The song list on 10,000 generated songs, for people to look at ("/dev/songlist").
class WvnSongListDemo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WvnPlaylistSongs *songs READ songs CONSTANT)
    Q_PROPERTY(WvnPlaylistSongs *grid READ grid CONSTANT)
public:
    explicit WvnSongListDemo(QObject *parent = nullptr);
    ~WvnSongListDemo() override;
    WvnPlaylistSongs *songs() const { return m_songs.get(); }
    WvnPlaylistSongs *grid() const { return m_gridSongs.get(); }

    // Songs with names, artists and a mix of source kinds.
    static QList<SongEntity_c> generate(int n);

private:
    std::unique_ptr<WvnSongListStore> m_ctl, m_gridCtl;
    std::unique_ptr<WvnPlaylistSongs> m_songs, m_gridSongs;
};

// The sort sheet's state: the chosen key and direction while it is open.
class WvnSongSortSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int key READ key NOTIFY changed)
    Q_PROPERTY(bool desc READ desc NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
public:
    explicit WvnSongSortSheet(QObject *parent = nullptr);
    void start(MySortOrder_e order, WvnLocalFileSortType_e key);

    int key() const { return int(m_key); }
    bool desc() const { return m_order == MySortOrder_e::Desc; }
    WvnLocalFileSortType_e sortKey() const { return m_key; }
    MySortOrder_e order() const { return m_order; }
    // The key rows: icon, title, subtitle, key.
    QVariantList rows() const;

    Q_INVOKABLE void toggleDesc();
    Q_INVOKABLE void choose(int key);
    Q_INVOKABLE void confirm() { emit confirmed(int(m_key), desc()); }

    // Opens the sheet; the answer of the first "确定", none when closed without.
    static QCoro::Task<std::optional<std::pair<WvnLocalFileSortType_e, MySortOrder_e>>> showSortSongs(
        MySortOrder_e order, WvnLocalFileSortType_e key);

signals:
    void changed();
    void confirmed(int key, bool desc);

private:
    WvnLocalFileSortType_e m_key = WvnLocalFileSortType_e::Name;
    MySortOrder_e m_order = MySortOrder_e::Asc;
};

// The song search sheet's state: the text, the history of row 1120004 and the list
// of hits, a song list over its own controller that lives as long as the sheet.
class WvnSongSearchSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MySearchHistory *history READ history CONSTANT)
    Q_PROPERTY(WvnPlaylistSongs *results READ results CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    static constexpr qint64 historyKey = 1120004;

    explicit WvnSongSearchSheet(QObject *parent = nullptr);
    ~WvnSongSearchSheet() override;
    // The playlist searched and the view it was opened from (its options are copied).
    void start(PlaylistEntity_c list, const WvnPlaylistSongs *from);

    MySearchHistory *history() { return &m_history; }
    WvnPlaylistSongs *results() const { return m_results.get(); }
    QString text() const { return m_text; }
    void setText(const QString &t);

    Q_INVOKABLE void search();
    Q_INVOKABLE void searchFor(const QString &t);

    static void showSearchSongs(PlaylistEntity_c list, const WvnPlaylistSongs *from);

signals:
    void textChanged();

private:
    MySearchHistory m_history{historyKey};
    PlaylistEntity_c m_list;
    std::unique_ptr<WvnSongListStore> m_ctl;
    std::unique_ptr<WvnPlaylistSongs> m_results;
    QString m_text;
};

// Installs the song list's ways to the sheets and pages of the shell.
void wvnInstallSongListPorts(PlaylistStore *playlists);
