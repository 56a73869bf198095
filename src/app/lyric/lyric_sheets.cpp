/*
 * Drives two bottom sheets: a picker that chooses a lyric for a song, and an offset sheet that
 * shifts the chosen lyric's time while the song plays. The picker collects taps and searches in
 * its state, reaches the lyric service through a port, and hands the lyric with its binding to a
 * completion callback. From the picker the offset sheet can be opened on a copy of the binding,
 * and its result replaces the picker's only when there is one. The functions in WvnLyricSheets own
 * both objects, show them, and finish when the sheet has closed. Requests are awaited, so a picker
 * checks that it still exists before touching its members again.
 */
#include "app/lyric/lyric_sheets.h"

#include "app/nowplaying/music_warp_lyric.h"
#include "manager/audio_player.h"
#include "quillon/manager/popup.h"
#include "quillon/componets/global/button.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"
#include "store/lyric/lyric_line_tracker.h"
#include "store/lyric/lyric_store.h"
#include "store/playlists/play_queue.h"
#include "store/playlists/playlist_store.h"

// ---------------------------------------------------------------- the offset sheet

WvnLyricOffsetSheet::WvnLyricOffsetSheet(LyricSrcEntity_c lyric, SongLyricSrc_c binding, bool hasTranslate,
    WvnAudioPlayer_c *player, QObject *parent)
    : WvnLyricSource(parent)
    , m_editor(std::move(lyric), std::move(binding))
    , m_shift(hasTranslate ? 0 : 1)
    , m_slrcShowIndex(m_editor.slrcIndex())
    , m_player(player)
    , m_controller(std::make_unique<LyricScrollController>(
          [this] { return std::optional<int>(int(m_editor.lyric().lrc.size())); }))
{
    // The connection to currentChanged is kept so that close() can cut it before the scroll
    // controller is disposed. The player counts in milliseconds and the editor in seconds: 61500
    // becomes 61.5.
    if (player) {
        m_positionWorker = connect(player, &WvnAudioPlayer_c::currentChanged, this, [this] {
            if (m_player)
                set_slrcIndex_byTime(double(m_player->current()) / 1000);
        });
        connect(player, &WvnAudioPlayer_c::stateChanged, this, &WvnLyricOffsetSheet::playingChanged);
    }
}

WvnLyricOffsetSheet::~WvnLyricOffsetSheet()
{
    close();
}

void WvnLyricOffsetSheet::stepOffset(double delta)
{
    m_editor.stepOffset(delta);
    emit offsetChanged();
}

void WvnLyricOffsetSheet::clearOffset()
{
    m_editor.clearOffset();
    emit offsetChanged();
}

QObject *WvnLyricOffsetSheet::playerObject() const
{
    return m_player.data();
}

// Without a port, playing() and playOrPause() go by the player alone. With one, they first ask
// whether the player is on this sheet's song.
void WvnLyricOffsetSheet::setSongPort(SongPort port)
{
    m_song = std::move(port);
    emit playingChanged();
}

bool WvnLyricOffsetSheet::playing() const
{
    // While another song plays, this sheet reports "not playing", even though the player itself is
    // in the Play state.
    if (m_song.isPlayingSong && !m_song.isPlayingSong())
        return false;
    return m_player && m_player->state() == WvnPlayback::WvnAudioState_e::Play;
}

void WvnLyricOffsetSheet::playOrPause()
{
    // When the player is on a different song, the button starts the sheet's own song instead of
    // pausing the other one. The return keeps the toggle below from also reaching the player.
    if (m_song.isPlayingSong && !m_song.isPlayingSong()) {
        if (m_song.playSong)
            m_song.playSong();
        return;
    }
    if (m_player)
        detach(m_player->playOrPause(), "LyricOffsetSheet.playOrPause");
}

// Only saves the edit and asks to be closed; the saved binding is fetched later through close().
void WvnLyricOffsetSheet::confirm()
{
    m_editor.save();
    emit closed();
}

