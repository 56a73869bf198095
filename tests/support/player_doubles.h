/*
 * Stands in for everything the audio player talks to, so a test can run the player alone and read
 * back what it asked for. The doubles answer from plain fields the test sets beforehand and append
 * each notification to a list or counter; where a reply may need time or a decision, the test
 * plugs in a function instead. One playlist double goes further and drives the player itself,
 * opening the next song on request. The free functions at the end make real audio with ffmpeg and
 * wait on the real database.
 */
#pragma once
// Test doubles of the stores above the player, and the audio fixtures its tests play.

#include "database/manager/database.h"
#include "database/sql/file_cache.h"
#include "database/sql/singletion.h"
#include "manager/audio_player.h"
#include "manager/player_ports.h"
#include "store/lyric/barrage_port.h"

#include <QDir>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Settings are answered from the fields and may be changed between calls. Calls that carry a value
// append it in call order, so a test can check both the values and how many came.
struct FakeAudioStorePort : IPlayerAudioStorePort {
    MyVolumeFadeType_e fade = MyVolumeFadeType_e::Never;
    MyAudioGainSendBehavior_e behavior = MyAudioGainSendBehavior_e::SendAndCheck;
    bool autoBiliMV = false;
    bool mv = true;
    bool playAfterLoadComplete = false;
    int initCurrentCalls = 0;
    int audioInfoUpdates = 0;
    MyVolumeFadeType_e volumeFade() const override { return fade; }
    MyAudioGainSendBehavior_e audioGainSendBehavior() const override { return behavior; }
    bool isEnableAutoBiliMV() const override { return autoBiliMV; }
    bool isEnableMv() const override { return mv; }
    bool isPlayAfterLoadComplete() const override { return playAfterLoadComplete; }
    QCoro::Task<> initCurrent() override
    {
        ++initCurrentCalls;
        co_return;
    }
    void updateAudioInfo() override { ++audioInfoUpdates; }
    // the waveform: answered by waveAnswer when set, else none
    int waveUpdates = 0;
    // A function returning a task, so a test can hold the waveform back and let it arrive late,
    // for instance after another song has begun.
    std::function<QCoro::Task<std::optional<WvnAudioWaveImage_c>>()> waveAnswer;
    QCoro::Task<std::optional<WvnAudioWaveImage_c>> getAudioWave(SongEntity_c, SongAudioSrc_c, SongAudioSrc_c,
                                                                 qint64) override
    {
        if (!waveAnswer)
            co_return std::nullopt;
        // The task stays in this coroutine's frame while it is awaited, so the caller is suspended
        // for as long as the test's answer is.
        auto answering = waveAnswer();
        co_return co_await answering;
    }
    std::optional<WvnAudioWaveImage_c> wave; // the newest handed over
    void updateAudioWave(WvnAudioWaveImage_c value) override
    {
        // A later waveform replaces the earlier one; waveUpdates is what tells two deliveries from
        // one.
        wave = std::move(value);
        ++waveUpdates;
    }
    QList<double> userVolumes;
    QList<double> userSpeeds;
    QList<qint64> keptPositions;
    void setUserVolume(double value) override { userVolumes << value; }
    void setUserSpeed(double value) override { userSpeeds << value; }
    void keepPosition(qint64 ms) override { keptPositions << ms; }
    // the player's turns, each followed when set
    std::function<QCoro::Task<ErrorAnswer>(bool engineError)> onError;
    std::function<void()> onComplete;
    std::function<void()> onPlaying;
    std::function<void()> onPause;
    QCoro::Task<ErrorAnswer> onPlayerError(bool engineError) override
    {
        // Without a scripted handler the player gets an empty answer at once, with no suspension.
        if (!onError)
            co_return std::nullopt;
        auto asking = onError(engineError);
        co_return co_await asking;
    }
    void onPlayerComplete() override
    {
        if (onComplete)
            onComplete();
    }
    void onPlayerPlaying() override
    {
        if (onPlaying)
            onPlaying();
    }
    void onPlayerPause() override
    {
        if (onPause)
            onPause();
    }
};

