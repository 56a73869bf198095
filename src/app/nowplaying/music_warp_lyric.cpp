/*
 * Runs the lyric sub-page: its menu, the choice of another lyric, the refresh and the time offset.
 * A choice starts in chooseForPlaying, which fixes the song and queue and shows the picker; the
 * picker's callback hands the result to apply, which updates the playing song, then the override
 * map, then the stored list. The offset sheet edits the line tracker's offset directly. Since
 * these flows are coroutines that outlast the tap, stores are held in weak pointers and checked
 * again after a suspension, and sheet objects live until their sheet has closed.
 */
#include "app/nowplaying/music_warp_lyric.h"

#include "app/lyric/lyric_sheets.h"
#include "quillon/componets/global/button.h"
#include "store/shell/theme_store.h"
#include "manager/audio_player.h"
#include "quillon/manager/sheet.h"
#include "quillon/manager/popup.h"
#include "quillon/util/async.h"
#include "quillon/util/logger.h"
#include "store/lyric/lyric_line_tracker.h"
#include "store/lyric/lyric_store.h"
#include "store/playlists/playlist_store.h"
#include "store/user/user_store.h"

#include <QPointer>

#include <cmath>
#include <memory>

namespace MusicWarpLyricChoice {

SongLyricSrc_c offeredBinding(const std::optional<SongLyricSrc_c> &current, const std::optional<LyricEntity_c> &lyric)
{
    // The song's existing binding comes first; otherwise one of type MyId is made from the shown
    // lyric's id, or from -1 when there is no lyric.
    if (current)
        return SongAppendLyricInfo_c::copySrcItem(*current);
    return SongLyricSrc_c(QString::number(lyric ? lyric->lrcid : -1),
                          std::make_shared<SongAppendLyricInfo_c>(MySrcType_e::MyId));
}

SongLyricSrc_c effectiveBinding(const SongLyricSrc_c &chosen, const LyricEntity_c &lyric)
{
    // Disabling is a choice without a lyric, so it has to survive the test on the id below. A
    // Local choice with lrcid -1 turns into Undefined, while a Disable choice with -1 is kept.
    const bool disabled = chosen.info && chosen.info->type == MySrcType_e::Disable;
    if (!disabled && lyric.lrcid < 0)
        return SongLyricSrc_c(QString(), std::make_shared<SongAppendLyricInfo_c>(MySrcType_e::Undefined));
    return SongAppendLyricInfo_c::copySrcItem(chosen);
}

std::optional<LyricSourceType_e> sourceKindOf(const SongLyricSrc_c &binding)
{
    // A binding without info counts as Undefined; that and the types not listed give no kind,
    // which apply passes on to set_slrc.
    switch (binding.info ? binding.info->type : MySrcType_e::Undefined) {
    case MySrcType_e::MyId:
        return LyricSourceType_e::MyId;
    case MySrcType_e::Local:
        return LyricSourceType_e::Local;
    case MySrcType_e::Disable:
        return LyricSourceType_e::Disable;
    default:
        return std::nullopt;
    }
}

std::optional<PlaylistEntity_c> catalogueListOf(const PlaylistEntity_c &queue, qint64 uid,
    const PlaylistEntity_c &favory, const QList<PlaylistEntity_c> &mine, const QList<PlaylistEntity_c> &local)
{
    // Matches by pid and returns a copy, so the caller can edit it without touching the store's
    // list.
    const auto firstWithPid = [&queue](const QList<PlaylistEntity_c> &lists) -> std::optional<PlaylistEntity_c> {
        for (const PlaylistEntity_c &l : lists)
            if (l.pid == queue.pid)
                return l;
        return std::nullopt;
    };
    // The favourites are held apart from the user's other lists, so they are compared first.
    if (queue.isNetMine(uid))
        return favory.pid == queue.pid ? std::optional(favory) : firstWithPid(mine);
    // A local list needs both the pid range and the type: pid 205 with type 101 is looked up, pid
    // 300 or another type is not. A queue that matches neither branch has no list to write back
    // to.
    if (queue.pid >= 200 && queue.pid <= 299 && queue.type == 101)
        return firstWithPid(local);
    return std::nullopt;
}

// Edits the songs in place and stops at the first match, so a second entry with the same sid keeps
// its binding. False means nothing changed and there is nothing to save.
bool bindFirst(QList<SongEntity_c> &songs, qint64 sid, const SongLyricSrc_c &binding)
{
    for (SongEntity_c &s : songs) {
        if (s.sid == sid) {
            s.lyric = SongAppendLyricInfo_c::copySrcItem(binding);
            return true;
        }
    }
    return false;
}

QCoro::Task<> apply(PlaylistStore *playlists, LyricStore *lyrics, UserStore *user, SongEntity_c song,
                    PlaylistEntity_c queue, LyricEntity_c chosenLyric, SongLyricSrc_c chosen)
{
    // Each store can be destroyed while the coroutine is suspended, so the raw parameters are not
    // used past this point.
    QPointer<PlaylistStore> p(playlists);
    QPointer<LyricStore> l(lyrics);
    QPointer<UserStore> u(user);
    // Worked out once, so the playing song, the override and the stored list all receive the same
    // binding.
    const SongLyricSrc_c binding = effectiveBinding(chosen, chosenLyric);
    // the playing song only while it is still the one the choice was made for
    if (p && l && p->ssongSid() == song.sid) {
        auto setting = l->set_slrc(binding, sourceKindOf(binding));
        co_await setting;
        // The song may have changed during the wait; without this second test the binding could
        // land on its successor.
        if (p && p->ssongSid() == song.sid) {
            const int row = p->getSsongIndex();
            PlaylistEntity_c list = p->slist();
            // The index and the list are read separately, so the row is checked against the size
            // and its sid before it is written.
            if (row >= 0 && row < list.song.size() && list.song[row].sid == song.sid) {
                list.song[row].lyric = SongAppendLyricInfo_c::copySrcItem(binding);
                p->set_slist(list, false);
            }
        }
    }
    // the run's override for the chosen song's own source, whatever plays now
    if (!song.audio.isEmpty())
        LyricStore::songLrcMap().insert(SongEntity_c::audioSrcToKey(song.audio.first()), binding);
    // Only the stored list still needs the playlist store; the override above is set even when the
    // store has gone.
    if (!p)
        co_return;
    // -1 stands for nobody signed in or no user store.
    const qint64 uid = u && u->isLogin() ? u->uid() : -1;
    std::optional<PlaylistEntity_c> origin = catalogueListOf(queue, uid, p->list_favory, p->lists_my, p->lists_local);
    if (!origin)
        co_return;
    auto loading = p->load_playList_song(*origin, false);
    std::optional<QList<SongEntity_c>> songs = co_await loading;
    // The order matters: the store and the loaded songs are checked first, because bindFirst
    // dereferences the songs and changes them as it tests. A song no longer in the list ends here
    // without a save.
    if (!p || !songs || !bindFirst(*songs, song.sid, binding))
        co_return;
    origin->setSongs(*songs);
    // The same test as in catalogueListOf; change both together, or a local list would be sent to
    // the wrong save call.
    const bool local = origin->pid >= 200 && origin->pid <= 299 && origin->type == 101;
    auto saving = local ? p->localDB_setSongs(*origin) : p->post_setSong(*origin);
    // A failed save is only logged. The playing song and the override keep the new binding.
    if (!co_await saving)
        MyLogger::global().warning(MyLogItem(QStringLiteral("MusicWarp.chooseLyric"),
            {QStringLiteral("the list's binding was not saved"), QString::number(origin->pid)}));
}

QCoro::Task<> chooseForPlaying(PlaylistStore *playlistStore, LyricStore *lyricStore, UserStore *userStore)
{
    QPointer<LyricStore> lyrics(lyricStore);
    QPointer<PlaylistStore> playlists(playlistStore);
    QPointer<UserStore> user(userStore);
    if (!lyrics || !playlists || !playlists->ssong())
        co_return;
    // the song and the list as they are now: the choice is theirs
    const SongEntity_c song = *playlists->ssong();
    // Copied, because the picker may stay open while playback moves on to another song or list.
    const PlaylistEntity_c queue = playlists->slist();
    const SongLyricSrc_c offered = offeredBinding(lyrics->lyricSrc(), lyrics->slrc());
    // The callback holds weak pointers to the stores and its own copies of song and queue, so it
    // does not depend on this coroutine's locals.
    WvnLyricPicker::OnDone onDone = [playlists, lyrics, user, song, queue](LyricEntity_c lyric,
                                                                         SongLyricSrc_c chosen) -> QCoro::Task<> {
        auto applying = apply(playlists.data(), lyrics.data(), user.data(), song, queue, std::move(lyric),
                              std::move(chosen));
        co_await applying;
    };
    // deleteLater postpones the deletion to the event loop, so events still being handled when the
    // sheet closes can finish with the picker.
    std::unique_ptr<WvnLyricPicker, void (*)(WvnLyricPicker *)> picker(
        new WvnLyricPicker(offered, song.name + u' ' + song.artist, lyrics.data(), std::move(onDone)),
        [](WvnLyricPicker *picker) { picker->deleteLater(); });
    picker->player = lyrics->tracker().player();
    // Started before the sheet is shown; with no search text there is nothing to look up.
    if (!picker->searchStr().isEmpty())
        picker->loadSearch();
    // The picker is owned by this coroutine's frame, so it has to be awaited here: returning early
    // would release it under the open sheet.
    auto showing = WvnLyricSheets::showPicker(picker.get());
    co_await showing;
}

} // namespace MusicWarpLyricChoice

