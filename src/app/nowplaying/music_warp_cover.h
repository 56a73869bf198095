#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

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
    QML_ANONYMOUS
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY isVideoChanged)
    Q_PROPERTY(QString coverUrl READ coverUrl NOTIFY coverChanged)
    Q_PROPERTY(int miniIndex READ miniIndex NOTIFY miniLineChanged)
    Q_PROPERTY(QString miniText READ miniText NOTIFY miniLineChanged)
    Q_PROPERTY(QString miniCompanion READ miniCompanion NOTIFY miniLineChanged)
    // 0 Show, 1 Hide, 2 Honly, 3 Vonly
    Q_PROPERTY(int miniLyricShowType READ miniLyricShowType NOTIFY settingsChanged)
    Q_PROPERTY(bool squareIcon READ squareIcon NOTIFY settingsChanged)
    Q_PROPERTY(bool swipeSwitchSong READ swipeSwitchSong NOTIFY settingsChanged)
    // the background: 0 none, 1 gradient, 2 weather, 3 blurred colours; the cover's palette
    Q_PROPERTY(int backgroundKind READ backgroundKind NOTIFY backgroundChanged)
    Q_PROPERTY(QVariantList palette READ palette NOTIFY backgroundChanged)
    Q_PROPERTY(QString weatherName READ weatherName NOTIFY backgroundChanged)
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
    // The same for the views, over the playing song's lyric.
    Q_INVOKABLE QPointF coverGeometry(double roomHeight, double roomWidth) const;
    Q_INVOKABLE double rowCover(double height, double width) const { return rowCoverSize(height, width); }
    Q_INVOKABLE int radiusOf(double size, bool maskBackground) const { return squareRadius(size, maskBackground); }
    Q_INVOKABLE QSizeF videoFrameOf(double size, double availableWidth) const { return videoFrame(size, availableWidth); }
    Q_INVOKABLE bool miniLyricWanted(bool column) const { return miniLyricShown(miniLyricShowType(), column); }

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
    // The song's cover is empty or failed to load: extract the file's own, once a song.
    Q_INVOKABLE void tryLoadIcon();
    int backgroundKind() const;
    QVariantList palette() const;
    QString weatherName() const;

signals:
    void miniLineChanged();
    void isVideoChanged();
    void coverChanged();
    void settingsChanged();
    void backgroundChanged();

private:
    QPointer<AudioStore> m_audio;
    QPointer<SettingStore> m_setting;
    QPointer<ThemeStore> m_theme;
    QPointer<LyricStore> m_lyric;
    int m_miniIndex = -1;
    std::optional<MusicWarpMiniLine_c> m_mini;
};
