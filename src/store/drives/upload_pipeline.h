#pragma once

#include "entity/dir_entity.h"
#include "entity/lyric_entity.h"
#include "quillon/util/async.h"
#include "quillon/util/net.h"

#include <QObject>
#include <QPointer>
#include <QHash>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class MyLogger;
class QIODevice;

enum class OutDriveUploadState_e { Pause, Stop, Uploading };
enum class OutDriveUploadItemState_e { Wait, SumHash, UploadingLyric, UploadingIcon, UPloadingFile, Success, Faild, Ignore };

// One queued song and how far it got.
struct OutDriveUploadEntity_c {
    SongEntity_c song;
    OutDriveUploadItemState_e state = OutDriveUploadItemState_e::Wait;
};

// What reading a folder's song-info file gave: an unreadable file is told from an
// absent one, so a later write never drops records it could not read.
struct DriveSongsInfo_c {
    enum class State { Absent, Read, Unreadable };
    State state = State::Absent;
    QList<SongEntity_c> songs;
    QStringList fileIds; // the files that hold it now (drives keep same-named files side by side)
};

// The digests of the bytes a drive read of a song file as it sent them, taken while
// they went out; a retry that reads the file again starts them again.
class SentDigest {
public:
    SentDigest();
    ~SentDigest();
    void restart();
    void add(const char *data, qint64 size);
    // What went out can no longer be told whole (the sender jumped inside the file).
    void invalidate()
    {
        m_used = true;
        m_bytes = -1;
    }
    // Whether bytes of the file went out through it (a drive that already held the
    // content sent none).
    bool used() const { return m_used; }
    // What went out was all of a file with these digests.
    bool matches(const QString &md5, const QString &sha1, qint64 size) const;

private:
    struct Hashes;
    std::unique_ptr<Hashes> m_hashes;
    bool m_used = false;
    qint64 m_bytes = 0;
};

// One drive (or the music cloud) as the upload pipeline sees it. A drive only moves
// bytes; the queue, the states, the digests, the lyric and cover steps, progress and
// the song-info file's replacement order are the pipeline's. Every call completes
// with a value and never throws.
class IUploadDrive {
public:
    // A local song file ready to go: its digests were computed off the UI thread and
    // the bytes are read from `path` by the drive while they go out, never whole.
    struct SongFile {
        QString fileName; // with extension, safe as one path segment, unlike any other of the queue
        QString path;
        qint64 size = 0;
        QString md5;
        QString sha1;
        QByteArray head; // the leading bytes, for the MIME type
        SongEntity_c song; // the queued local song
        MySrcPlain_c cover; // the uploaded cover, empty without one
        qint64 lrcid = -1;  // the bound cloud lyric, -1 without one
        // The file opened for sending: what is read of it is digested as it goes out
        // (into `sent`), so bytes changed since the digests were taken are found out.
        std::shared_ptr<SentDigest> sent;
        std::unique_ptr<QIODevice> open() const;
    };
    struct Uploaded {
        std::optional<SongAudioSrc_c> audio; // the new audio source
        std::optional<QString> fileId;       // where it lives on the drive (id or path)
        bool alreadyStored = false;          // the drive held the file and nothing was sent
        std::optional<QString> fileName;     // the name it got, when not the one asked for
    };

    virtual ~IUploadDrive();
    // The drive holds a file with these digests already: the item ends Ignore, nothing is sent.
    virtual bool holdsFile(const QString &md5, const QString &sha1) const;
    // Whether the file a song-info record names (its first audio source) is still on
    // the drive as it was recorded; only then is a file with its digests not sent again.
    virtual QCoro::Task<bool> holdsRecorded(SongAudioSrc_c recorded);
    // Removes a file this upload wrote (its bytes turned out not to be the digested ones).
    virtual QCoro::Task<> removeUploaded(QString fileId);
    // The cover under `name` (one safe segment); its locator, or none.
    virtual QCoro::Task<std::optional<MySrcPlain_c>> uploadIconFile(QString name, QByteArray bytes,
                                                                    MyProgressFn progress) = 0;
    virtual QCoro::Task<Uploaded> uploadSongFile(SongFile file, MyCancelToken cancel, MyProgressFn progress) = 0;
    // The listing entry of the uploaded file: a file entry holding a new song with the
    // song name, the local artist and information, the cover, the one new source and
    // the lyric binding (the empty one when none).
    virtual MyDirEntity_c createEntity(const SongAudioSrc_c &audio, const MySrcPlain_c &cover, const QString &fileName,
                                       const QString &songName, const std::optional<SongLyricSrc_c> &lyric,
                                       const SongEntity_c &local, const QString &fileId) const;

