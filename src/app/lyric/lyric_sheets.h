#pragma once

#include "app/lyric/lyric_views.h"
#include "entity/song_entity.h"
#include "store/lyric/lyric_picker.h"
#include "quillon/componets/global/button.h"
#include "store/lyric/lyric_ports.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <memory>

class LyricStore;
class PlaylistStore;
#include <optional>

// The per-song offset sheet's C++ side: the binding copy being edited, the preview's
// lines following the player with that offset (it is the preview list's source), and
// the result, which is the binding only after "确定".
class WvnLyricOffsetSheet final : public WvnLyricSource {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString caption READ caption NOTIFY offsetChanged)
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(QString valueText READ valueText NOTIFY offsetChanged)
    Q_PROPERTY(bool hasLines READ hasLines CONSTANT)
    Q_PROPERTY(int slrcIndex READ slrcIndex NOTIFY showIndexChanged)
    Q_PROPERTY(QObject *player READ playerObject CONSTANT)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
public:
    WvnLyricOffsetSheet(LyricSrcEntity_c lyric, SongLyricSrc_c binding, bool hasTranslate,
        WvnAudioPlayer_c *player, QObject *parent = nullptr);
    ~WvnLyricOffsetSheet() override;

    QString caption() const { return m_editor.caption(); }
    double offset() const { return m_editor.offset(); }
    QString valueText() const { return m_editor.valueText(); }
    bool hasLines() const { return !m_editor.lyric().lrc.isEmpty(); }
    int slrcIndex() const { return m_editor.slrcIndex(); }
    const LyricOffsetEditor &editor() const { return m_editor; }

    // The sheet's song, when it has one: whether it is the one playing, and how to start
    // it in the current playlist. Without them the player's song is taken as the sheet's.
    struct SongPort {
        std::function<bool()> isPlayingSong;
        std::function<void()> playSong;
    };
    void setSongPort(SongPort port);

    QObject *playerObject() const;
    // the player plays the sheet's song
    bool playing() const;
    // The progress block's button: starts the sheet's song when another one is the
    // player's, else plays or pauses the player.
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void stepOffset(double delta);
    Q_INVOKABLE void clearOffset();
    // "确定": the sheet's result becomes the edited binding.
    Q_INVOKABLE void confirm();
    // Leaving by any road: following stops, the controller goes; the result, if any.
    std::optional<SongLyricSrc_c> close();

    // The player's position in seconds.
    void set_slrcIndex_byTime(double seconds);

    // WvnLyricSource: the preview
    const LyricSrcEntity_c *lyric() const override { return &m_editor.lyric(); }
    int showIndex() const override { return m_slrcShowIndex; }
    double lyricOffset() const override { return m_editor.offset(); } // the song's own only
    LyricScrollController *controller() const override { return m_controller.get(); }
    double speed() const override;
    void seek(qint64 ms) override;
    void toCurrentLine() override;

signals:
    void offsetChanged();
    void playingChanged();
    void closed();

private:
    void set_slrcShowIndex(int i);

    LyricOffsetEditor m_editor;
    int m_shift;
    int m_slrcShowIndex;
    QPointer<WvnAudioPlayer_c> m_player;
    SongPort m_song;
    QMetaObject::Connection m_positionWorker;
    std::unique_ptr<LyricScrollController> m_controller;
    bool m_closed = false;
};

