#pragma once

#include "store/drives/upload_pipeline.h"

#include <functional>
#include <optional>

class MyLogger;

// A folder of the bound drive as the upload pipeline's drive: songs go into the folder
// (their SHA-1 offered first, so a file the drive holds is not sent again), covers into
// ".wavenest/info/" named by their digest, and the song-info file
// ".wavenest/info.json" is written beside the old one before the old one goes.
class AliDriveUploadDrive : public IUploadDrive {
public:
    AliDriveUploadDrive(QString driveId, QString folderId, QString folderPath);

    const QString &driveId() const { return m_driveId; }
    const QString &folderId() const { return m_folderId; }

    // The folder ".wavenest" of the target folder and its "info" folder, made when missing.
    QCoro::Task<std::optional<QString>> getWavenestDir_fileId();
    QCoro::Task<std::optional<QString>> getWavenestInfoFileDir_fileId();

    QCoro::Task<std::optional<MySrcPlain_c>> uploadIconFile(QString name, QByteArray bytes, MyProgressFn progress) override;
    QCoro::Task<Uploaded> uploadSongFile(SongFile file, MyCancelToken cancel, MyProgressFn progress) override;
    bool hasSongsInfo() const override { return true; }
    QCoro::Task<DriveSongsInfo_c> readSongsInfo() override;
    QCoro::Task<std::optional<QString>> putSongsInfo(QByteArray json) override;
    QCoro::Task<bool> removeSongsInfo(QStringList fileIds) override;
    const MyLogger &logger() const override;

    // A folder's song-info file: absent, read, or there but unreadable.
    static QCoro::Task<DriveSongsInfo_c> tryReadSongsInfo(QString driveId, QString folderPath);
    // The cover's file name: the digest of its bytes, so two songs of one name keep their own.
    static QString coverName(const QByteArray &bytes);

private:
    QString m_driveId;
    QString m_folderId;
    QString m_folderPath;
    std::optional<QString> m_wavenestId;
    std::optional<QString> m_infoDirId;
};
