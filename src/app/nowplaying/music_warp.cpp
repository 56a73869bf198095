#include "app/nowplaying/music_warp.h"

#include "app/nowplaying/music_warp_lyric.h"
#include "app/nowplaying/music_warp_middleware.h"
#include "app/nowplaying/music_warp_queue.h"
#include "app/shell/main_drawer.h"
#include "app/shell/route_table.h"
#include "store/shell/msg_store.h"
#include "entity/lyric_entity.h"
#include "manager/image_source.h"
#include "quillon/store/theme_store_base.h"
#include "quillon/manager/popup.h"
#include "quillon/util/async.h"
#include "quillon/util/random.h"
#include "quillon/util/settings_rows.h"
#include "store/playback/audio_store.h"
#include "store/lyric/lyric_store.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"
#include "store/shell/theme_store.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

MusicWarp &MusicWarp::get()
{
    static MusicWarp *page = new MusicWarp(); // lives as long as the process
    return *page;
}

MusicWarp *MusicWarp::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&get(), QQmlEngine::CppOwnership);
    return &get();
}

MusicWarp::MusicWarp(QObject *parent)
    : QObject(parent)
    , m_queue(new MusicWarpQueue(this))
    , m_overlayTap(new MyAsyncTap(this))
{
    m_overlayTap->setAction([]() -> QCoro::Task<> {
        auto toggling = MainDrawer::get().onLyricBarrageTap();
        co_await toggling;
    });
    connect(m_queue, &MusicWarpQueue::songsChanged, this, &MusicWarp::queueChanged);
    // pictures of a sub-page other than the cover ("3", or "3,edit": the queue in edit mode)
    if (!qEnvironmentVariableIsEmpty("WAVENEST_SHOT")) {
        const QStringList shot = qEnvironmentVariable("WAVENEST_SHOT_WARP").split(u',');
        bool ok = false;
        if (const int index = shot.first().toInt(&ok); ok)
            m_currentIndex = index;
        if (shot.contains(QStringLiteral("edit")))
            m_queue->openEditOnceFilled();
    }
}

MusicWarp::~MusicWarp() = default;

// ---------------------------------------------------------------- layout and index

bool MusicWarp::isColumnFor(double viewWidth, double viewHeight)
{
    return viewHeight > 0 && viewWidth / viewHeight < 1.0;
}

bool MusicWarp::isColumnLayout() const
{
    if (!MyGlobalStoreBase::hasTheme_s())
        return false;
    const MyThemeStoreBase *theme = MyGlobalStoreBase::theme_s();
    return isColumnFor(theme->viewWidth(), theme->viewHeight());
}

int MusicWarp::currentIndex() const
{
    // until a swipe, a key or the stored row sets it, the cover of the layout shown now
    // (the window may still be landscape when something first asks)
    if (m_currentIndex < 0)
        return isColumnLayout() ? 2 : 1;
    return m_currentIndex;
}

void MusicWarp::layoutChanged()
{
    const bool column = isColumnLayout();
    if (column == m_lastColumn)
        return;
    m_lastColumn = column;
    if (m_currentIndex < 0)
        emit currentIndexChanged();
}

int MusicWarp::wrapIndex(int index, int step, bool column)
{
    const int count = maxIndexOf(column) + 1;
    return ((index + step) % count + count) % count;
}

void MusicWarp::setCurrentIndex(int index, bool moveIt, bool usePageAnimated)
{
    if (index < 0 || index > 3)
        return;
    const int old = currentIndex();
    m_currentIndex = index;
    if (old != index)
        emit currentIndexChanged();
    if (moveIt)
        emit movePager(index, usePageAnimated);
    if (ISettingsRowsPort *port = ISettingsRowsPort::get())
        detach(port->setRow(WvnSettingKey::MusicWarpIndex, QString::number(index)), "MusicWarp.setCurrentIndex");
}

void MusicWarp::addCurrentIndex()
{
    setCurrentIndex(wrapIndex(currentIndex(), 1, isColumnLayout()), true);
}

void MusicWarp::subCurrentIndex()
{
    setCurrentIndex(wrapIndex(currentIndex(), -1, isColumnLayout()), true);
}

// ---------------------------------------------------------------- hidden controls