// May be called repeatedly: the first call stops following the player and disposes the controller,
// later ones just answer the editor's result. The destructor relies on this, since
// showChangeItemOffset has normally closed the sheet already.
std::optional<SongLyricSrc_c> WvnLyricOffsetSheet::close()
{
    if (!m_closed) {
        m_closed = true;
        disconnect(m_positionWorker);
        m_controller->dispose();
    }
    return m_editor.result();
}

void WvnLyricOffsetSheet::set_slrcIndex_byTime(double seconds)
{
    // After close() the controller is disposed and must not be asked to scroll.
    if (m_closed)
        return;
    // Read before lineAt moves the editor's index, so that the scroll below knows both the line it
    // leaves and the line it goes to.
    const int before = m_editor.slrcIndex();
    const auto moved = m_editor.lineAt(seconds);
    if (!moved)
        return;
    const int i = m_editor.slrcIndex();
    set_slrcShowIndex(i);
    // The setter is silent when the shown line already equals i, so this emit makes sure that a
    // change of the editor's line is announced too.
    emit showIndexChanged();
    // A negative index means that no line is current, so there is nothing to scroll to. During the
    // scroll the callback moves the shown index, which may therefore differ from the editor's for
    // a while.
    if (i >= 0)
        detach(m_controller->listScrollToIndex(i, true, [this](int k) { set_slrcShowIndex(k); }, m_shift, before),
            "LyricOffsetSheet.scroll");
}

void WvnLyricOffsetSheet::set_slrcShowIndex(int i)
{
    if (i == m_slrcShowIndex)
        return;
    m_slrcShowIndex = i;
    emit showIndexChanged();
}

double WvnLyricOffsetSheet::speed() const
{
    return m_player ? m_player->speed() : 1;
}

void WvnLyricOffsetSheet::seek(qint64 ms)
{
    if (m_player)
        detach(m_player->setCurrent(ms), "LyricOffsetSheet.seek");
}

// Aims at the editor's current line rather than the shown one, because a running scroll can have
// put the shown index elsewhere.
void WvnLyricOffsetSheet::toCurrentLine()
{
    m_controller->resumeAutoScroll();
    if (m_editor.slrcIndex() >= 0)
        detach(m_controller->listScrollToIndex(m_editor.slrcIndex(), false, {}, m_shift), "LyricOffsetSheet.scroll");
}

// ---------------------------------------------------------------- the picker

WvnLyricPicker::WvnLyricPicker(
    const SongLyricSrc_c &binding, const QString &searchText, ILyricPickerPort *port, OnDone onDone, QObject *parent)
    : QObject(parent)
    , m_state(binding, searchText)
    , m_port(port)
    , m_onDone(std::move(onDone))
    , m_offsetTap(new MyAsyncTap(this))
    , m_confirmTap(new MyAsyncTap(this))
{
    // Both taps await their whole flow, up to the sheet's closing or the choice being applied,
    // whereas openOffsetSheet() and confirm() start the same tasks detached and return at once.
    m_offsetTap->setAction([this]() -> QCoro::Task<> {
        auto opening = openOffsetSheetTask();
        co_await opening;
    });
    m_confirmTap->setAction([this]() -> QCoro::Task<> {
        auto confirming = confirmTask();
        co_await confirming;
    });
}

void WvnLyricPicker::setShowType(int t)
{
    const auto type = LyricPickerState::ShowType_e(t);
    if (type == m_state.selectShowType)
        return;
    m_state.selectShowType = type;
    emit changed();
    // The user's lyrics are fetched on switching to them only while none are held. A user who has
    // none is therefore asked for again at each switch.
    if (type == LyricPickerState::ShowType_e::Mine && m_mine.isEmpty() && m_port && m_port->isSignedIn()) {
        // The picker is passed as a parameter and not captured: the lambda object is gone after
        // this statement, while parameters live in the coroutine's frame until it ends.
        detach([](WvnLyricPicker *self) -> QCoro::Task<> {
            const auto alive = self->m_alive.watch();
            auto loading = self->m_port->createdLyrics();
            auto mine = co_await loading;
            if (!alive)
                co_return;
            self->m_mine = std::move(mine);
            emit self->changed();
        }(this), "LyricPicker.mine");
    }
}

