/*
 * Computes the cover sub-page's sizes and gestures with static functions of plain numbers, and
 * wraps the stores' values as properties for the views. The constructor groups many store signals
 * into a few of its own, so one signal refreshes several properties. The mini lyric is the one
 * value cached here: updateMiniLine recomputes it when the lyric or the shown line moves and
 * signals only on a difference. The stores are weak pointers, and each getter has a default for a
 * missing one.
 */
#include "app/nowplaying/music_warp_cover.h"

#include "entity/lyric_entity.h"
#include "manager/image_source.h"
#include "quillon/util/async.h"
#include "store/lyric/lyric_line_tracker.h"
#include "store/lyric/lyric_store.h"
#include "store/playback/audio_store.h"
#include "store/shell/setting_store.h"
#include "store/shell/theme_store.h"

#include <algorithm>

MusicWarpCover::MusicWarpCover(AudioStore *audio, SettingStore *setting, ThemeStore *theme, LyricStore *lyric,
                               QObject *parent)
    : QObject(parent)
    , m_audio(audio)
    , m_setting(setting)
    , m_theme(theme)
    , m_lyric(lyric)
{
    if (audio) {
        connect(audio, &AudioStore::iconShowTypeChanged, this, &MusicWarpCover::isVideoChanged);
        connect(audio, &AudioStore::iconReloadCountChanged, this, &MusicWarpCover::coverChanged);
        connect(audio, &MyStore::changed, this, [this](const QStringList &ids) {
            // An empty id list names no field, so it is taken as possibly touching the picture;
            // other fields' changes are filtered out.
            if (ids.isEmpty() || ids.contains(QStringLiteral("iconSrc")))
                emit coverChanged();
        });
    }
    if (setting) {
        connect(setting, &SettingStore::musicWarpMiniLyricShowTypeChanged, this, &MusicWarpCover::settingsChanged);
        connect(setting, &SettingStore::showSquareIconChanged, this, &MusicWarpCover::settingsChanged);
        connect(setting, &SettingStore::enableIconUpDownSwitchSongChanged, this, &MusicWarpCover::settingsChanged);
        connect(setting, &SettingStore::musicWarpBackgroundTypeChanged, this, &MusicWarpCover::backgroundChanged);
    }
    if (theme) {
        connect(theme, &ThemeStore::coverColorsChanged, this, &MusicWarpCover::backgroundChanged);
        connect(theme, &ThemeStore::weatherTypeChanged, this, &MusicWarpCover::backgroundChanged);
    }
    if (lyric) {
        connect(lyric, &LyricStore::slrcChanged, this, &MusicWarpCover::updateMiniLine);
        connect(&lyric->tracker(), &LyricLineTracker::slrcShowIndexChanged, this, &MusicWarpCover::updateMiniLine);
    }
    // The lyric may be loaded before this object exists, and no signal would report it then.
    updateMiniLine();
}

QPointF MusicWarpCover::coverGeometry(double roomHeight, double roomWidth) const
{
    const LyricStore *l = m_lyric;
    return coverGeometry(roomHeight, roomWidth, l && l->slrc().has_value());
}

QPointF MusicWarpCover::coverGeometry(double roomHeight, double roomWidth, bool hasLyric)
{
    // The side leaves 450 of the height free with a lyric, 100 without, and takes at most 77% of
    // the width. A room 900 high and 500 wide with a lyric gives min(450, 385) = 385; at 400 high
    // the difference is negative and the side becomes 0.
    const double b = std::max(0.0, std::min(roomHeight - (hasLyric ? 450 : 100), 0.77 * roomWidth));
    // A quarter of the height left over, at least 50: for 900 and a side of 385 that is 128.75.
    const double e = std::max(0.25 * (roomHeight - b), 50.0);
    return {b, e};
}

double MusicWarpCover::rowCoverSize(double height, double width)
{
    const double a = std::max(0.0, std::min(height, width));
    // The margin's share grows with the room, from 0.02 up to 150 to 0.2 from 1500 on. A room of
    // 500 gives 0.0667 and a cover of 468.75.
    const double r = std::clamp(a / 500 / 15, 0.02, 0.2);
    return a / (1 + r);
}