MyImmersionModel_e MusicWarp::immersion() const
{
    const SettingStore *s = SettingStore::to();
    return s ? s->immersionModelRow.value() : MyImmersionModel_e::OnlyHide;
}

void MusicWarp::setHiddenValue(bool hidden)
{
    if (m_isHiddenMax == hidden)
        return;
    const bool before = controlsHidden();
    m_isHiddenMax = hidden;
    emit isHiddenMaxChanged();
    if (before != controlsHidden())
        emit controlsHiddenChanged();
}

void MusicWarp::setIsHideMax(bool hidden)
{
    if (hidden) {
        setHiddenValue(true);
        return;
    }
    if (m_revealGuard.isActive())
        return;
    m_hideTimer.start(hideAfterMs, [this] { setHiddenValue(true); });
    m_revealGuard.start(revealGuardMs, [] {});
    setHiddenValue(false);
}

void MusicWarp::pointerMoved(QPointF position)
{
    if (m_pointer.moved(position))
        setIsHideMax(false);
}

void MusicWarp::pointerLeft()
{
    m_pointer.left();
    setIsHideMax(true);
}

void MusicWarp::setIsLockTap(bool lock)
{
    if (m_isLockTap == lock)
        return;
    m_isLockTap = lock;
    emit isLockTapChanged();
}

// ---------------------------------------------------------------- keys

MusicWarpKey_e MusicWarp::keyAction(const QSet<int> &held, bool control, bool isVideo)
{
    if (held.contains(Qt::Key_Left))
        return control ? MusicWarpKey_e::PagePrev : MusicWarpKey_e::SeekBack;
    if (held.contains(Qt::Key_Right))
        return control ? MusicWarpKey_e::PageNext : MusicWarpKey_e::SeekForward;
    if (held.contains(Qt::Key_Space))
        return MusicWarpKey_e::PlayOrPause;
    if (held.contains(Qt::Key_Up))
        return MusicWarpKey_e::PrevSong;
    if (held.contains(Qt::Key_Down))
        return MusicWarpKey_e::NextSong;
    if (held.contains(Qt::Key_F11))
        return MusicWarpKey_e::ShiftImmersion;
    if (held.contains(Qt::Key_Escape))
        return MusicWarpKey_e::Back;
    if (held.contains(Qt::Key_F12))
        return MusicWarpKey_e::SwitchTheme;
    if (held.contains(Qt::Key_Return) || held.contains(Qt::Key_Enter))
        return isVideo ? MusicWarpKey_e::FullScreenVideo : MusicWarpKey_e::None;
    return MusicWarpKey_e::None;
}

bool MusicWarp::keyDown(int key, Qt::KeyboardModifiers modifiers)
{
    m_held.insert(key);
    const MusicWarpKey_e action = keyAction(m_held, modifiers.testFlag(Qt::ControlModifier), isVideo());
    run(action);
    return action != MusicWarpKey_e::None;
}

void MusicWarp::run(MusicWarpKey_e action)
{
    AudioStore *audio = AudioStore::to();
    WvnAudioPlayer_c *p = audio ? audio->player : nullptr;
    const auto stepMs = [audio] { return qint64(std::trunc(audio->forwordRewindStep.value() * 1000)); };
    switch (action) {
    case MusicWarpKey_e::None:
        return;
    case MusicWarpKey_e::PagePrev:
        subCurrentIndex();
        return;
    case MusicWarpKey_e::PageNext:
        addCurrentIndex();
        return;
    case MusicWarpKey_e::SeekBack:
        if (p)
            detach(p->shiftCurrent(-stepMs()), "MusicWarp.seek");
        return;
    case MusicWarpKey_e::SeekForward:
        if (p)
            detach(p->shiftCurrent(stepMs()), "MusicWarp.seek");
        return;
    case MusicWarpKey_e::PlayOrPause:
        playOrPause();
        return;
    case MusicWarpKey_e::PrevSong:
        prevSong();
        return;
    case MusicWarpKey_e::NextSong:
        nextSong();
        return;
    case MusicWarpKey_e::ShiftImmersion:
        if (SettingStore *s = SettingStore::to())
            detach(s->shiftImmersionModel(), "MusicWarp.shiftImmersionModel");
        return;
    case MusicWarpKey_e::Back:
        back();
        return;
    case MusicWarpKey_e::SwitchTheme:
        if (MyGlobalStoreBase::hasTheme_s()) {
            MyThemeStoreBase *theme = MyGlobalStoreBase::theme_s();
            detach(theme->isNight() ? theme->useLight() : theme->useNight(), "MusicWarp.switchTheme");
        }
        return;
    case MusicWarpKey_e::FullScreenVideo:
        WvnRoute_c::to().open(QStringLiteral("/musicWarp/fullScreenVideo"));
        return;
    }
}

