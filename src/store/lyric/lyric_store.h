#pragma once

#include "entity/lyric_entity.h"
#include "entity/song_entity.h"
#include "manager/player_ports.h"
#include "quillon/store/store.h"
#include "quillon/store/store_setting.h"
#include "quillon/util/async.h"
#include "store/lyric/lyric_line_tracker.h"
#include "store/lyric/lyric_ports.h"
#include "store/playlists/playlist_ports.h"
#include "store/user/user_ports.h"
#include "quillon/util/setting_keys/lyric.h"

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
                   public IUserSessionHooks,
                   public ILyricPickerPort {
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
    // The user's own cloud lyrics in the user's order; none until loaded and after sign-out.
    const std::optional<QList<LyricEntity_c>> &lrcs_my() const { return m_lrcs_my; }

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

    // --- the user's cloud lyrics
    // Loads lrcs_my; false (and lrcs_my unchanged) when signed out or when it could not be had.
    QCoro::Task<bool> load_created();
    // lrcs_my, loaded first when it is none.
    QCoro::Task<std::optional<QList<LyricEntity_c>>> getCreatedLyrics();
    void set_lrcs_my(std::optional<QList<LyricEntity_c>> list);
    // The writes to the user's lyrics; whether the service took them. lrcs_my reloads
    // afterwards without being waited for (the order only when it was taken).
    QCoro::Task<bool> post_remove_created_lyric(LyricEntity_c record);
    QCoro::Task<bool> post_set_create_info(LyricEntity_c record);
    QCoro::Task<bool> post_order_create(QList<qint64> ids);
    // The lines as timed lyric text in a file of the download folder's sub-folder; the
    // name is made one safe file name ending in ".lrc" once. The file, or none (told).
    static QCoro::Task<std::optional<QString>> saveLyricToFile(LyricSrcEntity_c lyric, QString name,
                                                              QString appendDirPath = QStringLiteral("/lyric/"));
    // The lines as timed lyric text in that file; false (logged and told) when not written.
    static QCoro::Task<bool> writeLyricFile(LyricSrcEntity_c lyric, QString file);
    // The lyric a song would play with, without making it the picker's song.
    QCoro::Task<LyricSearchResult_c> findSongLyric(SongEntity_c song, SongAudioSrc_c source);

    // The song whose lyric was last looked for, with the source that was looked at.
    const std::optional<std::pair<SongEntity_c, SongAudioSrc_c>> &lastSong() const { return m_song; }
    // The picker's choice for the playing song: current from now on and the song's for
    // this run (by its first audio source); an empty binding lets the search decide again.
    QCoro::Task<> choosePlayingLyric(SongLyricSrc_c binding);

    // --- the lyric picker's port
    QCoro::Task<std::optional<QList<LyricEntity_c>>> searchLyrics(QString text) override;
    QCoro::Task<QList<LyricEntity_c>> createdLyrics() override;
    bool isSignedIn() const override { return cloud && cloud->isSignedIn(); }
    QCoro::Task<std::optional<LyricSrcEntity_c>> loadLyricSrc(LyricEntity_c lyric) override;
    void reportUse(const LyricEntity_c &lyric, const SongLyricSrc_c &binding) override;

    // --- the user store's hooks: sign-out drops the user's cloud lyrics
    QCoro::Task<> signIn_todo(bool) override { co_return; }
    QCoro::Task<> signOut_todo() override;

    // The largest lyric file read; a larger one is skipped, and the log says why.
    static constexpr qint64 maxLyricFileBytes = 4 << 20;

signals:
    void slrcChanged();
    void lrcsMyChanged();

private:
    QCoro::Task<std::optional<LyricSrcEntity_c>> readLyricFile(QString path);
    QCoro::Task<std::optional<LyricSrcEntity_c>> readWebdavLyric(QString locator);
    // Step 5 of the search: the embedded tag or the file beside the audio, with its kind.
    QCoro::Task<std::pair<std::optional<LyricSrcEntity_c>, std::optional<LyricSourceType_e>>> fromAudio(
        SongAudioSrc_c songSrc, SongAudioSrc_c openedSrc);
    void setCurrent(std::optional<LyricEntity_c> slrc, std::optional<SongLyricSrc_c> lyricSrc,
                    std::optional<LyricSourceType_e> kind);

    LyricLineTracker *m_tracker;
    std::optional<QList<LyricEntity_c>> m_lrcs_my;
    // The song whose lyric was last looked for: the picker's use reports name it.
    std::optional<std::pair<SongEntity_c, SongAudioSrc_c>> m_song;
    static void lyricFileFailed(const QString &error, const QString &file);
    std::optional<LyricSourceType_e> m_slrcSourceType;
    AliveToken m_alive;
    // each change of the current lyric; a lyric still loading when another change came
    // (the next song's clearing, a newer choice) is dropped when it arrives
    Generation m_slrcChanges;
};