void WvnLyricPicker::setSearchStr(const QString &s)
{
    if (s == m_state.searchStr)
        return;
    m_state.searchStr = s;
    emit changed();
}

const QList<LyricEntity_c> &WvnLyricPicker::shownList() const
{
    // Static, because the method returns a reference that has to outlive the call.
    static const QList<LyricEntity_c> none;
    if (m_state.selectShowType == LyricPickerState::ShowType_e::Mine)
        return m_mine;
    return m_searchResult ? *m_searchResult : none;
}

// Rows come in the order of shownList(), which tapItem() indexes as well; both must keep using the
// same list. A lyric without a name is shown by its id, so one with lrcid 42 reads "42".
QVariantList WvnLyricPicker::items() const
{
    QVariantList rows;
    for (const auto &l : shownList()) {
        rows << QVariantMap{{QStringLiteral("name"), l.name.isEmpty() ? QString::number(l.lrcid) : l.name},
            {QStringLiteral("artist"), l.artist},
            {QStringLiteral("selected"), m_state.fun_select(l)}};
    }
    return rows;
}

QString WvnLyricPicker::emptyText() const
{
    if (m_state.selectShowType == LyricPickerState::ShowType_e::Mine)
        return m_port && m_port->isSignedIn() ? QStringLiteral("『空空如也』") : QStringLiteral("请先登录账号");
    // No result at all means that nothing has been searched yet, which is different from a search
    // that found nothing.
    return m_searchResult ? QStringLiteral("『空空如也』") : QStringLiteral("请输入搜索内容");
}

void WvnLyricPicker::setSearchResult(std::optional<QList<LyricEntity_c>> r)
{
    m_searchResult = std::move(r);
    emit changed();
}

void WvnLyricPicker::tapItem(int index)
{
    const auto &list = shownList();
    // The index comes from the view, whose rows may be older than the list, so one out of range is
    // ignored.
    if (index < 0 || index >= list.size())
        return;
    m_state.fun_onItemTap(list[index]);
    emit changed();
}

void WvnLyricPicker::disableLyric()
{
    m_state.fun_onItemTap(std::nullopt);
    emit changed();
}

void WvnLyricPicker::enableLyric()
{
    m_state.fun_onItemTap(LyricEntity_c{});
    emit changed();
}

// Hands the state the lyric that is already chosen, which is the same path as tapping its row
// again.
void WvnLyricPicker::removeChoice()
{
    m_state.fun_onItemTap(m_state.selectLyric);
    emit changed();
}

void WvnLyricPicker::loadSearch()
{
    detach(load_search(), "LyricPicker.load_search");
}

// Acts on the type being shown: a search on the service, or a reload of the user's own lyrics
// filtered here.
QCoro::Task<> WvnLyricPicker::load_search()
{
    const auto alive = m_alive.watch();
    if (m_state.selectShowType == LyricPickerState::ShowType_e::Search) {
        if (m_state.searchStr.isEmpty()) {
            MyPopup::showSWinToast(QStringLiteral("请输入搜索内容"));
            co_return;
        }
        if (!m_port)
            co_return;
        // the newest search is the one shown, whichever answers last
        const auto ticket = m_searchGeneration.next();
        m_searching = true;
        emit changed();
        auto searching = m_port->searchLyrics(m_state.searchStr);
        auto result = co_await searching;
        // A superseded answer leaves m_searching set on purpose: if a second search starts before
        // the first answers, the first is dropped here and the busy state lasts until the second
        // one arrives.
        if (!alive || !m_searchGeneration.isCurrent(ticket))
            co_return;
        m_searching = false;
        setSearchResult(std::move(result));
        co_return;
    }
    if (!m_port || !m_port->isSignedIn()) {
        MyPopup::showSWinToast(QStringLiteral("请登录账号"));
        co_return;
    }
    auto loading = m_port->createdLyrics();
    auto mine = co_await loading;
    // An empty answer keeps the list shown before, whereas a filter that matches nothing does
    // empty it.
    if (!alive || mine.isEmpty())
        co_return;
    // the user's own lyrics, narrowed by the search text
    if (!m_state.searchStr.isEmpty()) {
        // Filters the freshly loaded list and not m_mine, so an earlier, narrower search doesn't
        // limit this one. A match in either name or artist is enough, whatever the case.
        QList<LyricEntity_c> kept;
        for (const auto &l : mine)
            if (l.name.contains(m_state.searchStr, Qt::CaseInsensitive)
                || l.artist.contains(m_state.searchStr, Qt::CaseInsensitive))
                kept << l;
        mine = kept;
    }
    m_mine = std::move(mine);
    emit changed();
}