void MusicWarp::attachWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    m_held.clear();
    if (window)
        window->installEventFilter(this);
}

void MusicWarp::detachWindow(QQuickWindow *window)
{
    if (!window || m_window != window)
        return;
    window->removeEventFilter(this);
    m_window = nullptr;
    m_held.clear();
}

bool MusicWarp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        m_held.insert(key->key());
        // a text field (a sheet's search over the page) keeps its keys
        if (QQuickItem *focus = m_window->activeFocusItem();
            focus && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit")))
            return false;
        // only while the page is on top: a page opened over it keeps its own keys
        if (WvnRoute_c::currentRoute() != QStringLiteral("/musicWarp"))
            return false;
        return keyDown(key->key(), key->modifiers());
    }
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat())
            m_held.remove(key->key());
        return false;
    }
    case QEvent::FocusOut:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        m_held.clear(); // a release that went to another window is never seen
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- drag to dismiss

double MusicWarp::dragValue(double value, double delta, double viewHeight)
{
    if (viewHeight <= 0)
        return value;
    return std::clamp(value + delta / viewHeight, dragTop, 1.0);
}

MusicWarpDismiss_c MusicWarp::dismissDecision(double value, std::optional<double> velocity)
{
    const bool fling = velocity && value > 0.1 && *velocity > 2400 * (0.6 - value);
    if (value < 0.5 && !fling)
        return {false, 200};
    const double k = std::min(1.0, velocity ? std::abs(*velocity) / 1000 : 0.0);
    return {true, int(std::trunc(150 * (2 - k)))};
}

QVariantMap MusicWarp::dismiss(double value, double velocity) const
{
    const MusicWarpDismiss_c d
        = dismissDecision(value, std::isnan(velocity) ? std::nullopt : std::optional<double>(velocity));
    return {{QStringLiteral("close"), d.close}, {QStringLiteral("duration"), d.durationMs}};
}

// ---------------------------------------------------------------- bars

double MusicWarp::ctrlBarHeight(bool hidden, MyImmersionModel_e model, bool column, double viewHeight)
{
    if (model == MyImmersionModel_e::Disable)
        return column ? std::max(0.15 * viewHeight, 250.0) : 230.0;
    if (hidden)
        return 70;
    return std::max(0.15 * viewHeight, column ? 250.0 : 230.0);
}

double MusicWarp::ctrlBarHeight(bool column, double viewHeight) const
{
    return ctrlBarHeight(m_isHiddenMax, immersion(), column, viewHeight);
}

QList<int> MusicWarp::immersionMenu(MyImmersionModel_e model)
{
    if (model == MyImmersionModel_e::OnlyHide)
        return {1, 4};
    return {1, 2, 4};
}

QVariantList MusicWarp::immersionMenuItems() const
{
    QVariantList out;
    for (int v : immersionMenu(immersion())) {
        const QString text = v == 1 ? QStringLiteral("沉浸") : v == 2 ? QStringLiteral("仅隐藏") : QStringLiteral("触摸锁定");
        out.append(QVariantMap{{QStringLiteral("value"), v}, {QStringLiteral("text"), text}});
    }
    return out;
}

void MusicWarp::immersionMenuChosen(int value)
{
    SettingStore *s = SettingStore::to();
    switch (value) {
    case 1:
        if (s)
            detach(s->shiftImmersionModel(), "MusicWarp.shiftImmersionModel");
        return;
    case 2:
        if (s)
            detach(s->setImmersionModel(MyImmersionModel_e::OnlyHide), "MusicWarp.setImmersionModel");
        return;
    case 4:
        toggleLockTap();
        return;
    default:
        return;
    }
}

void MusicWarp::faceTapped()
{
    if (m_isLockTap) {
        setIsLockTap(false);
        return;
    }
    if (SettingStore *s = SettingStore::to())
        detach(s->shiftImmersionModel(), "MusicWarp.shiftImmersionModel");
}

