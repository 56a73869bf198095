#pragma once

#include "entity/playlist_entity.h"
#include "entity/song_entity.h"
#include "manager/audio_handler.h"
#include "manager/clocking.h"
#include "manager/player_ports.h"
#include "quillon/store/store.h"
#include "quillon/util/clock.h"
#include "quillon/util/event.h"
#include "store/playlists/playlist_catalogue.h"
#include "store/playlists/playlist_models.h"
#include "store/playlists/playlist_ports.h"
#include "store/playlists/play_queue.h"
#include "store/user/user_ports.h"
#include "quillon/util/setting_keys/playlists.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>
#include <functional>
#include <optional>

class MyLogger;
class WvnAudioPlayer_c;
class PlayUrlResolver;

// The store of the play queue and of the user's playlists, as views and the stores
// beside it reach them: the play settings, the start-up restore, the files handed to
// the program, and the place last played in each of the user's lists. It is the
// player's playlist port and the taskbar's, tray's and sleep timer's queue. The queue
// itself is its PlayQueue's, the user's lists its catalogue's (PlaylistCatalogue), the
// play URLs its resolver's (PlayUrlResolver); the store passes their names on.
class PlaylistStore : public MyStore,
                      public IPlayerPlaylistPort,
                      public IShareListPort,
                      public IAudioHandlerQueuePort,
                      public IClockingQueuePort,
                      public IUserSessionHooks,
                      private IPlaylistCatalogueHost,
                      private IPlayQueueHost {
    Q_OBJECT
    Q_PROPERTY(qint64 slistPid READ slistPid NOTIFY slistChanged)
    Q_PROPERTY(QString slistName READ slistName NOTIFY slistChanged)
    Q_PROPERTY(int slistSongCount READ slistSongCount NOTIFY slistChanged)
    Q_PROPERTY(qint64 ssongSid READ ssongSid NOTIFY ssongChanged)
    Q_PROPERTY(QString ssongName READ ssongName NOTIFY ssongChanged)
    Q_PROPERTY(QString ssongArtist READ ssongArtist NOTIFY ssongChanged)

public:
    static constexpr qint64 autoScanDelayMs = 1000;
    static constexpr int maxLocalLists = PlaylistCatalogue::maxLocalLists;

    explicit PlaylistStore(QObject *parent = nullptr);
    ~PlaylistStore() override;

    // The registered store (null before onInit and after onClose).
    static PlaylistStore *to();
    static const MyLogger &mylog(); // "PlaylistStore"

    // The player the queue opens songs in, and the stores beside it; the root's to install.
    WvnAudioPlayer_c *player = nullptr;
    PlaylistStorePorts ports;

private:
    // made before the names that reach into them
    std::unique_ptr<PlaylistCatalogue> m_catalogue;
    std::unique_ptr<PlayQueue> m_queue;

public:

    // --- settings, in the order the load applies them
    Q_PROPERTY(WvnAudioSettings::MyPlayModel_e playModel READ get_playModel NOTIFY playModelChanged)
    MyPlayModel_e get_playModel() const { return playModel; }
    MyStoreSetting<MyPlayModel_e> playModel{this, WvnSettingKey::PlayModel, MyPlayModel_e::Order,
                                            &PlaylistStore::playModelChanged};
    Q_PROPERTY(int useAudioQuality READ useAudioQualityCode NOTIFY useAudioQualityChanged)
    MyStoreSetting<MyAudioQuality_e> useAudioQuality{this, WvnSettingKey::PlaylistAudioQuality,
                                                     MyAudioQuality_e::Upper, &PlaylistStore::useAudioQualityChanged};
    WVN_SETTING_PROPERTY(bool, isReallyRand)
    MyStoreSetting<bool> isReallyRand{this, WvnSettingKey::PlayReallyRand, true, &PlaylistStore::isReallyRandChanged};
    WVN_SETTING_PROPERTY(bool, doScrollToSSong)
    MyStoreSetting<bool> doScrollToSSong{this, WvnSettingKey::PlaylistScrollToSSong, false,
                                         &PlaylistStore::doScrollToSSongChanged};
    WVN_SETTING_PROPERTY(bool, doRestartOnPrev)
    MyStoreSetting<bool> doRestartOnPrev{this, WvnSettingKey::PlaylistRestartOnPrev, false,
                                         &PlaylistStore::doRestartOnPrevChanged};
    WVN_SETTING_PROPERTY(bool, doAutoScanLocalSongsWhenStartApp)
    MyStoreSetting<bool> doAutoScanLocalSongsWhenStartApp{this, WvnSettingKey::PlaylistAutoScanAtStart, false,
                                                          &PlaylistStore::doAutoScanLocalSongsWhenStartAppChanged};
    Q_PROPERTY(int switchNextWhenPlayFaild READ switchNextWhenPlayFaildCode NOTIFY switchNextWhenPlayFaildChanged)
    MyStoreSetting<MyAbilityState_e> switchNextWhenPlayFaild_{this, WvnSettingKey::PlaylistSwitchNextWhenFailed,
        MyAbilityState_e::Auto, &PlaylistStore::switchNextWhenPlayFaildChanged};
    Q_PROPERTY(WvnPlaylist::SonglistAutoScrollType_e songlistScrollType READ get_songlistScrollType
                   NOTIFY songlistScrollTypeChanged)
    SonglistAutoScrollType_e get_songlistScrollType() const { return songlistScrollType; }
    MyStoreSetting<SonglistAutoScrollType_e> songlistScrollType{this, WvnSettingKey::PlaylistScrollType,
        SonglistAutoScrollType_e::None, &PlaylistStore::songlistScrollTypeChanged};

    int useAudioQualityCode() const { return MyAudioQuality_c::toCode(useAudioQuality); }
    int switchNextWhenPlayFaildCode() const { return MyAbilityState_c::toCode(switchNextWhenPlayFaild_); }

    // --- the queue, kept by the PlayQueue
    PlayQueue &queue() { return *m_queue; }
    const PlayQueue &queue() const { return *m_queue; }
    const PlaylistEntity_c &slist() const { return m_queue->slist(); }
    std::shared_ptr<const SongEntity_c> ssong() const { return m_queue->ssong(); }
    qint64 slistPid() const { return slist().pid; }
    QString slistName() const { return slist().name; }
    int slistSongCount() const { return int(slist().song.size()); }
    qint64 ssongSid() const { return ssong() ? ssong()->sid : -1; }
    QString ssongName() const { return ssong() ? ssong()->name : QString(); }
    QString ssongArtist() const { return ssong() ? ssong()->artist : QString(); }

    // --- the user's lists, kept by the catalogue
    PlaylistCatalogue &catalogue() { return *m_catalogue; }
    const PlaylistCatalogue &catalogue() const { return *m_catalogue; }
    QList<PlaylistEntity_c> &lists_local = m_catalogue->lists_local;
    QList<PlaylistEntity_c> &lists_my = m_catalogue->lists_my;
    QList<PlaylistEntity_c> &lists_star = m_catalogue->lists_star;
    PlaylistEntity_c &list_favory = m_catalogue->list_favory;
    QMap<QString, SonglistItemScrollPostion_c> songlistScrollPostion; // pid text → place

    // --- lifecycle
    void onInit();
    void onClose();
    // Restores the settings, the local lists, the places and the last queue (unless
    // files were handed in at start), then starts the asked-for scan a second later.
    QCoro::Task<> initDo() override;

    // --- setters: assign, notify, write the row without waiting; a bool left out toggles
    void setPlayModel(MyPlayModel_e model);
    Q_INVOKABLE void changePlayModel();
    void setUseAudioQuality(MyAudioQuality_e quality); // Undefined is refused
    void setIsReallyRand(std::optional<bool> value = std::nullopt);
    void setSwitchNextWhenPlayFaild(MyAbilityState_e value); // Enable is kept as Auto
    void setDoScrollToSSong(std::optional<bool> value = std::nullopt);
    void setDoRestartOnPrev(std::optional<bool> value = std::nullopt);
    void setDoAutoScanLocalSongsWhenStartApp(bool value);
    void setSonglistScrollType(SonglistAutoScrollType_e type);
    // The settings page's choice: the type, and every remembered place forgotten.
    void chooseSonglistScrollType(SonglistAutoScrollType_e type);

    // --- the play queue's names (PlayQueue says what each does)
    QCoro::Task<bool> play_ssong(PlaylistEntity_c list, SongEntity_c song, bool canShuffle,
                                 bool isMustResetSlist = false)
    {
        return m_queue->play_ssong(std::move(list), std::move(song), canShuffle, isMustResetSlist);
    }
    QCoro::Task<bool> set_ssong(PlaylistEntity_c list, SongEntity_c song, bool canShuffle,
                                bool isMustResetSlist = false)
    {
        return m_queue->set_ssong(std::move(list), std::move(song), canShuffle, isMustResetSlist);
    }
    void set_slist(const PlaylistEntity_c &list, bool canShuffle) { m_queue->set_slist(list, canShuffle); }
    QCoro::Task<bool> next_click(bool skipRepeatOne, bool ignoreDisableResetSong = false)
    {
        return m_queue->next_click(skipRepeatOne, ignoreDisableResetSong);
    }
    QCoro::Task<bool> prev_click(bool ignoreDisableResetSong = false) { return m_queue->prev_click(ignoreDisableResetSong); }
    Q_INVOKABLE void playAt(int index) { m_queue->playAt(index); }
    int getSsongIndex() const { return m_queue->getSsongIndex(); }
    MyEventLine_c<bool> &mustToNextSongEvent() { return m_queue->mustToNextSongEvent(); }

    // the scan of the local songs a load with the scan at start switched on waits to run
    bool autoScanPending() const { return m_autoScanTimer.isActive(); }

    // Builds the temporary list (pid 103) of the files it accepts and plays its first
    // song; false when no file gave a song.
    QCoro::Task<bool> playShareListAsync(QStringList paths);
    // A path as the probe takes it: absolute, a regular file, from a plain path or a
    // "file:" URL; none (logged) for anything else.
    static std::optional<QString> shareListPath(const QString &input);

    // --- the catalogue's names, as views reach them
    QCoro::Task<QList<PlaylistEntity_c>> localDB_getList() { return m_catalogue->localDB_getList(); }
    QCoro::Task<bool> localDB_setListPids(QList<qint64> pids) { return m_catalogue->localDB_setListPids(std::move(pids)); }
    QCoro::Task<bool> localDB_createList(PlaylistEntity_c r) { return m_catalogue->localDB_createList(std::move(r)); }
    QCoro::Task<bool> localDB_setList(PlaylistEntity_c r) { return m_catalogue->localDB_setList(std::move(r)); }
    QCoro::Task<bool> localDB_setSongs(PlaylistEntity_c r) { return m_catalogue->localDB_setSongs(std::move(r)); }
    QCoro::Task<bool> localDB_removeList(qint64 pid) { return m_catalogue->localDB_removeList(pid); }
    QCoro::Task<std::optional<QList<SongEntity_c>>> load_playList_song(PlaylistEntity_c list, bool doTip = true,
        MyLoadPlain_e plan = MyLoadPlain_e::NetOrCache)
    {
        return m_catalogue->load_playList_song(std::move(list), doTip, plan);
    }
    QCoro::Task<bool> load_playList_create(MyLoadPlain_e plan = MyLoadPlain_e::NetOrCache, bool doErrTip = true)
    {
        return m_catalogue->load_playList_create(plan, doErrTip);
    }
    QCoro::Task<bool> load_playlist_star(MyLoadPlain_e plan = MyLoadPlain_e::NetOrCache, bool doErrTip = true)
    {
        return m_catalogue->load_playlist_star(plan, doErrTip);
    }
    QCoro::Task<bool> load_playlist_favory(MyLoadPlain_e plan = MyLoadPlain_e::NetOrCache, bool doErrTip = true)
    {
        return m_catalogue->load_playlist_favory(plan, doErrTip);
    }
    QCoro::Task<std::optional<QList<PlaylistEntity_c>>> load_search(QString text)
    {
        return m_catalogue->load_search(std::move(text));
    }
    void resetPlaylist_isstar(QList<PlaylistEntity_c> &lists) const { m_catalogue->resetPlaylist_isstar(lists); }
    QCoro::Task<bool> post_setSong(PlaylistEntity_c list) { return m_catalogue->post_setSong(std::move(list)); }
    QCoro::Task<bool> post_editList(PlaylistEntity_c list) { return m_catalogue->post_editList(std::move(list)); }
    QCoro::Task<bool> post_createlist(PlaylistEntity_c list, MyObj_c<bool> *outOfReach = nullptr)
    {
        return m_catalogue->post_createlist(std::move(list), outOfReach);
    }
    QCoro::Task<bool> post_removelist(PlaylistEntity_c list) { return m_catalogue->post_removelist(std::move(list)); }
    QCoro::Task<bool> post_addStarList(PlaylistEntity_c list) { return m_catalogue->post_addStarList(std::move(list)); }
    QCoro::Task<bool> post_removeStarList(PlaylistEntity_c list, bool reload = true)
    {
        return m_catalogue->post_removeStarList(std::move(list), reload);
    }
    QCoro::Task<bool> post_setStarLists(QList<qint64> pids) { return m_catalogue->post_setStarLists(std::move(pids)); }
    QCoro::Task<bool> post_setCreatedLists(QList<qint64> pids) { return m_catalogue->post_setCreatedLists(std::move(pids)); }
    QCoro::Task<bool> list_favory_addSong(SongEntity_c song) { return m_catalogue->list_favory_addSong(std::move(song)); }
    QCoro::Task<bool> list_favory_removeSong(SongEntity_c song)
    {
        return m_catalogue->list_favory_removeSong(std::move(song));
    }
    // Binds the lyric to the song (same id and sources) in the playing list, when that list
    // is the user's own (local or on the service), and saves the list; false when it is
    // not, the song is not in it, or the list could not be read or saved.
    QCoro::Task<bool> setSongLyricInCurrentList(SongEntity_c song, SongLyricSrc_c binding);

    // --- places in the lists
    // A list of the user's own on the service, or a local list.
    bool isScrollPlaceList(const PlaylistEntity_c &list) const;
    void saveSonglistScrollPostion();

    // --- the player's playlist port
    std::optional<qint64> currentSongSid() const override { return m_queue->currentSongSid(); }
    std::shared_ptr<const SongEntity_c> currentSong() const override { return m_queue->ssong(); }
    std::optional<PlaylistEntity_c> currentPlaylist() const override;
    // The play URLs of a source, kept until a minute before they expire; never throws.
    QCoro::Task<Resolved> mediaSrcToUrl(SongAudioSrc_c source) override;
    const PlayUrlResolver &urlResolver() const { return *m_urls; }
    MyAbilityState_e switchNextWhenPlayFaild() const override { return switchNextWhenPlayFaild_; }
    void songSrcAvailableShiftItemNum(const SongEntity_c &song, int succNum, int faildNum) override
    {
        m_queue->songSrcAvailableShiftItemNum(song, succNum, faildNum);
    }
    QCoro::Task<bool> post_playlist_addListen(PlaylistEntity_c playlist, QString srcText) override
    {
        return m_catalogue->post_playlist_addListen(std::move(playlist), std::move(srcText));
    }
    bool hasInitIntent() const override { return m_hasInitIntent; }
    bool isSonglistAutoScroll() const override { return songlistScrollType != SonglistAutoScrollType_e::None; }
    void songlistScrollPostion_addTime(qint64 seconds) override;
    void notifyMustToNextSong(bool leaveRepeated) override { m_queue->notifyMustToNextSong(leaveRepeated); }
    void replayCurrentSong() override { m_queue->replayCurrentSong(); }

    // --- the shell's hand-over, the taskbar's and tray's moves, the sleep timer
    void playShareList(QStringList paths) override;
    void previousSong() override { m_queue->previousSong(); }
    void nextSong() override { m_queue->nextSong(); }
    bool stopAfterCurrentSong() const override { return m_queue->stopAfterCurrentSong(); }
    void setStopAfterCurrentSong(bool value) override { m_queue->setStopAfterCurrentSong(value); }

    // --- the user store's hooks
    QCoro::Task<> signIn_todo(bool atStartUp) override;
    QCoro::Task<> signOut_todo() override;

signals:
    void slistChanged();
    void ssongChanged();
    void listsLocalChanged();
    void playModelChanged();
    void useAudioQualityChanged();
    void switchNextWhenPlayFaildChanged();
    void songlistScrollTypeChanged();
    // a song that played on was added to the history
    void historyRecorded();

private:
    void recordScrollPlace();
    QCoro::Task<> restoreLastQueue(std::optional<QString> listText, std::optional<QString> songText);
    static void writeRow(qint64 key, std::optional<QString> value);
    void refreshQueueStar();

    // the catalogue's notices
    void localListsChanged() override { emit listsLocalChanged(); }
    void listsChanged(const QString &part) override { update({part}); }
    void starsChanged() override { refreshQueueStar(); }
    void listenCounted(qint64 pid) override { m_queue->countSlistListen(pid); }
    void listSaved(qint64 pid, const ScriptEntity_c *listTasks, const QList<SongEntity_c> *songs) override
    {
        m_queue->followSavedTasks(pid, listTasks, songs);
    }

    // the queue's asks
    PlayQueueSettings queueSettings() const override
    {
        return {playModel, isReallyRand, doRestartOnPrev, useAudioQuality};
    }
    void queueListChanged() override { emit slistChanged(); }
    void queueSongChanged() override { emit ssongChanged(); }
    void queueSongOpened() override;
    void queueHistoryRecorded() override { emit historyRecorded(); }
    void keepQueueList(const PlaylistEntity_c &list) override;
    void keepQueueSong(const SongEntity_c &song) override;

    ClockTimer m_autoScanTimer;
    bool m_hasInitIntent = false;
    bool m_restoring = false; // the start-up restore records no place
    Generation m_shareLists;  // the newest hand-over of files
    AliveToken m_alive;
    std::unique_ptr<PlayUrlResolver> m_urls;
};