// The player's opened song as a test stages it, without opening one.
struct PlayerTestAccess {
    // Handed out by reference, so a test can assign as well as read. An assignment runs none of
    // the player's opening steps: list, index and playing source have to be staged to agree with
    // each other.
    static std::optional<QList<SongAudioSrc_c>> &audioSrcList(WvnAudioPlayer_c &p) { return p.m_audioSrcList; }
    static int &audioSrcIndex(WvnAudioPlayer_c &p) { return p.m_audioSrcIndex; }
    static std::optional<SongAudioSrc_c> &playingAudioSrc(WvnAudioPlayer_c &p) { return p.m_playingAudioSrc; }
    static std::optional<SongVideoSrc_c> &playingVideoSrc(WvnAudioPlayer_c &p) { return p.m_playingVideoSrc; }
    static std::optional<qint64> &errorSid(WvnAudioPlayer_c &p) { return p.m_errorSid; }
    static MyMKProperty_c &mkProperty(WvnAudioPlayer_c &p) { return p.m_mkProperty; }
    static MyAudioQuality_e playingQuality(const WvnAudioPlayer_c &p) { return p.m_playingQuality.value; }
    static bool throttlingPosition(const WvnAudioPlayer_c &p) { return p.m_currentTimeThrottle.isRunning(); }
    // Tells whether the timer object exists, not whether it is running.
    static bool pollingToPlay(const WvnAudioPlayer_c &p) { return bool(p.m_timerDoPlay); }
    // Another song begins to open, as a tap on it does.
    static void newOpening(WvnAudioPlayer_c &p) { p.m_openings.next(); }
};

struct FakePlaylistPort : IPlayerPlaylistPort {
    // Used while song is null; once a song is set, its own sid is reported instead, so the two
    // cannot disagree.
    std::optional<qint64> sid = 7;
    std::shared_ptr<const SongEntity_c> song;
    std::optional<PlaylistEntity_c> playlist;
    MyAbilityState_e switchOnFailure = MyAbilityState_e::Auto;
    bool initIntent = false;
    bool autoScroll = false;
    QList<qint64> scrollSeconds;
    QList<bool> nextSongMoves;
    QList<QPair<int, int>> availability; // (succNum, faildNum) per call
    QStringList listenReports;
    QStringList resolvedTexts; // sources handed to mediaSrcToUrl
    // Answers mediaSrcToUrl when set; else (none, true), as for kinds that need no resolution.
    std::function<QCoro::Task<Resolved>(SongAudioSrc_c)> resolver;
    std::optional<qint64> currentSongSid() const override { return song ? std::optional<qint64>(song->sid) : sid; }
    std::shared_ptr<const SongEntity_c> currentSong() const override { return song; }
    std::optional<PlaylistEntity_c> currentPlaylist() const override { return playlist; }
    QCoro::Task<Resolved> mediaSrcToUrl(SongAudioSrc_c source) override
    {
        // Noted before any answer is made, so a source whose resolving fails or is still pending
        // is listed too.
        resolvedTexts << source.src;
        if (resolver) {
            auto answering = resolver(source);
            co_return co_await answering;
        }
        // With no resolver there is no replacement address, and the flag is false just for a
        // Disable source. source.info is dereferenced here, so a test's sources need it set.
        co_return Resolved{std::nullopt, source.info->type != MySrcType_e::Disable};
    }
    MyAbilityState_e switchNextWhenPlayFaild() const override { return switchOnFailure; }
    void songSrcAvailableShiftItemNum(const SongEntity_c &, int succNum, int faildNum) override
    {
        availability << qMakePair(succNum, faildNum);
    }
    QCoro::Task<bool> post_playlist_addListen(PlaylistEntity_c, QString srcText) override
    {
        listenReports << srcText;
        co_return true;
    }
    bool hasInitIntent() const override { return initIntent; }
    bool isSonglistAutoScroll() const override { return autoScroll; }
    void songlistScrollPostion_addTime(qint64 seconds) override { scrollSeconds << seconds; }
    void notifyMustToNextSong(bool leaveRepeated) override { nextSongMoves << leaveRepeated; }
};

// A play queue over a list of songs: a song is made current and opened as the playlist
// store does it, and each notified move opens the next one (with wrap-around).
struct QueuePlaylistPort : FakePlaylistPort {
    // Has to be set before playAt() runs, which calls it without a check.
    WvnAudioPlayer_c *player = nullptr;
    QList<SongEntity_c> songs;
    int index = -1;
    bool follow = true; // a notified move opens the next song
    bool wrap = true;   // after the last song comes the first
    MyAudioQuality_e quality = MyAudioQuality_e::HQ;