QString MusicWarp::faceSvg(bool light, int draw)
{
    if (light)
        return QStringLiteral("face_l_%1").arg(std::clamp(draw, 0, 2) + 1);
    return draw == 0 ? QStringLiteral("face_d_1") : QStringLiteral("face_d_3");
}

QString MusicWarp::randomFace() const
{
    return faceSvg(immersion() == MyImmersionModel_e::Enable, MyRandom::get().nextInt(3));
}

// ---------------------------------------------------------------- the cover

QPointF MusicWarp::coverGeometry(double roomHeight, double roomWidth, bool hasLyric)
{
    const double b = std::max(0.0, std::min(roomHeight - (hasLyric ? 450 : 100), 0.77 * roomWidth));
    const double e = std::max(0.25 * (roomHeight - b), 50.0);
    return {b, e};
}

QPointF MusicWarp::coverGeometry(double roomHeight, double roomWidth) const
{
    return coverGeometry(roomHeight, roomWidth, hasLyric());
}

double MusicWarp::rowCoverSize(double height, double width)
{
    const double a = std::max(0.0, std::min(height, width));
    const double r = std::clamp(a / 500 / 15, 0.02, 0.2);
    return a / (1 + r);
}

int MusicWarp::squareRadius(double size, bool maskBackground)
{
    return int(std::trunc(size / (maskBackground ? 20 : 10)));
}

QSizeF MusicWarp::videoFrame(double size, double availableWidth)
{
    double h = size;
    double w = h / 9 * 16;
    if (w > 0.9 * availableWidth) {
        w = 0.9 * availableWidth;
        h = w / 16 * 9;
    }
    return {w, h};
}

int MusicWarp::swipeAction(double velocity)
{
    if (velocity >= 100)
        return -1;
    if (velocity <= -100)
        return 1;
    return 0;
}

void MusicWarp::swipeEnded(double velocity)
{
    if (m_isLockTap)
        return;
    const int a = swipeAction(velocity);
    if (a < 0)
        prevSong();
    else if (a > 0)
        nextSong();
}

bool MusicWarp::miniLyricShown(int showType, bool column)
{
    switch (MusicWarpMiniLyricShowType_e(showType)) {
    case MusicWarpMiniLyricShowType_e::Show:
        return true;
    case MusicWarpMiniLyricShowType_e::Honly:
        return !column;
    case MusicWarpMiniLyricShowType_e::Vonly:
        return column;
    default:
        return false;
    }
}

std::optional<MusicWarpMiniLine_c> MusicWarp::miniLine(const LyricSrcEntity_c *lyric, int index)
{
    if (!lyric || lyric->lrc.size() <= 2 || index < 0 || index >= lyric->lrc.size())
        return std::nullopt;
    const auto &lines = lyric->lrc;
    MusicWarpMiniLine_c out{lines.at(index).content, {}};
    if (index >= 1 && (lines.at(index).time < 0 || lines.at(index).time == lines.at(index - 1).time))
        out.companion = lines.at(index - 1).content;
    return out;
}

void MusicWarp::updateMiniLine()
{
    LyricStore *l = LyricStore::to();
    const LyricSrcEntity_c *lyric = l && l->slrc() ? &l->slrc()->src : nullptr;
    const int index = l ? l->tracker().slrcShowIndex() : -1;
    auto next = miniLine(lyric, index);
    if (next == m_mini && index == m_miniIndex)
        return;
    m_mini = std::move(next);
    m_miniIndex = index;
    emit miniLineChanged();
}

// ---------------------------------------------------------------- the stores

QObject *MusicWarp::player() const
{
    const AudioStore *a = AudioStore::to();
    return a ? a->player : nullptr;
}

QString MusicWarp::songName() const
{
    const PlaylistStore *p = PlaylistStore::to();
    const QString name = p ? p->ssongName() : QString();
    return name.isEmpty() ? QStringLiteral("音乐") : name;
}

QString MusicWarp::songArtist() const
{
    const PlaylistStore *p = PlaylistStore::to();
    const QString artist = p ? p->ssongArtist() : QString();
    return artist.isEmpty() ? QStringLiteral("群星") : artist;
}

bool MusicWarp::isPlaying() const
{
    const AudioStore *a = AudioStore::to();
    return a && a->player && a->player->state() == WvnAudioState_e::Play;
}

