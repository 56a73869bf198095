#pragma once

#include "entity/lyric_entity.h"
#include "entity/song_entity.h"
#include "manager/player_ports.h"
#include "quillon/store/store.h"
#include "quillon/store/store_setting.h"
#include "quillon/util/async.h"
#include "store/lyric_line_tracker.h"
#include "store/lyric_ports.h"
#include "store/playlist_ports.h"
#include "store/user_ports.h"

#include <QHash>
#include <QMap>

#include <optional>

class MyLogger;

// The playing song's lyric: the current lyric and where it came from, the search
// through a song's binding, the lyric cache and the audio itself, and the two
// settings of automatic matching and of caching (and uploading) found lyrics.
// Its line tracker follows the player's position.
class LyricStore : public MyStore,
                   public IPlaylistLyricPort,
                   public IPlayerLyricPort,
                   public IUserSessionHooks {
    Q_OBJECT
public:
    explicit LyricStore(QObject *parent = nullptr);
    ~LyricStore() override;

    static LyricStore *to();
    static const MyLogger &mylog(); // "LyricStore"

    // The cloud lyric calls; the root's to install. Empty: no cloud lyric, no match, no upload.
    ILyricCloudPort *cloud = nullptr;
    LyricLineTracker &tracker() { return *m_tracker; }

    WVN_SETTING_PROPERTY(bool, enableAutoGetLyric)
    MyStoreSetting<bool> enableAutoGetLyric{this, WvnSettingKey::LyricEnableAutoGet, true,
                                             &LyricStore::enableAutoGetLyricChanged};
    WVN_SETTING_PROPERTY(bool, doCacheAndUploadLyric)
    MyStoreSetting<bool> doCacheAndUploadLyric{this, WvnSettingKey::LyricCacheAndUpload, true,
                                                &LyricStore::doCacheAndUploadLyricChanged};

    // The player's lyric follows from start; the start reads the offset and the two settings.
    void onInit(WvnAudioPlayer_c *player);
    void onClose();
    QCoro::Task<> initDo() override;

    // --- the current lyric
    const std::optional<LyricEntity_c> &slrc() const { return m_tracker->slrc(); }
    const std::optional<SongLyricSrc_c> &lyricSrc() const { return m_tracker->lyricSrc(); }
    std::optional<LyricSourceType_e> slrcSourceType() const { return m_slrcSourceType; }
    // The binding the user chose for a song's source, by its key, for this run.
    static QHash<QString, SongLyricSrc_c> &songLrcMap();
    QMap<qint64, LyricSrcEntity_c> lrcSrcMemo;
    std::optional<QList<LyricEntity_c>> lrcs_my;

    void setEnableAutoGetLyric(std::optional<bool> value = std::nullopt);
    void setDoCacheAndUploadLyric();

    // --- reading lyrics
    QCoro::Task<std::optional<LyricSrcEntity_c>> get_lrcSrc(SongLyricSrc_c binding, bool doErrTip = true,
                                                           bool doReLoad = false);
    QCoro::Task<std::optional<LyricSrcEntity_c>> load_lyric_src(LyricEntity_c record, bool doErrTip = true);
    // The LYRICS tag of an audio file or stream.
    QCoro::Task<std::optional<LyricSrcEntity_c>> load_lyric_builtIn(QString location,
                                                                   std::optional<MyHeaders> header = std::nullopt);
    // The lyric file beside an audio source.
    QCoro::Task<std::optional<LyricSrcEntity_c>> load_lyric_builtOut(SongAudioSrc_c source);

    // --- the playlist store's port
    void clear_slrc() override;
    void reScrollToCurrentLine() override;
    void clearOverlayLines() override;
    QCoro::Task<LyricSearchResult_c> load_lyric_src_fromSong(SongEntity_c song, SongAudioSrc_c songSrc,
        SongAudioSrc_c openedSrc, bool doErrTip = true, bool doUploadLyric = false, bool enableCache = false) override;
    QCoro::Task<bool> set_slrc(std::optional<SongLyricSrc_c> binding, std::optional<LyricSourceType_e> kind) override;
    QCoro::Task<bool> set_slrc(std::optional<SongLyricSrc_c> binding, std::optional<LyricSourceType_e> kind,
                               bool doReLoad);
    void set_slrc_bySrc(LyricSrcEntity_c lyric, std::optional<LyricSourceType_e> kind, std::optional<qint64> lrcid,
        std::optional<SongLyricSrc_c> lyricSrc, std::optional<LyricSrcInfo_c> srcInfo, qint64 type) override;
    QCoro::Task<std::optional<LyricSrcEntity_c>> autoMatchLyric(QString text, SongAudioSrc_c songSrc) override;
    bool autoGetLyricOn() const override { return enableAutoGetLyric; }
    bool cacheAndUploadOn() const override { return doCacheAndUploadLyric; }

    // --- the player's port
    bool isAutoServiceLyric() const override { return m_slrcSourceType == LyricSourceType_e::AutoMyId; }
    void clearCurrentLyric() override;

    // --- the user store's hooks: sign-out drops the user's cloud lyrics
    QCoro::Task<> signIn_todo(bool) override { co_return; }
    QCoro::Task<> signOut_todo() override;

signals:
    void slrcChanged();

private:
    QCoro::Task<std::optional<LyricSrcEntity_c>> readLyricFile(QString path);
    QCoro::Task<std::optional<LyricSrcEntity_c>> readWebdavLyric(QString locator);
    // Step 5 of the search: the embedded tag or the file beside the audio, with its kind.
    QCoro::Task<std::pair<std::optional<LyricSrcEntity_c>, std::optional<LyricSourceType_e>>> fromAudio(
        SongAudioSrc_c songSrc, SongAudioSrc_c openedSrc);
    void setCurrent(std::optional<LyricEntity_c> slrc, std::optional<SongLyricSrc_c> lyricSrc,
                    std::optional<LyricSourceType_e> kind);

    LyricLineTracker *m_tracker;
    std::optional<LyricSourceType_e> m_slrcSourceType;
    AliveToken m_alive;
};
