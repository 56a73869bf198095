#pragma once

#include "entity/lyric_entity.h"
#include "entity/playlist_entity.h"
#include "entity/song_entity.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class LyricStore;
class MyAsyncTap;
class LyricLineTracker;
class PlaylistStore;
class ThemeStore;
class UserStore;

// The now-playing lyric menu's choose-lyric flow: the binding the picker offers, and
// where a chosen binding goes — the lyric store (only while the same song plays), the
// run's override map and the first entry of the song in the list the queue was copied from.
namespace MusicWarpLyricChoice {
// The store's binding, else a cloud-id binding of the current lyric (-1 without one).
SongLyricSrc_c offeredBinding(const std::optional<SongLyricSrc_c> &current, const std::optional<LyricEntity_c> &lyric);
// A chosen binding that is not "disabled" and names no real lyric sends the song back to
// the automatic search (an empty binding).
SongLyricSrc_c effectiveBinding(const SongLyricSrc_c &chosen, const LyricEntity_c &lyric);
// The source kind the lyric store takes for a binding: its own for MyId, Local, Disable.
std::optional<LyricSourceType_e> sourceKindOf(const SongLyricSrc_c &binding);
// The list of the catalogue the queue was copied from: the favourites or the first own
// list on the service with its pid (signed-in user `uid`), the first local list with its
// pid; none for any other list.
std::optional<PlaylistEntity_c> catalogueListOf(const PlaylistEntity_c &queue, qint64 uid,
    const PlaylistEntity_c &favory, const QList<PlaylistEntity_c> &mine, const QList<PlaylistEntity_c> &local);
// Gives the first song with `sid` the binding; false when none has it.
bool bindFirst(QList<SongEntity_c> &songs, qint64 sid, const SongLyricSrc_c &binding);

// Applies a choice made for song `song` while list `queue` played, for the user signed in
// then (none: no own list). Runs to its end when the song changes meanwhile: the playing
// song is then left alone.
QCoro::Task<> apply(PlaylistStore *playlists, LyricStore *lyrics, UserStore *user, SongEntity_c song,
                    PlaylistEntity_c queue, LyricEntity_c chosenLyric, SongLyricSrc_c chosen);
// The whole flow from the menu: the picker over the playing song; "确定" applies and closes it.
QCoro::Task<> chooseForPlaying(PlaylistStore *playlists, LyricStore *lyrics, UserStore *user);
} // namespace MusicWarpLyricChoice

// The global lyric offset sheet's side: the offset for every song and lyric view,
// changed in steps and written through the lyric tracker.
class MusicWarpOffsetSheet final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(QString valueText READ valueText NOTIFY offsetChanged)
public:
    explicit MusicWarpOffsetSheet(LyricLineTracker *tracker, QObject *parent = nullptr);
    double offset() const;
    QString valueText() const;
    Q_INVOKABLE void step(double delta);
    Q_INVOKABLE void reset();
    // Shows the sheet "调整歌词时间" over the lyric store's tracker until it closes.
    static QCoro::Task<> show(LyricStore *lyrics);

signals:
    void offsetChanged();

private:
    LyricLineTracker *m_tracker;
};

// The lyric sub-page: the lyric's line count and selected style, its menu and the menu's
// actions, and the overlay button's text.
class MusicWarpLyricPage final : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool hasLyric READ hasLyric NOTIFY lyricChanged)
    Q_PROPERTY(int lyricLineCount READ lyricLineCount NOTIFY lyricChanged)
    // the scrolling lyric's selected line: {fontSize (units), bold, color (absent: the theme's)}
    Q_PROPERTY(QVariantMap lyricStyle READ lyricStyle NOTIFY styleChanged)
    // The overlay button's tap: the drawer's toggle, loading until it completes.
    Q_PROPERTY(MyAsyncTap *overlayTap READ overlayTap CONSTANT)
public:
    MusicWarpLyricPage(LyricStore *lyric, ThemeStore *theme, PlaylistStore *playlist, UserStore *user,
                       QObject *parent = nullptr);

    bool hasLyric() const;
    int lyricLineCount() const;
    QVariantMap lyricStyle() const;
    Q_INVOKABLE void toCurrentLyricLine();
    // the lyric menu's rows: {icon, img, title, info, action}; the refresh row only for a cloud lyric
    Q_INVOKABLE QVariantList lyricMenuRows() const;
    // Reloads a cloud lyric; refused with its toast for any other.
    Q_INVOKABLE void refreshLyric();
    // The lyric picker for the playing song; the choice goes to that song and its list.
    Q_INVOKABLE void chooseLyric();
    // The global offset's sheet.
    Q_INVOKABLE void showOffsetSheet();
    // "提前 1.5 秒", "延后 -2.0 秒", " 0.0 秒"
    static QString offsetText(double seconds);
    // the overlay button's text for the theme's desktop lyric kind
    Q_INVOKABLE QString overlayText() const;
    Q_INVOKABLE bool overlayShown() const;
    MyAsyncTap *overlayTap() const { return m_overlayTap; }

signals:
    void lyricChanged();
    void styleChanged();

private:
    QPointer<LyricStore> m_lyric;
    QPointer<ThemeStore> m_theme;
    QPointer<PlaylistStore> m_playlist;
    QPointer<UserStore> m_user;
    MyAsyncTap *m_overlayTap;
};