bool MusicWarp::isFavory() const
{
    const PlaylistStore *p = PlaylistStore::to();
    if (!p)
        return false;
    const auto song = p->ssong();
    return p->isFavorySong(song ? *song : SongEntity_c());
}

QString MusicWarp::playModelIcon() const
{
    const PlaylistStore *p = PlaylistStore::to();
    switch (p ? p->get_playModel() : MyPlayModel_e::Order) {
    case MyPlayModel_e::Rand:
        return QStringLiteral("playRand");
    case MyPlayModel_e::Only:
        return QStringLiteral("playOnly");
    default:
        return QStringLiteral("playOrder");
    }
}

bool MusicWarp::isVideo() const
{
    const AudioStore *a = AudioStore::to();
    return a && a->iconShowType() == MyIconShowType_e::Video;
}

QString MusicWarp::coverUrl() const
{
    const AudioStore *a = AudioStore::to();
    // none: the cover view's own picture of a song
    return a && a->iconSrc ? WvnImageSource_c::url(*a->iconSrc) : QString();
}

void MusicWarp::tryLoadIcon()
{
    if (AudioStore *a = AudioStore::to())
        detach(a->tryLoadIcon(), "AudioStore.tryLoadIcon");
}

bool MusicWarp::hasLyric() const
{
    const LyricStore *l = LyricStore::to();
    return l && l->slrc().has_value();
}

int MusicWarp::lyricLineCount() const
{
    const LyricStore *l = LyricStore::to();
    return l && l->slrc() ? int(l->slrc()->src.lrc.size()) : 0;
}

int MusicWarp::miniLyricShowType() const
{
    const SettingStore *s = SettingStore::to();
    return int(s ? s->musicWarpMiniLyricShowType.value() : MusicWarpMiniLyricShowType_e::Show);
}

QVariantMap MusicWarp::lyricStyle() const
{
    const ThemeStore *t = ThemeStore::to();
    const CantrelScrollStyle_c style = t ? t->lyricScrollStyle.value() : CantrelScrollStyle_c();
    QVariantMap out{{QStringLiteral("fontSize"), style.selectFontSize}, {QStringLiteral("bold"), style.isBlodSelect}};
    if (style.selectFontColor)
        out.insert(QStringLiteral("color"), QColor::fromRgba(*style.selectFontColor));
    return out;
}

bool MusicWarp::squareIcon() const
{
    const SettingStore *s = SettingStore::to();
    return s && s->showSquareIcon.value();
}

bool MusicWarp::swipeSwitchSong() const
{
    const SettingStore *s = SettingStore::to();
    return s && s->enableIconUpDownSwitchSong.value();
}

QObject *MusicWarp::queue() const
{
    return m_queue->songs();
}

int MusicWarp::backgroundKind() const
{
    const SettingStore *s = SettingStore::to();
    return int(s ? s->musicWarpBackgroundType.value() : MusicWarpBackgroundType_e::None);
}

QVariantList MusicWarp::palette() const
{
    const ThemeStore *t = ThemeStore::to();
    if (!t)
        return {};
    return {t->coverMainColor(), t->coverLightVibrant(), t->coverDarkVibrant(), t->coverLightMuted(),
            t->coverDarkMuted()};
}

QString MusicWarp::weatherName() const
{
    const ThemeStore *t = ThemeStore::to();
    return t ? t->weatherName() : QString();
}

bool MusicWarp::hasQueue() const
{
    const PlaylistStore *p = PlaylistStore::to();
    return p && p->slistPid() >= 1;
}

QString MusicWarp::queueName() const
{
    const PlaylistStore *p = PlaylistStore::to();
    return p ? p->slistName() : QString();
}

int MusicWarp::playingRow() const
{
    const PlaylistStore *p = PlaylistStore::to();
    return p ? p->getSsongIndex() : -1;
}

void MusicWarp::playOrPause()
{
    if (AudioStore *a = AudioStore::to(); a && a->player)
        detach(a->player->playOrPause(std::nullopt, true), "MusicWarp.playOrPause");
}

void MusicWarp::prevSong()
{
    if (PlaylistStore *p = PlaylistStore::to())
        detach(p->prev_click(), "MusicWarp.prev");
}

void MusicWarp::nextSong()
{
    if (PlaylistStore *p = PlaylistStore::to())
        detach(p->next_click(true), "MusicWarp.next");
}