    // The folder's song-info file; a drive without one keeps these defaults.
    virtual bool hasSongsInfo() const { return false; }
    virtual QCoro::Task<DriveSongsInfo_c> readSongsInfo();
    // Writes a new file with the bytes beside (or over, in one write) the old one; the
    // new file's id, or none (the old one is then untouched).
    virtual QCoro::Task<std::optional<QString>> putSongsInfo(QByteArray json);
    // Removes files of an older song-info file once the new one is in place.
    virtual QCoro::Task<bool> removeSongsInfo(QStringList fileIds);
    // Logs of the pipeline go to the drive's logger.
    virtual const MyLogger &logger() const;
};

// What the per-song steps need of the rest of the program; the standard set uses the
// lyric store, the media coder and the database, tests give their own.
struct UploadSteps {
    // the user's own cloud lyrics; none when they cannot be had
    std::function<QCoro::Task<std::optional<QList<LyricEntity_c>>>()> createdLyrics;
    // the lyric embedded in a local file, else the lyric file beside it
    std::function<QCoro::Task<std::optional<LyricSrcEntity_c>>(SongAudioSrc_c)> findLyric;
    // adds a lyric to the user's cloud lyrics; the new id
    std::function<QCoro::Task<std::optional<qint64>>(LyricEntity_c)> addLyric;
    // the cover's picture, none without one
    std::function<QCoro::Task<std::optional<QByteArray>>(SongEntity_c)> coverBytes;
    // keeps the digests of a local file (the song-digest rows)
    std::function<void(const SongEntity_c &, const IUploadDrive::SongFile &)> saveDigests;

    static UploadSteps standard();
};

// Playing the uploaded source on this computer uses the local file of `local` (its
// first source): one use of the audio cache's entry of the uploaded source.
QCoro::Task<> keepLocalCopy(SongAudioSrc_c uploaded, SongEntity_c local);