    QCoro::Task<bool> playAt(int i)
    {
        // The index and the current song change before the opening is awaited, so the player
        // already sees the new song through currentSong() while it opens. i must be a valid
        // position in songs.
        index = i;
        song = std::make_shared<const SongEntity_c>(songs.at(i));
        // This second owner keeps the song alive across the wait, even if another playAt()
        // replaces the member meanwhile.
        const auto current = song;
        auto opening = player->resetSource(current->sid, current->audio, {}, current->artist, std::nullopt,
                                           current->name, quality);
        // Playback starts after a successful opening; a failed one leaves the song current and
        // reports false.
        const bool opened = co_await opening;
        if (opened)
            player->doPlay();
        co_return opened;
    }
    void notifyMustToNextSong(bool leaveRepeated) override
    {
        // The move is recorded first, so nextSongMoves also holds the moves that open nothing.
        FakePlaylistPort::notifyMustToNextSong(leaveRepeated);
        // With three songs and index 2, wrap gives (2 + 1) % 3 = 0, the first song; without wrap 3
        // < 3 fails and the queue stays put. The starting index -1 leads to song 0.
        if (follow && !songs.isEmpty() && (wrap || index + 1 < songs.size())) {
            // A QCoro task starts at once and runs on after its handle is dropped, so the opening
            // outlives this call. The index has already moved on return, but the song may still be
            // opening.
            auto moving = playAt((index + 1) % int(songs.size()));
            Q_UNUSED(moving);
        }
    }
};

// Keeps the messages in sending order; the second argument of outData is dropped, so a test cannot
// check it here.
struct RecordingBarrage : IBarragePort {
    QList<BarrageMsg_c> sent;
    int appendInfos = 0;
    void outData(BarrageMsg_c message, bool) override { sent << message; }
    void sendDesktopAppendInfo() override { ++appendInfos; }
};

struct FakeLyricPort : IPlayerLyricPort {
    bool autoService = false;
    int clears = 0;
    bool isAutoServiceLyric() const override { return autoService; }
    void clearCurrentLyric() override { ++clears; }
};

// Wave values and positions are kept whether or not audioWaveOn is set, so a test can see that the
// player itself honours the switch.
struct FakePluginPort : IPlayerPluginPort {
    QList<double> waveValues;
    QList<qint64> positions;
    void setAudioWaveValue(double value) override { waveValues << value; }
    void notifyPlayPosition(qint64 ms) override { positions << ms; }
    bool audioWaveOn = false;
    bool isAudioWaveEnabled() const override { return audioWaveOn; }
};

// Media items, durations and covers go to separate lists, so the order between the three kinds is
// not kept.
struct FakeTaskbarPort : IPlayerTaskbarPort {
    int stateUpdates = 0;
    QList<qint64> durations;
    QList<WvnMediaItem_c> items;
    void cUpdateState() override { ++stateUpdates; }
    void cUpdateMediaItem(WvnMediaItem_c item) override { items << item; }
    void updateMediaItemDuration(qint64 ms) override { durations << ms; }
    QList<std::pair<QString, MyHeaders>> covers;
    void updateMediaItemCover(QString uri, MyHeaders headers) override { covers.append({uri, headers}); }
};

// A stereo sine WAV of the given length, made by ffmpeg.
inline QString makeSineWav(const QString &dir, const QString &name, double seconds)
{
    const QString path = QDir(dir).filePath(name);
    QProcess p;
    // The -y flag overwrites a file of the same name instead of asking, which would stall the run.
    // The sine source is mono; -ac 2 makes it stereo.
    p.start(QStringLiteral("ffmpeg"),
            {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
             QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-ac", "2", "-ar", "44100", path});
    // Also true when ffmpeg cannot be started or takes over 30 seconds. qFatal ends the whole test
    // program, so callers need not check the path.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qFatal("ffmpeg could not make %s", qPrintable(path));
    return path;
}

// Lets the database writes started without waiting (the cache's use records) finish
// before a test moves on: each round trip through the one worker lets them take a step.
inline void settleDatabase()
{
    // The rows asked for do not matter and the result is ignored; waiting for the reply is the
    // point.
    for (int i = 0; i < 4; ++i)
        QCoro::waitFor(WvnDataBase::fileCache().gets({0}));
}

// The value text of a settings row, when it has one.
inline std::optional<QString> settingRow(qint64 key)
{
    // No list, an empty list and a null first entry all come back as no value, so a caller cannot
    // tell them apart.
    const auto rows = QCoro::waitFor(WvnDataBase::singletion().gets(QList<qint64>{key}));
    if (!rows || rows->isEmpty() || !rows->first())
        return std::nullopt;
    return rows->first()->info.data;
}
