#pragma once

#include "entity/webdav_entity.h"
#include "store/drives/upload_pipeline.h"

#include <functional>
#include <memory>

class MyLogger;

// A folder of a WebDAV connection as the upload pipeline's drive: songs go to the
// folder, covers to ".wavenest/icon/", each under a name no file there has yet (a
// file on the server is never replaced); the song-info file is ".wavenest/info.json",
// replaced in one PUT.
class WebdavUploadDrive : public IUploadDrive {
public:
    WebdavUploadDrive(WebdavEntity_c record, QString folder);

    const QString &folder() const { return m_folder; }
    QString getWavenestDirPath() const { return m_folder + QStringLiteral(".wavenest"); }

    QCoro::Task<std::optional<MySrcPlain_c>> uploadIconFile(QString name, QByteArray bytes, MyProgressFn progress) override;
    QCoro::Task<Uploaded> uploadSongFile(SongFile file, MyCancelToken cancel, MyProgressFn progress) override;
    QCoro::Task<bool> holdsRecorded(SongAudioSrc_c recorded) override;
    QCoro::Task<> removeUploaded(QString fileId) override;
    bool hasSongsInfo() const override { return true; }
    QCoro::Task<DriveSongsInfo_c> readSongsInfo() override;
    QCoro::Task<std::optional<QString>> putSongsInfo(QByteArray json) override;
    const MyLogger &logger() const override;

private:
    WebdavEntity_c m_record;
    QString m_folder; // ends with "/"
};

// The upload run of the folder page: one at a time per program (the store's slot),
// the picked songs queued, started a second later, the task sheet opened; at every
// end of the queue the slot is free again and the folder is listed anew.
class WebdavUploadRun {
public:
    // False (with the toast "请等待正在上传的歌曲上传完成") while another run holds the slot.
    static bool begin(WebdavEntity_c record, QString folder, QList<SongEntity_c> songs,
                      std::function<void()> onEnd, UploadSteps steps = UploadSteps::standard());
};