MusicWarpOffsetSheet::MusicWarpOffsetSheet(LyricLineTracker *tracker, QObject *parent)
    : QObject(parent)
    , m_tracker(tracker)
{
    if (m_tracker)
        connect(m_tracker, &LyricLineTracker::offSetTimeChanged, this, &MusicWarpOffsetSheet::offsetChanged);
}

double MusicWarpOffsetSheet::offset() const
{
    // Without a tracker the offset reads as 0, and step and reset do nothing.
    return m_tracker ? m_tracker->offSetTime() : 0;
}

QString MusicWarpOffsetSheet::valueText() const
{
    return MusicWarpLyricPage::offsetText(offset());
}

// From 0.2 a step of 0.1 lands just above 0.3; times ten it rounds to 3 and is stored as 0.3. The
// same rounding loses a step below 0.05 taken from a full tenth.
void MusicWarpOffsetSheet::step(double delta)
{
    // tenths, so repeated steps never drift (0.1 + 0.2)
    if (m_tracker)
        m_tracker->setOffSetTime(std::round((offset() + delta) * 10) / 10);
}

void MusicWarpOffsetSheet::reset()
{
    if (m_tracker)
        m_tracker->setOffSetTime(0.0);
}

QCoro::Task<> MusicWarpOffsetSheet::show(LyricStore *lyrics)
{
    if (!lyrics)
        co_return;
    std::unique_ptr<MusicWarpOffsetSheet, void (*)(MusicWarpOffsetSheet *)> sheet(
        new MusicWarpOffsetSheet(&lyrics->tracker()), [](MusicWarpOffsetSheet *s) { s->deleteLater(); });
    MyBottomSheetOptions o;
    // The content receives a plain pointer, so the sheet object must outlive the await below.
    o.contentProperties.insert(QStringLiteral("sheet"), QVariant::fromValue(sheet.get()));
    auto showing = MySheets::showBottomSheet(QStringLiteral("调整歌词时间"),
        QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/MusicWarpOffsetContent.qml")), o);
    co_await showing;
}

// ---------------------------------------------------------------- the lyric sub-page

MusicWarpLyricPage::MusicWarpLyricPage(LyricStore *lyric, ThemeStore *theme, PlaylistStore *playlist, UserStore *user,
                                       QObject *parent)
    : QObject(parent)
    , m_lyric(lyric)
    , m_theme(theme)
    , m_playlist(playlist)
    , m_user(user)
    , m_overlayTap(new MyAsyncTap(this))
{
    // the root gives the button the drawer's toggle; until then a tap ends at once
    m_overlayTap->setAction([]() -> QCoro::Task<> { co_return; });
    if (lyric)
        connect(lyric, &LyricStore::slrcChanged, this, &MusicWarpLyricPage::lyricChanged);
    if (theme)
        connect(theme, &ThemeStore::lyricScrollStyleChanged, this, &MusicWarpLyricPage::styleChanged);
}

bool MusicWarpLyricPage::hasLyric() const
{
    const LyricStore *l = m_lyric;
    return l && l->slrc().has_value();
}

int MusicWarpLyricPage::lyricLineCount() const
{
    const LyricStore *l = m_lyric;
    return l && l->slrc() ? int(l->slrc()->src.lrc.size()) : 0;
}

QVariantMap MusicWarpLyricPage::lyricStyle() const
{
    const ThemeStore *t = m_theme;
    const CantrelScrollStyle_c style = t ? t->lyricScrollStyle.value() : CantrelScrollStyle_c();
    QVariantMap out{{QStringLiteral("fontSize"), style.selectFontSize}, {QStringLiteral("bold"), style.isBlodSelect}};
    // The colour key is present only when the user's style sets one; a view has to expect it
    // missing.
    if (style.selectFontColor)
        out.insert(QStringLiteral("color"), QColor::fromRgba(*style.selectFontColor));
    return out;
}

void MusicWarpLyricPage::toCurrentLyricLine()
{
    if (LyricStore *l = m_lyric)
        l->tracker().set_slrcIndex_byIndex(std::nullopt);
}

QString MusicWarpLyricPage::offsetText(double seconds)
{
    // The word gives the direction and the number keeps its sign: 0.5 reads "提前 0.5 秒", -0.5 reads
    // "延后 -0.5 秒". Zero has no word, and the separating space stays in front.
    const QString word = seconds > 0 ? QStringLiteral("提前") : seconds < 0 ? QStringLiteral("延后") : QString();
    return word + QStringLiteral(" ") + QString::number(seconds, 'f', 1) + QStringLiteral(" 秒");
}

QString MusicWarpLyricPage::overlayText() const
{
    const ThemeStore *t = m_theme;
    // Without a theme store the type counts as Desktop, which shares the default with types not
    // listed.
    switch (t ? t->lyricOverlayType.value() : CantrelOverlayType_e::Desktop) {
    case CantrelOverlayType_e::Barrage:
        return QStringLiteral("歌词弹幕");
    case CantrelOverlayType_e::statuBar:
        return QStringLiteral("状态栏歌词");
    case CantrelOverlayType_e::Gradient:
        return QStringLiteral("渐变歌词");
    default:
        return QStringLiteral("桌面歌词");
    }
}

bool MusicWarpLyricPage::overlayShown() const
{
    LyricStore *l = m_lyric;
    // The tracker's overlay can be null, which counts as not shown.
    return l && l->tracker().overlay && l->tracker().overlay->isShowOverlay();
}

QVariantList MusicWarpLyricPage::lyricMenuRows() const
{
    LyricStore *l = m_lyric;
    // Points into the store's value and is used only while the rows are built; the rows hold
    // copies.
    const LyricEntity_c *slrc = l && l->slrc() ? &*l->slrc() : nullptr;
    const QString lrcid = slrc && slrc->lrcid > 0 ? QString::number(slrc->lrcid) : QString();
    const auto kind = l ? l->slrcSourceType() : std::nullopt;
    const auto row = [](QString img, QString title, QString info, QString trailing, QString action) {
        return QVariantMap{{QStringLiteral("img"), img}, {QStringLiteral("title"), title},
            {QStringLiteral("info"), info}, {QStringLiteral("trailing"), trailing}, {QStringLiteral("action"), action}};
    };
    QVariantList out;
    // Information only: its action is empty. Without a known source kind it shows the text for
    // none.
    out << row(QStringLiteral("lyric"), QStringLiteral("当前歌词来源"),
               kind ? LyricSourceType_c::toName(kind) : QStringLiteral("『无』"), {}, {});
    out << row(QStringLiteral("searchPage"), QStringLiteral("选择歌词"),
               QStringLiteral("• 可更换、禁用歌词、调整歌词时间\n• 这会同步更改播放列表和原歌单内该歌曲绑定的歌词"), lrcid,
               QStringLiteral("choose"));
    // The same bound as in refreshLyric, so the row is offered only for a lyric that can be
    // reloaded.
    if (slrc && slrc->lrcid >= 1)
        out << row(QStringLiteral("reload"), QStringLiteral("刷新歌词内容"), {}, lrcid, QStringLiteral("refresh"));
    out << row(QStringLiteral("rate"), QStringLiteral("调整全局歌词时间"),
               QStringLiteral("这对所有歌曲、滚动歌词、悬浮歌词都有影响"),
               offsetText(l ? l->tracker().offSetTime() : 0), QStringLiteral("offset"));
    out << row(QStringLiteral("target"), QStringLiteral("滚动到正在播放的歌词"), {}, {}, QStringLiteral("target"));
    return out;
}

void MusicWarpLyricPage::refreshLyric()
{
    LyricStore *l = m_lyric;
    const LyricEntity_c *slrc = l && l->slrc() ? &*l->slrc() : nullptr;
    // Tested again because the lyric may have changed since the menu rows were built.
    if (!slrc || slrc->lrcid < 1) {
        MyPopup::showSWinToast(QStringLiteral("当前歌词不可刷新"));
        return;
    }
    // The store is a parameter, not a capture: a coroutine keeps its parameters in its frame,
    // while captures would die with this temporary lambda at the first suspension.
    detach([](LyricStore *store) -> QCoro::Task<> {
        // The current binding and source kind are passed back as they are, so the refresh does not
        // choose another lyric.
        auto reload = store->set_slrc(store->lyricSrc(), store->slrcSourceType(), true);
        const bool ok = co_await reload;
        MyPopup::showSWinToast(ok ? QStringLiteral("已刷新") : QStringLiteral("刷新失败"));
    }(l), "MusicWarp.refreshLyric");
}

void MusicWarpLyricPage::chooseLyric()
{
    // Missing stores are handled inside chooseForPlaying, which wraps the pointers again before it
    // first suspends.
    detach(MusicWarpLyricChoice::chooseForPlaying(m_playlist, m_lyric, m_user), "MusicWarp.chooseLyric");
}

void MusicWarpLyricPage::showOffsetSheet()
{
    detach(MusicWarpOffsetSheet::show(m_lyric), "MusicWarp.showOffsetSheet");
}