void MusicWarp::changePlayModel()
{
    if (PlaylistStore *p = PlaylistStore::to())
        p->changePlayModel();
}

void MusicWarp::toggleFavory()
{
    PlaylistStore *p = PlaylistStore::to();
    if (!p || m_favoryBusy)
        return;
    m_favoryBusy = true;
    const auto song = p->ssong();
    detach(favory(p, song ? *song : SongEntity_c(), isFavory()), "MusicWarp.toggleFavory");
}

QCoro::Task<> MusicWarp::favory(PlaylistStore *store, SongEntity_c song, bool remove)
{
    if (remove)
        co_await store->list_favory_removeSong(song);
    else
        co_await store->list_favory_addSong(song);
    // busy for the call and 500 ms after, so a double tap acts once
    m_favoryTimer.start(500, [this] { m_favoryBusy = false; });
}

void MusicWarp::back()
{
    WvnRoute_c::back();
}

void MusicWarp::playRow(int row)
{
    if (m_isLockTap)
        return;
    if (PlaylistStore *p = PlaylistStore::to())
        p->playAt(row);
}

void MusicWarp::queueToPlaying()
{
    WvnPlaylistSongs::defOnPosition(*m_queue->controller());
}

void MusicWarp::removeRow(int row)
{
    PlaylistStore *p = PlaylistStore::to();
    if (!p || row < 0 || row >= p->slist().song.size())
        return;
    PlaylistEntity_c list = p->slist();
    list.song.removeAt(row);
    p->set_slist(list, false);
}

