#pragma once

#include "entity/song_entity.h"
#include "quillon/util/json.h"
#include "quillon/util/src.h"

#include <QList>
#include <QString>

#include <optional>

// One file of the music cloud. `fileNameId` (md5 "_" sha1, 73 characters) names it
// everywhere: de-duplication, removal, play URL, the playing-song mark.
struct MusicCloudFileEntity_c {
    static constexpr int fileNameIdLength = 73;
    static constexpr qint64 cloudSid = 1000000; // every cloud song has this id

    qint64 size = 0;
    QString fileNameId;
    SongInfoEntity_c info;
    MySrcPlain_c icon;
    qint64 lrcid = -1; // below 1: no lyric bound
    std::optional<QString> fileName;

    static MusicCloudFileEntity_c fromJson(const Json &map); // a bad "info" text is logged and left empty
    Json toJson() const;
    MusicCloudFileEntity_c copyWith() const;

    SongAudioSrc_c getAudioSrc() const;
    SongEntity_c toSong() const;
};

struct MusicCloudEntity_c;

enum class MusicCloudListItemType_e { FileItem, DirItem };

// One row of a cloud list: a copy of the record it shows, found again in the
// directory by its `fileNameId` (a pointer into the directory's list would dangle
// as soon as a file is put in front).
struct MusicCloudListItem_c {
    MusicCloudListItemType_e type = MusicCloudListItemType_e::FileItem;
    std::optional<MusicCloudFileEntity_c> file;
    QString dirName; // a DirItem's

    std::optional<SongEntity_c> toSong() const;
};

// A directory of the cloud; the client reads only the root.
struct MusicCloudEntity_c {
    qint64 id = -1;
    QString name;
    qint64 size = 0; // bytes of its files, kept by the client as files come and go
    QString files;   // JSON text of the file records
    QString dirs;    // JSON text of the sub-directories
    std::optional<QList<MusicCloudFileEntity_c>> fileList;
    std::optional<QList<MusicCloudEntity_c>> dirList;

    static MusicCloudEntity_c fromJson(const Json &map);
    Json toJson() const;

    // The file records, parsed once; none when `files` is not a JSON array.
    std::optional<QList<MusicCloudFileEntity_c>> *parseContentFiles();
    QList<MusicCloudEntity_c> parseContentDirs() const { return {}; }
    // One row per file, in order; none when the files cannot be read.
    std::optional<QList<MusicCloudListItem_c>> getContentList();
    // Puts a file at the front of the parsed files and counts its size; false (and
    // nothing changed) when the files cannot be read, so a new file never stands for them.
    bool prevFile(const MusicCloudFileEntity_c &file);
    // The JSON text of the files, parsed first when they were not yet; none when they
    // cannot be read: saving then would replace them with what little is known.
    std::optional<QString> saveContentFiles();
    // The directory's size with a file's added or taken away; sizes the service sent
    // are counted within 0 and the largest size, never past them.
    void addSize(qint64 fileSize, bool remove = false);
    QString saveContentDirs();
};

// The cloud account: only its capacity is kept.
struct MusicCloudUserInfo_c {
    qint64 has_size = 0;
    static MusicCloudUserInfo_c fromJson(const Json &map);
};