// The one upload queue of the drives and the music cloud: songs queued once by the
// text of their first source, worked one after another (digests, lyric, cover,
// file), paused, resumed at the item that was cut, stopped; progress per item. With
// a drive that keeps a song-info file, the file is read before the first run and
// replaced at the end of every run by writing the new one before removing the old.
class OutDriveUploadController_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(int uploadState READ uploadStateIndex NOTIFY stateChanged)
    Q_PROPERTY(int nowIndex READ nowIndex NOTIFY nowIndexChanged)
    Q_PROPERTY(int count READ count NOTIFY queueChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(int currentItemState READ currentItemStateIndex NOTIFY itemStateChanged)
public:
    using OnEnd = std::function<void(OutDriveUploadController_c &)>;
    using OnItemSuccess = std::function<QCoro::Task<>(OutDriveUploadEntity_c item, MyDirEntity_c entry)>;

    OutDriveUploadController_c(std::shared_ptr<IUploadDrive> drive, OnEnd onEnd, OnItemSuccess onItemSuccess,
                               UploadSteps steps = UploadSteps::standard(), QObject *parent = nullptr);
    ~OutDriveUploadController_c() override;

    OutDriveUploadState_e uploadState() const { return m_state; }
    int uploadStateIndex() const { return int(m_state); }
    int nowIndex() const { return m_nowIndex; }
    int count() const { return int(m_list.size()); }
    double progress() const { return m_progress; }
    OutDriveUploadItemState_e currentItemState() const { return m_itemState; }
    int currentItemStateIndex() const { return int(m_itemState); }
    const QList<OutDriveUploadEntity_c> &uploadList() const { return m_list; }
    IUploadDrive &drive() const { return *m_drive; }
    bool isRunning() const { return m_looping; }
    // The songs written to the song-info file at the end of a run: those the file held
    // when it was last read (it is read again before each write), then every song
    // uploaded by this controller, whose records replace older ones of the same file.
    QList<SongEntity_c> songsInfo() const;

    // Queues the songs not queued before (by the text of the first source). A file whose
    // digests the folder's song-info file records is not sent again while the drive still
    // holds the recorded file: its item ends "成功" without a new record.
    void addUploadSongList(const QList<SongEntity_c> &songs);
    // Reads the drive's song-info file (when it keeps one) and posts the running-task notice.
    QCoro::Task<> initDo();
    // initDo, then start() a second later unless the queue stopped or already runs; nobody awaits it.
    void startSoon();
    Q_INVOKABLE void start();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void stop();
    void closeDo();

    // Set by the task sheet while it is open.
    std::function<void(int index)> onItemStart;
    std::function<void(OutDriveUploadItemState_e)> onItemState;
    std::function<void(int index, double value, double total)> onProgress;
    bool isShowSheet = false;
    std::optional<int> msgId;

    // A queue as it stands in the middle of a run, for galleries: nothing is sent.
    void showForGallery(QList<OutDriveUploadEntity_c> items, int nowIndex, OutDriveUploadState_e state,
                        OutDriveUploadItemState_e current, double progress);
    // Opens the task sheet of a controller; the views install it.
    static std::function<void(OutDriveUploadController_c *)> &sheetOpener();
    // The running-task notice's text: "正在上传：" nowIndex "/" count.
    QString noticeText() const;

signals:
    void stateChanged();
    void nowIndexChanged();
    void queueChanged();
    void itemChanged(int index);
    void progressChanged();
    void itemStateChanged();
    // a run ended (its onEnd has run)
    void runEnded();

private:
    QCoro::Task<> loopUpload();
    QCoro::Task<std::optional<MyDirEntity_c>> doUploadItem(int index, MyCancelToken cancel);
    QCoro::Task<> writeSongsInfo();
    void setState(OutDriveUploadState_e s);
    void setNowIndex(int i);
    void setItemState(int index, OutDriveUploadItemState_e s);
    void report(double value);

    std::shared_ptr<IUploadDrive> m_drive;
    OnEnd m_onEnd;
    OnItemSuccess m_onItemSuccess;
    UploadSteps m_steps;
    OutDriveUploadState_e m_state = OutDriveUploadState_e::Pause;
    QList<OutDriveUploadEntity_c> m_list;
    QSet<QString> m_srcKeySet;
    QHash<QString, qint64> m_lrcHashMap;
    int m_nowIndex = -1;
    double m_progress = 0;
    OutDriveUploadItemState_e m_itemState = OutDriveUploadItemState_e::Wait;
    std::optional<MyCancelToken> m_cancel;
    bool m_looping = false;
    bool m_restart = false;
    // the song-info file
    DriveSongsInfo_c::State m_infoState = DriveSongsInfo_c::State::Absent;
    QList<SongEntity_c> m_infoBase;
    QStringList m_infoIds;
    QList<SongEntity_c> m_uploaded;
    int m_written = 0; // uploaded songs already in the file
    // "md5 sha1" of files the folder's song-info file records or this queue sent, with
    // the source that holds them
    QHash<QString, SongAudioSrc_c> m_knownDigests;
    QSet<QString> m_queueNames; // file names given to this queue's files (DriveNames::takenKey)
    QHash<int, QString> m_itemNames; // the name each item was given
    QMetaObject::Connection m_msgWorker;
    AliveToken m_alive;
};

// The upload run of a drive folder page: one run at a time per slot (the toast
// "请等待正在上传的歌曲上传完成" while the slot holds one), the songs queued and started a
// second later, the task sheet opened; each uploaded song plays from its local file
// here; at every end of the queue the slot is free again and `onEnd` runs (the page
// lists its folder anew). The controller lives under `owner`, which holds the slot.
namespace DriveUploadRun {
// The slot holds a run: the toast, and true.
bool busy(const QPointer<OutDriveUploadController_c> &slot);
bool begin(QPointer<OutDriveUploadController_c> &slot, QObject *owner, std::shared_ptr<IUploadDrive> drive,
           QList<SongEntity_c> songs, std::function<void()> onEnd, UploadSteps steps = UploadSteps::standard());
} // namespace DriveUploadRun
