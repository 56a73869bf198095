#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantList>

#include <optional>

struct LyricSrcEntity_c;
class AudioStore;
class LyricStore;
class SettingStore;
class ThemeStore;

// The mini lyric's text: the line, and the line before it when that is its pair.
struct MusicWarpMiniLine_c {
    QString text;
    QString companion;
    bool operator==(const MusicWarpMiniLine_c &) const = default;
};

// The cover sub-page: the cover's and the video frame's arithmetic, the swipe that
// changes songs, the mini lyric line under the cover, and the cover's picture and
// background from the stores.
class MusicWarpCover final : public QObject {
    Q_OBJECT
public:
    MusicWarpCover(AudioStore *audio, SettingStore *setting, ThemeStore *theme, LyricStore *lyric,
                   QObject *parent = nullptr);

    // The column cover's side b and gap e for a room H high and W wide.
    static QPointF coverGeometry(double roomHeight, double roomWidth, bool hasLyric);
    static double rowCoverSize(double height, double width);
    static int squareRadius(double size, bool maskBackground);
    // The video frame's size for a cover of `size` in `availableWidth`.
    static QSizeF videoFrame(double size, double availableWidth);
    // -1 previous song, 1 next song, 0 nothing
    static int swipeAction(double velocity);
    static bool miniLyricShown(int showType, bool column);
    static std::optional<MusicWarpMiniLine_c> miniLine(const LyricSrcEntity_c *lyric, int index);

    int miniIndex() const { return m_miniIndex; }
    QString miniText() const { return m_mini ? m_mini->text : QString(); }
    QString miniCompanion() const { return m_mini ? m_mini->companion : QString(); }
    // The lyric store's shown line moved or its lyric changed.
    void updateMiniLine();

    // --- from the stores
    int miniLyricShowType() const;
    bool squareIcon() const;
    bool swipeSwitchSong() const;
    bool isVideo() const;
    QString coverUrl() const;
    void tryLoadIcon();
    int backgroundKind() const;
    QVariantList palette() const;
    QString weatherName() const;

signals:
    void miniLineChanged();

private:
    QPointer<AudioStore> m_audio;
    QPointer<SettingStore> m_setting;
    QPointer<ThemeStore> m_theme;
    QPointer<LyricStore> m_lyric;
    int m_miniIndex = -1;
    std::optional<MusicWarpMiniLine_c> m_mini;
};