// The lyric picker's C++ side over LyricPickerState; the caller's onDone gets the
// chosen record and the binding on "确定".
class WvnLyricPicker final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(int showType READ showType WRITE setShowType NOTIFY changed)
    Q_PROPERTY(QString searchStr READ searchStr WRITE setSearchStr NOTIFY changed)
    Q_PROPERTY(QString panelText READ panelText NOTIFY changed)
    Q_PROPERTY(int panelButton READ panelButton NOTIFY changed) // 0 none, 1 启用歌词, 2 禁用歌词
    Q_PROPERTY(bool hasMenuRow READ hasMenuRow NOTIFY changed)
    Q_PROPERTY(QString offsetButtonText READ offsetButtonText NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(MyAsyncTap *offsetTap READ offsetTap CONSTANT)
    Q_PROPERTY(MyAsyncTap *confirmTap READ confirmTap CONSTANT)
public:
    using OnDone = std::function<QCoro::Task<>(LyricEntity_c, SongLyricSrc_c)>;
    using OpenOffset = std::function<QCoro::Task<std::optional<SongLyricSrc_c>>(
        LyricSrcEntity_c, SongLyricSrc_c, bool hasTranslate)>;

    WvnLyricPicker(const SongLyricSrc_c &binding, const QString &searchText, ILyricPickerPort *port, OnDone onDone,
        QObject *parent = nullptr);

    LyricPickerState &state() { return m_state; }
    // The offset sheet; by default the kit's sheet over `player`. None leaves the binding as it was.
    OpenOffset openOffset;
    QPointer<WvnAudioPlayer_c> player;
    // the song whose lyric is chosen; the offset sheet's play button starts it in the
    // current list of `lists` (none: the sheet has no play button for it)
    std::optional<SongEntity_c> song;
    QPointer<PlaylistStore> lists;

    int showType() const { return int(m_state.selectShowType); }
    void setShowType(int t);
    QString searchStr() const { return m_state.searchStr; }
    void setSearchStr(const QString &s);
    QString panelText() const { return m_state.panelText(); }
    int panelButton() const { return int(m_state.panelButton()); }
    bool hasMenuRow() const { return m_state.hasMenuRow(); }
    QString offsetButtonText() const { return m_state.offsetButtonText(); }
    QVariantList items() const;
    QString emptyText() const;
    bool searching() const { return m_searching; }
    // The offset button's action: opens the offset sheet, busy until it closes.
    MyAsyncTap *offsetTap() const { return m_offsetTap; }
    // "确定": reports a chosen cloud lyric's use, then the caller's onDone; busy meanwhile.
    MyAsyncTap *confirmTap() const { return m_confirmTap; }

    void setSearchResult(std::optional<QList<LyricEntity_c>> r);

    Q_INVOKABLE void tapItem(int index);   // a row of the shown list
    Q_INVOKABLE void disableLyric();       // "禁用歌词" and the menu's Disable
    Q_INVOKABLE void enableLyric();        // "启用歌词"
    Q_INVOKABLE void removeChoice();       // the menu's Remove
    Q_INVOKABLE void loadSearch();
    Q_INVOKABLE void openOffsetSheet();
    Q_INVOKABLE void confirm();
    // Opens the picker in the kit's bottom sheet.
    Q_INVOKABLE void show();

    QCoro::Task<> load_search();
    QCoro::Task<> openOffsetSheetTask();
    QCoro::Task<> confirmTask();

signals:
    void changed();

private:
    const QList<LyricEntity_c> &shownList() const;

    LyricPickerState m_state;
    ILyricPickerPort *m_port;
    OnDone m_onDone;
    std::optional<QList<LyricEntity_c>> m_searchResult;
    QList<LyricEntity_c> m_mine;
    bool m_searching = false;
    MyAsyncTap *m_offsetTap;
    MyAsyncTap *m_confirmTap;
    Generation m_searchGeneration;
    AliveToken m_alive;
};

// The two lyric sheets on the kit's bottom sheets (the largest size).
namespace WvnLyricSheets {
// Shows the picker until its sheet closes ("确定" closes it too).
QCoro::Task<> showPicker(QPointer<WvnLyricPicker> picker);
// Shows an offset sheet until it closes; its result is the caller's to read.
QCoro::Task<> showOffset(QPointer<WvnLyricOffsetSheet> sheet);
// The per-song offset sheet over a copy of the binding: the edited binding after
// "确定", none when it was left otherwise. The song, when given, plays in `lists`.
QCoro::Task<std::optional<SongLyricSrc_c>> showChangeItemOffset(LyricSrcEntity_c lyric, SongLyricSrc_c binding,
    bool hasTranslate, WvnAudioPlayer_c *player, std::optional<SongEntity_c> song = std::nullopt,
    QPointer<PlaylistStore> lists = {});
// The offset sheet's song over the playlist store: the playing one when its id and
// sources match the store's current song; started in the store's current playlist.
WvnLyricOffsetSheet::SongPort playlistSongPort(QPointer<PlaylistStore> lists, SongEntity_c song);
// The picker for the playing song over the lyric store: the store's binding (or a
// cloud-id one of the current lyric), the song's name and artist as the search; "确定"
// makes the choice the store's, keeps it in the song's own list of `lists` and closes
// the sheet.
QCoro::Task<> showSelectLyric(QPointer<LyricStore> store, QPointer<PlaylistStore> lists);
// The picker for a song of a list over its own binding, its name as the search: the
// pick once "确定" closed the sheet, none when it was left; the playing song of `lists`
// (same id and sources) takes the pick in the lyric store at once.
QCoro::Task<std::optional<std::pair<LyricEntity_c, SongLyricSrc_c>>> showSelectSongLyric(QPointer<LyricStore> store,
    QPointer<PlaylistStore> lists, SongEntity_c song);
} // namespace WvnLyricSheets
