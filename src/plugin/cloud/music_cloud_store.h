#pragma once

#include "entity/music_cloud_entity.h"
#include "quillon/util/net.h"
#include "quillon/util/response.h"
#include "store/drives/upload_pipeline.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <optional>

class MyLogger;

// The music cloud as the program keeps it: the root directory and the account
// record as last read, the calls that read and change them, and the one upload
// queue (the drives' pipeline with the cloud as its drive).
class MusicCloudStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString headerText READ headerText NOTIFY changed)
    Q_PROPERTY(bool hasDir READ hasDir NOTIFY changed)
public:
    explicit MusicCloudStore(QObject *parent = nullptr);
    ~MusicCloudStore() override;
    static MusicCloudStore *to();

    static const MyLogger &logger(); // "PluginsStore"
    static const MyErrTipStr_c &rootDirTips();
    static const MyErrTipStr_c &vipTips();
    static const MyErrTipStr_c &setDirTips();
    static const MyErrTipStr_c &hasFileTips();
    static const MyErrTipStr_c &uploadTips();
    static const MyErrTipStr_c &fileUrlTips();
    static const MyErrTipStr_c &removeTips();

    std::optional<MusicCloudEntity_c> cloudDir;
    std::optional<MusicCloudUserInfo_c> cloudUserInfo;
    OutDriveUploadController_c *uploadController() const { return m_upload.data(); }

    bool hasDir() const { return cloudDir.has_value(); }
    // "我的云盘" until the account is read, then "我的云盘（used / capacity）".
    QString headerText() const;
    void notify() { emit changed(); }

    // --- the service
    QCoro::Task<std::optional<MusicCloudEntity_c>> cloud_netGetRootDir();
    QCoro::Task<std::optional<MusicCloudUserInfo_c>> cloud_getVipInfo();
    QCoro::Task<bool> cloud_netSetDir(MusicCloudEntity_c dir);
    QCoro::Task<std::shared_ptr<const MyResponse_c>> cloud_hasFile(QString md5, QString sha1);
    // Streams the file to the presigned PUT (never read whole); the stored name, or none.
    QCoro::Task<std::optional<MySrcPlain_c>> cloud_netUpload(MyCancelToken cancel, QString path, qint64 length,
                                                             QString md5, QString sha1, QString icon,
                                                             SongInfoEntity_c info, qint64 lrcid,
                                                             MyProgressFn progress);
    QCoro::Task<std::optional<QString>> cloud_netGetFileUrl(QString name);
    QCoro::Task<bool> cloud_netRemoveFile(QStringList ids);

    // --- the list's changes, found by file id (rows may have moved while a call ran)
    // Removes the files on the service, then from the directory (lowering its size),
    // and with `save` saves the directory. False when nothing changed.
    QCoro::Task<bool> removeFiles(QStringList fileNameIds, bool save = true);
    // Puts the directory's files in the given order (ids it does not hold are
    // skipped, files not named keep their place after them) and saves the whole directory.
    QCoro::Task<bool> saveOrder(QStringList fileNameIds);
    // Replaces the record of one file (edited information) and saves.
    QCoro::Task<bool> replaceFile(MusicCloudFileEntity_c file);

    // --- the upload
    // Queues the songs (a queue is made when none runs), refreshes the known files
    // from the directory and starts a second later. False with a toast when the
    // directory was never read or its files cannot be read.
    bool doUpload(const QList<SongEntity_c> &songs, UploadSteps steps = UploadSteps::standard());
    // Opens the task sheet of the queue; toast without one.
    Q_INVOKABLE void showUploadList();

signals:
    void changed();
    // a pass of the upload ended and the directory was read again
    void reloaded();

private:
    QCoro::Task<> registerUploaded(OutDriveUploadEntity_c item, MyDirEntity_c entry);
    QCoro::Task<> reloadAfterPass();

    // Moves on with every change made here to the directory: a read sent before one is older.
    quint64 m_dirEdits = 0;
    QPointer<OutDriveUploadController_c> m_upload;
    std::shared_ptr<class MusicCloudUploadDrive> m_drive;
    AliveToken m_alive;
};

// The music cloud as a drive of the upload pipeline: a file the directory holds is
// ignored, a file the service holds is taken without a PUT, anything else goes to
// the presigned PUT.
class MusicCloudUploadDrive : public IUploadDrive {
public:
    QSet<QString> cloudFileMap; // fileNameIds of the directory's files

    bool holdsFile(const QString &md5, const QString &sha1) const override;
    QCoro::Task<std::optional<MySrcPlain_c>> uploadIconFile(QString name, QByteArray bytes,
                                                            MyProgressFn progress) override;
    QCoro::Task<Uploaded> uploadSongFile(SongFile file, MyCancelToken cancel, MyProgressFn progress) override;
    MyDirEntity_c createEntity(const SongAudioSrc_c &audio, const MySrcPlain_c &cover, const QString &fileName,
                               const QString &songName, const std::optional<SongLyricSrc_c> &lyric,
                               const SongEntity_c &local, const QString &fileId) const override;
    const MyLogger &logger() const override;

    // The record made for an uploaded file, by its id; taken once.
    std::optional<MusicCloudFileEntity_c> takeRecord(const QString &fileNameId);

private:
    mutable QHash<QString, MusicCloudFileEntity_c> m_records;
};