void WvnLyricPicker::openOffsetSheet()
{
    detach(openOffsetSheetTask(), "LyricPicker.offset");
}

QCoro::Task<> WvnLyricPicker::openOffsetSheetTask()
{
    const auto alive = m_alive.watch();
    // The text is fetched only when the state doesn't hold it yet; it is stored there, so opening
    // the sheet again needs no request. Without a text there is nothing to adjust and the sheet
    // stays shut.
    if (!m_state.selectLyricLoaded) {
        if (!m_port)
            co_return;
        auto loading = m_port->loadLyricSrc(m_state.selectLyric);
        const auto src = co_await loading;
        if (!alive || !src)
            co_return;
        m_state.selectLyric.src = *src;
        m_state.selectLyric.srcAvailable = true;
        m_state.selectLyricLoaded = true;
    }
    // A set openOffset hook replaces the real sheet. The default copies the player, song and
    // lists, so it doesn't reach back into the picker while the sheet is open.
    const OpenOffset open = openOffset ? openOffset
                                       : [player = player, song = song, lists = lists](LyricSrcEntity_c lyric,
                                             SongLyricSrc_c binding, bool hasTranslate) {
                                             return WvnLyricSheets::showChangeItemOffset(std::move(lyric),
                                                 std::move(binding), hasTranslate, player.data(), song, lists);
                                         };
    const bool hasTranslate = LyricLineTracker::flush_slrcHasTranslate(m_state.selectLyric.src);
    // The sheet edits a copy of the binding. The picker's own is replaced only when a result comes
    // back, so leaving without one changes nothing.
    auto opening = open(m_state.selectLyric.src, SongAppendLyricInfo_c::copySrcItem(m_state.selectSrc), hasTranslate);
    auto edited = co_await opening;
    if (!alive || !edited)
        co_return;
    m_state.selectSrc = std::move(*edited);
    emit changed();
}

void WvnLyricPicker::confirm()
{
    detach(confirmTask(), "LyricPicker.onDone");
}

QCoro::Task<> WvnLyricPicker::confirmTask()
{
    // the service learns of a chosen cloud lyric; nobody waits for its answer
    if (m_port && m_state.reportsUse())
        m_port->reportUse(m_state.selectLyric, m_state.selectSrc);
    // The callback may take long enough for the picker to be deleted, so it is looked at again
    // through a guarded pointer before closing. The sheet stays open until the callback has
    // finished.
    const QPointer<WvnLyricPicker> self(this);
    if (m_onDone) {
        auto done = m_onDone(m_state.selectLyric, m_state.selectSrc);
        co_await done;
    }
    // its own sheet: another one may have opened over it while the choice was applied
    if (self)
        MySheets::get().closeShowing(self);
}

void WvnLyricPicker::show()
{
    detach(WvnLyricSheets::showPicker(this), "LyricPicker.show");
}

// ---------------------------------------------------------------- the kit's sheets