QList<int> MusicWarp::removalOrder(QList<int> positions)
{
    std::sort(positions.begin(), positions.end(), std::greater<int>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

void MusicWarp::toCurrentLyricLine()
{
    if (LyricStore *l = LyricStore::to())
        l->tracker().set_slrcIndex_byIndex(std::nullopt);
}

QString MusicWarp::offsetText(double seconds)
{
    const QString word = seconds > 0 ? QStringLiteral("提前") : seconds < 0 ? QStringLiteral("延后") : QString();
    return word + QStringLiteral(" ") + QString::number(seconds, 'f', 1) + QStringLiteral(" 秒");
}

QString MusicWarp::overlayText() const
{
    const ThemeStore *t = ThemeStore::to();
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

bool MusicWarp::overlayShown() const
{
    LyricStore *l = LyricStore::to();
    return l && l->tracker().overlay && l->tracker().overlay->isShowOverlay();
}

QVariantList MusicWarp::lyricMenuRows() const
{
    LyricStore *l = LyricStore::to();
    const LyricEntity_c *slrc = l && l->slrc() ? &*l->slrc() : nullptr;
    const QString lrcid = slrc && slrc->lrcid > 0 ? QString::number(slrc->lrcid) : QString();
    const auto kind = l ? l->slrcSourceType() : std::nullopt;
    const auto row = [](QString img, QString title, QString info, QString trailing, QString action) {
        return QVariantMap{{QStringLiteral("img"), img}, {QStringLiteral("title"), title},
            {QStringLiteral("info"), info}, {QStringLiteral("trailing"), trailing}, {QStringLiteral("action"), action}};
    };
    QVariantList out;
    out << row(QStringLiteral("lyric"), QStringLiteral("当前歌词来源"),
               kind ? LyricSourceType_c::toName(kind) : QStringLiteral("『无』"), {}, {});
    out << row(QStringLiteral("searchPage"), QStringLiteral("选择歌词"),
               QStringLiteral("• 可更换、禁用歌词、调整歌词时间\n• 这会同步更改播放列表和原歌单内该歌曲绑定的歌词"), lrcid,
               QStringLiteral("choose"));
    if (slrc && slrc->lrcid >= 1)
        out << row(QStringLiteral("reload"), QStringLiteral("刷新歌词内容"), {}, lrcid, QStringLiteral("refresh"));
    out << row(QStringLiteral("rate"), QStringLiteral("调整全局歌词时间"),
               QStringLiteral("这对所有歌曲、滚动歌词、悬浮歌词都有影响"),
               offsetText(l ? l->tracker().offSetTime() : 0), QStringLiteral("offset"));
    out << row(QStringLiteral("target"), QStringLiteral("滚动到正在播放的歌词"), {}, {}, QStringLiteral("target"));
    return out;
}

void MusicWarp::refreshLyric()
{
    LyricStore *l = LyricStore::to();
    const LyricEntity_c *slrc = l && l->slrc() ? &*l->slrc() : nullptr;
    if (!slrc || slrc->lrcid < 1) {
        MyPopup::showSWinToast(QStringLiteral("当前歌词不可刷新"));
        return;
    }
    detach([](LyricStore *store) -> QCoro::Task<> {
        auto reload = store->set_slrc(store->lyricSrc(), store->slrcSourceType(), true);
        const bool ok = co_await reload;
        MyPopup::showSWinToast(ok ? QStringLiteral("已刷新") : QStringLiteral("刷新失败"));
    }(l), "MusicWarp.refreshLyric");
}

void MusicWarp::chooseLyric()
{
    detach(MusicWarpLyricChoice::chooseForPlaying(), "MusicWarp.chooseLyric");
}

void MusicWarp::showOffsetSheet()
{
    detach(MusicWarpOffsetSheet::show(), "MusicWarp.showOffsetSheet");
}

QCoro::Task<> MusicWarp::loadWeatherChoice()
{
    if (ThemeStore *t = ThemeStore::to())
        t->setWeatherType();
    co_return;
}

namespace {
// The middleware's world: the stores, the navigator and this page.
class MusicWarpWorld final : public IMusicWarpWorld {
public:
    std::optional<bool> isColumnLayout() const override
    {
        if (!MyGlobalStoreBase::hasTheme_s())
            return std::nullopt;
        return MusicWarp::get().isColumnLayout();
    }
    bool isLandscape() const override { return MyGlobalStoreBase::hasTheme_s() && !MusicWarp::get().isColumnLayout(); }
    bool isPortrait() const override { return MyGlobalStoreBase::hasTheme_s() && MusicWarp::get().isColumnLayout(); }
    // the main page draws no lyric block of its own yet
    void setShowSimpleLyric(bool) override {}
    void setIsHideMax(bool hidden) override { MusicWarp::get().setIsHideMax(hidden); }
    void msgHide() override
    {
        if (MsgStore *m = MsgStore::to())
            m->hide();
    }
    void msgShow() override
    {
        if (MsgStore *m = MsgStore::to())
            m->show();
    }
    ILyricOverlayPort *overlay() const
    {
        LyricStore *l = LyricStore::to();
        return l ? l->tracker().overlay : nullptr;
    }
    bool overlayShown() const override { return overlay() && overlay()->isShowOverlay(); }
    bool overlayHidesHere() const override
    {
        const ThemeStore *t = ThemeStore::to();
        return overlay() && overlay()->lyricOverlayType() == CantrelOverlayType_e::Desktop && t
            && t->lyricDesktopStyle.value().hideWhenInMusicWarp;
    }
    void sendOverlayVisible(bool show) override
    {
        if (ILyricOverlayPort *o = overlay())
            o->outData(BarrageMsg_c{MuiscWarpMiddleware_c::overlayVisibleCmd, Json(show)});
    }
    // the music animation's level starts from rest on each opening
    void resetAudioWave() override {}
    void disposePageCtrl() override {}
    int routeAnimatedDurationMs() const override
    {
        // the layout's opening transition: 1 s in the row layout at animation level Medium or more
        const SettingStore *s = SettingStore::to();
        const bool medium = !s || int(s->animatedLevelRow.value()) >= int(MyAnimatedLevel_e::Medium);
        return !MusicWarp::get().isColumnLayout() && medium ? 1000 : 400;
    }
    MyIconShowType_e coverKind() const override
    {
        const AudioStore *a = AudioStore::to();
        return a ? a->iconShowType() : MyIconShowType_e::Photo;
    }
    MyAutoFullScreen_e autoFullScreen() const override
    {
        const AudioStore *a = AudioStore::to();
        return a ? a->autoFullScreen.value() : MyAutoFullScreen_e::Never;
    }
    MyImmersionModel_e immersion() const override { return MusicWarp::get().immersion(); }
    int currentIndex() const override { return MusicWarp::get().currentIndex(); }
    QString currentRoute() const override { return WvnRoute_c::currentRoute(); }
    void back() override { WvnRoute_c::back(); }
    void openFullScreenVideo() override { WvnRoute_c::to().open(QStringLiteral("/musicWarp/fullScreenVideo")); }
};
} // namespace

std::unique_ptr<IMusicWarpWorld> MusicWarp::makeWorld()
{
    return std::make_unique<MusicWarpWorld>();
}

void MusicWarp::connectStores()
{
    disconnectStores();
    const auto song = [this] {
        emit songChanged();
        m_queue->songChanged();
    };
    const auto queue = [this] {
        const PlaylistStore *p = PlaylistStore::to();
        m_queue->queueChanged(p ? p->slist() : PlaylistEntity_c());
        emit queueChanged();
        emit songChanged();
    };
    if (PlaylistStore *p = PlaylistStore::to()) {
        m_storeLinks << connect(p, &PlaylistStore::ssongChanged, this, song);
        m_storeLinks << connect(p, &PlaylistStore::slistChanged, this, queue);
        m_storeLinks << connect(p, &PlaylistStore::playModelChanged, this, &MusicWarp::playModelChanged);
        m_storeLinks << connect(p, &MyStore::changed, this, &MusicWarp::songChanged); // favourites
        queue();
    }
    if (AudioStore *a = AudioStore::to()) {
        m_storeLinks << connect(a, &AudioStore::iconShowTypeChanged, this, [this] {
            emit isVideoChanged();
            MuiscWarpMiddleware_c::shared()->coverKindChanged();
        });
        m_storeLinks << connect(a, &AudioStore::iconReloadCountChanged, this, &MusicWarp::coverChanged);
        m_storeLinks << connect(a, &MyStore::changed, this, [this](const QStringList &ids) {
            if (ids.isEmpty() || ids.contains(QStringLiteral("iconSrc")))
                emit coverChanged();
        });
        if (a->player)
            m_storeLinks << connect(a->player, &WvnAudioPlayer_c::stateChanged, this, &MusicWarp::playingChanged);
    }
    if (LyricStore *l = LyricStore::to()) {
        m_storeLinks << connect(l, &LyricStore::slrcChanged, this, [this] {
            emit lyricChanged();
            updateMiniLine();
        });
        m_storeLinks << connect(&l->tracker(), &LyricLineTracker::slrcShowIndexChanged, this, &MusicWarp::updateMiniLine);
    }
    if (SettingStore *s = SettingStore::to()) {
        m_storeLinks << connect(s, &SettingStore::immersionModelChanged, this, [this] {
            emit immersionChanged();
            emit controlsHiddenChanged();
        });
        m_storeLinks << connect(s, &SettingStore::musicWarpMiniLyricShowTypeChanged, this, &MusicWarp::settingsChanged);
        m_storeLinks << connect(s, &SettingStore::showSquareIconChanged, this, &MusicWarp::settingsChanged);
        m_storeLinks << connect(s, &SettingStore::enableIconUpDownSwitchSongChanged, this, &MusicWarp::settingsChanged);
    }
    if (SettingStore *s = SettingStore::to())
        m_storeLinks << connect(s, &SettingStore::musicWarpBackgroundTypeChanged, this, &MusicWarp::backgroundChanged);
    if (ThemeStore *t = ThemeStore::to()) {
        m_lastColumn = isColumnLayout();
        m_storeLinks << connect(t, &MyThemeStoreBase::viewChanged, this, &MusicWarp::layoutChanged);
        m_storeLinks << connect(t, &ThemeStore::coverColorsChanged, this, &MusicWarp::backgroundChanged);
        m_storeLinks << connect(t, &ThemeStore::weatherTypeChanged, this, &MusicWarp::backgroundChanged);
        m_storeLinks << connect(t, &ThemeStore::lyricScrollStyleChanged, this, &MusicWarp::settingsChanged);
    }
    emit backgroundChanged();
    emit coverChanged();
    emit songChanged();
    emit playingChanged();
    emit lyricChanged();
    emit immersionChanged();
    emit settingsChanged();
    updateMiniLine();
}

void MusicWarp::disconnectStores()
{
    for (const auto &c : std::as_const(m_storeLinks))
        disconnect(c);
    m_storeLinks.clear();
    // nothing of the stores that go is read after: a pending scroll or hide is dropped
    m_queue->stopTimers();
    m_hideTimer.cancel();
    m_revealGuard.cancel();
    m_favoryTimer.cancel();
}

#include "music_warp.moc"