int MusicWarpCover::squareRadius(double size, bool maskBackground)
{
    // A size of 305 gives 15 over a mask background and 30 without one; the fraction is cut, not
    // rounded.
    return int(std::trunc(size / (maskBackground ? 20 : 10)));
}

QSizeF MusicWarpCover::videoFrame(double size, double availableWidth)
{
    double h = size;
    double w = h / 9 * 16;
    // The width limit wins over the cover's height and 16:9 is kept: size 360 wants 640 wide, but
    // with 500 available it becomes 450 by 253.125.
    if (w > 0.9 * availableWidth) {
        w = 0.9 * availableWidth;
        h = w / 16 * 9;
    }
    return {w, h};
}

int MusicWarpCover::swipeAction(double velocity)
{
    if (velocity >= 100)
        return -1;
    if (velocity <= -100)
        return 1;
    return 0;
}

bool MusicWarpCover::miniLyricShown(int showType, bool column)
{
    // Hide and numbers outside the enum both reach the default and show nothing.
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

std::optional<MusicWarpMiniLine_c> MusicWarpCover::miniLine(const LyricSrcEntity_c *lyric, int index)
{
    // A lyric of two lines or fewer has no mini line, nor has an index outside the lines, such as
    // the -1 used without a store.
    if (!lyric || lyric->lrc.size() <= 2 || index < 0 || index >= lyric->lrc.size())
        return std::nullopt;
    const auto &lines = lyric->lrc;
    MusicWarpMiniLine_c out{lines.at(index).content, {}};
    if (index >= 1 && (lines.at(index).time < 0 || lines.at(index).time == lines.at(index - 1).time))
        out.companion = lines.at(index - 1).content;
    return out;
}

void MusicWarpCover::updateMiniLine()
{
    LyricStore *l = m_lyric;
    // Points into the store's own value, so it is used only within this call; miniLine returns
    // copies of the texts.
    const LyricSrcEntity_c *lyric = l && l->slrc() ? &l->slrc()->src : nullptr;
    const int index = l ? l->tracker().slrcShowIndex() : -1;
    auto next = miniLine(lyric, index);
    // The index is compared too: a repeated line has equal text at a new index, and views bound to
    // miniIndex still need the signal.
    if (next == m_mini && index == m_miniIndex)
        return;
    m_mini = std::move(next);
    m_miniIndex = index;
    emit miniLineChanged();
}

// ---------------------------------------------------------------- the stores

int MusicWarpCover::miniLyricShowType() const
{
    const SettingStore *s = m_setting;
    return int(s ? s->musicWarpMiniLyricShowType.value() : MusicWarpMiniLyricShowType_e::Show);
}

bool MusicWarpCover::squareIcon() const
{
    const SettingStore *s = m_setting;
    return s && s->showSquareIcon.value();
}

bool MusicWarpCover::swipeSwitchSong() const
{
    const SettingStore *s = m_setting;
    return s && s->enableIconUpDownSwitchSong.value();
}

bool MusicWarpCover::isVideo() const
{
    const AudioStore *a = m_audio;
    return a && a->iconShowType() == MyIconShowType_e::Video;
}

QString MusicWarpCover::coverUrl() const
{
    const AudioStore *a = m_audio;
    // none: the cover view's own picture of a song
    return a && a->iconSrc ? WvnImageSource_c::url(*a->iconSrc) : QString();
}

void MusicWarpCover::tryLoadIcon()
{
    if (AudioStore *a = m_audio)
        detach(a->tryLoadIcon(), "AudioStore.tryLoadIcon");
}

int MusicWarpCover::backgroundKind() const
{
    const SettingStore *s = m_setting;
    return int(s ? s->musicWarpBackgroundType.value() : MusicWarpBackgroundType_e::None);
}

QVariantList MusicWarpCover::palette() const
{
    const ThemeStore *t = m_theme;
    if (!t)
        return {};
    // The colours carry no names, so their position alone tells them apart; keep this order.
    return {t->coverMainColor(), t->coverLightVibrant(), t->coverDarkVibrant(), t->coverLightMuted(),
            t->coverDarkMuted()};
}

QString MusicWarpCover::weatherName() const
{
    const ThemeStore *t = m_theme;
    return t ? t->weatherName() : QString();
}