namespace WvnLyricSheets {

namespace {
QUrl contentUrl(const char *file)
{
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/") + QLatin1String(file));
}

// The property name has to be the one the QML content declares, since the object reaches the
// content only through it.
MyBottomSheetOptions largest(const char *property, QObject *object)
{
    MyBottomSheetOptions o;
    o.sizeBuilder = [](double h) { return std::optional<MySize_c>(MySheetRules::bottomSheetMaxSize(h)); };
    o.contentProperties.insert(QLatin1String(property), QVariant::fromValue(object));
    return o;
}
} // namespace

QCoro::Task<> showPicker(QPointer<WvnLyricPicker> picker)
{
    if (!picker)
        co_return;
    auto showing = MySheets::showBottomSheet(QStringLiteral("选择歌词"), contentUrl("LyricPickerContent.qml"),
                                             largest("picker", picker.data()));
    co_await showing;
}

QCoro::Task<> showOffset(QPointer<WvnLyricOffsetSheet> sheet)
{
    if (!sheet)
        co_return;
    auto showing = MySheets::showBottomSheet(QStringLiteral("调整歌词时间"), contentUrl("LyricOffsetContent.qml"),
                                             largest("sheet", sheet.data()));
    co_await showing;
}

WvnLyricOffsetSheet::SongPort playlistSongPort(QPointer<PlaylistStore> lists, SongEntity_c song)
{
    // Both closures share one immutable copy of the song, so the port stays valid after the
    // caller's song is gone.
    const auto shared = std::make_shared<const SongEntity_c>(std::move(song));
    WvnLyricOffsetSheet::SongPort port;
    port.isPlayingSong = [lists, shared] {
        const auto current = lists ? lists->currentSong() : nullptr;
        // The sid alone doesn't decide: the audio key must agree too, so the same song with
        // another audio counts as a different one.
        return current && current->sid == shared->sid && PlayQueue::audioKey(*current) == PlayQueue::audioKey(*shared);
    };
    port.playSong = [lists, shared] {
        if (lists)
            detach(lists->play_ssong(lists->slist(), *shared, false), "LyricOffsetSheet.playSong");
    };
    return port;
}

QCoro::Task<std::optional<SongLyricSrc_c>> showChangeItemOffset(LyricSrcEntity_c lyric, SongLyricSrc_c binding,
    bool hasTranslate, WvnAudioPlayer_c *player, std::optional<SongEntity_c> song, QPointer<PlaylistStore> lists)
{
    // the view may still hold the sheet while the panel closes: it goes with the event loop
    std::unique_ptr<WvnLyricOffsetSheet, void (*)(WvnLyricOffsetSheet *)> sheet(
        new WvnLyricOffsetSheet(std::move(lyric), std::move(binding), hasTranslate, player),
        [](WvnLyricOffsetSheet *s) { s->deleteLater(); });
    if (song)
        sheet->setSongPort(playlistSongPort(lists, std::move(*song)));
    // Sets the line before the sheet appears, so that a paused player, which reports no new
    // position, still shows the right one.
    if (player)
        sheet->set_slrcIndex_byTime(double(player->current()) / 1000);
    auto showing = showOffset(sheet.get());
    co_await showing;
    co_return sheet->close();
}

namespace {
// The picker over a binding for a song, searching for `search` at once; until its sheet closes.
QCoro::Task<> showPickerFor(QPointer<LyricStore> store, QPointer<PlaylistStore> lists, SongLyricSrc_c binding,
    QString search, WvnLyricPicker::OnDone onDone, std::optional<SongEntity_c> song)
{
    // the view may still hold the picker while the panel closes: it goes with the event loop
    std::unique_ptr<WvnLyricPicker, void (*)(WvnLyricPicker *)> picker(
        new WvnLyricPicker(binding, search, store.data(), std::move(onDone)), [](WvnLyricPicker *p) { p->deleteLater(); });
    // The store is dereferenced here without a test, so callers must have checked it. These fields
    // are set before the sheet is shown because opening the offset sheet reads them.
    picker->player = store->tracker().player();
    picker->song = std::move(song);
    picker->lists = lists;
    // An empty text would only bring up the "请输入搜索内容" toast, so no search is started for it.
    if (!picker->searchStr().isEmpty())
        picker->loadSearch();
    auto showing = showPicker(picker.get());
    co_await showing;
}
} // namespace

QCoro::Task<> showSelectLyric(QPointer<LyricStore> store, QPointer<PlaylistStore> lists)
{
    if (!store)
        co_return;
    SongLyricSrc_c binding;
    // Starts from a copy of the binding in use. Without one, a binding is made from the id of the
    // lyric on display: lrcid 42 gives "42", no lyric gives "-1".
    if (store->lyricSrc()) {
        binding = SongAppendLyricInfo_c::copySrcItem(*store->lyricSrc());
    } else {
        binding = SongLyricSrc_c(QString::number(store->slrc() ? store->slrc()->lrcid : -1),
                                 std::make_shared<SongAppendLyricInfo_c>(MySrcType_e::MyId));
    }
    QString search;
    std::optional<SongEntity_c> song;
    // With no song the search text stays empty and the picker opens without searching.
    if (const auto &playing = store->lastSong()) {
        song = playing->first;
        search = song->name + u' ' + song->artist;
    }
    WvnLyricPicker::OnDone onDone = [store, lists, song](LyricEntity_c, SongLyricSrc_c chosen) -> QCoro::Task<> {
        // the choice is the playing song's only while that song still plays
        const auto &now = store ? store->lastSong() : std::nullopt;
        if (store && song && now && now->first.sid == song->sid
            && PlayQueue::audioKey(now->first) == PlayQueue::audioKey(*song)) {
            // The store gets its own copy, because the choice itself is moved into the playlist
            // below.
            auto choosing = store->choosePlayingLyric(SongAppendLyricInfo_c::copySrcItem(chosen));
            co_await choosing;
        }
        // kept in the user's own list it plays with
        if (lists && song) {
            // Written even when another song has started meanwhile, since the entry belongs to the
            // song the picker was opened for.
            auto writing = lists->setSongLyricInCurrentList(*song, std::move(chosen));
            co_await writing;
        }
    };
    auto showing = showPickerFor(store, lists, binding, search, std::move(onDone), song);
    co_await showing;
}

namespace {
// Switches the displayed lyric only if the picked song is the one playing now; for another song
// the pick just goes back to the caller, and nothing is written to a list here.
QCoro::Task<> applySongPick(QPointer<LyricStore> store, QPointer<PlaylistStore> lists, SongEntity_c song,
    SongLyricSrc_c chosen)
{
    const auto current = lists ? lists->currentSong() : nullptr;
    if (store && current && current->sid == song.sid && PlayQueue::audioKey(*current) == PlayQueue::audioKey(song)) {
        auto setting = store->set_slrc(chosen, MusicWarpLyricChoice::sourceKindOf(chosen));
        co_await setting;
    }
}
} // namespace

QCoro::Task<std::optional<std::pair<LyricEntity_c, SongLyricSrc_c>>> showSelectSongLyric(QPointer<LyricStore> store,
    QPointer<PlaylistStore> lists, SongEntity_c song)
{
    if (!store)
        co_return std::nullopt;
    // Shared between the callback and this coroutine. It stays empty when the sheet is closed
    // without confirming, which is then the answer.
    auto picked = std::make_shared<std::optional<std::pair<LyricEntity_c, SongLyricSrc_c>>>();
    WvnLyricPicker::OnDone onDone = [store, lists, song, picked](LyricEntity_c lyric, SongLyricSrc_c chosen) {
        *picked = std::pair(std::move(lyric), chosen);
        // The pair above copies the binding first, because it is moved away here.
        return applySongPick(store, lists, song, std::move(chosen));
    };
    auto showing = showPickerFor(store, lists, song.lyric, song.name, std::move(onDone), song);
    co_await showing;
    co_return *picked;
}

} // namespace WvnLyricSheets
