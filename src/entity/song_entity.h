#pragma once

#include "entity/lyric_entity.h"
#include "entity/script_entity.h"
#include "entity/song_audio_src_info.h"
#include "quillon/util/json.h"
#include "quillon/util/src.h"
#include "quillon/util/src_image.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

// A song's descriptive data.
struct SongInfoEntity_c {
    QString name;
    QString artist;
    std::optional<QString> album;
    std::optional<qint64> track;
    qint64 listen_num = 0; // as received; never changed here
    std::optional<qint64> duration; // ms from the local scan
    std::optional<qint64> created_time; // as the importing source gives it
    std::optional<qint64> lasted_time; // as the importing source gives it
    std::optional<qint64> append_time; // ms since the epoch, when added to its list

    static SongInfoEntity_c fromJson(const Json &map); // a value of the wrong type throws
    static SongInfoEntity_c fromJsonStr(const QString &text);
    Json toJson() const; // absent values are left out
    QString toString() const { return JsonHelper::dump(toJson()); }
    SongInfoEntity_c copyWith() const { return *this; }
    bool operator==(const SongInfoEntity_c &) const = default;
};

// A song of one list: its id within the list, display data, the audio sources tried
// in order, video sources, cover, lyric binding and automated tasks.
struct SongEntity_c {
    qint64 sid = -1;
    SongInfoEntity_c info;
    QString name;
    QString artist;
    MySrcPlain_c icon;
    std::shared_ptr<MySrcImage_c> tempIcon; // a listing's picture; never stored, shared by copies
    QList<SongAudioSrc_c> audio;
    QList<SongVideoSrc_c> video;
    SongLyricSrc_c lyric;
    ScriptEntity_c script;

    SongEntity_c() = default;
    // The info defaults to one made of the name and artist.
    SongEntity_c(qint64 sid, QString name, QString artist, std::optional<SongInfoEntity_c> info = {},
        MySrcPlain_c icon = {}, QList<SongAudioSrc_c> audio = {}, QList<SongVideoSrc_c> video = {},
        SongLyricSrc_c lyric = {}, ScriptEntity_c script = {}, std::shared_ptr<MySrcImage_c> tempIcon = {});

    static SongEntity_c fromJson(const Json &map); // a value of the wrong type throws
    static SongEntity_c fromJsonStr(const QString &text);
    // The songs of a JSON array; none (logged) when any of it cannot be read.
    static std::optional<QList<SongEntity_c>> listFromJsonStr(const QString &text);
    static std::optional<QList<SongEntity_c>> listFromJson(const Json &array);
    static Json listToJson(const QList<SongEntity_c> &songs);
    static QString listToJsonStr(const QList<SongEntity_c> &songs);
    // The same text as UTF-8, as it is stored.
    static QByteArray listToJsonUtf8(const QList<SongEntity_c> &songs);

    Json toJson() const;
    QString toJsonStr() const { return JsonHelper::dump(toJson()); }
    // The text of toJson() as UTF-8, byte for byte, written without the JSON value.
    QByteArray toJsonUtf8() const;
    QStringList audioToJson() const;
    QStringList videoToJson() const;

    SongEntity_c copyWith(std::optional<qint64> newSid = std::nullopt) const;

    // A song id drawn from 0 to 99 999 999 that no song of the list has.
    static qint64 randSid();
    static qint64 randSid(const QList<SongEntity_c> &list);
    static qint64 randSid(const QSet<qint64> &taken);

    SongAudioSrc_c getAudioSrc() const;
    std::optional<SongAudioSrc_c> tryGetAudioSrc(qsizetype index = 0) const;
    MySrcType_e getAudioSrcType(qsizetype index = 0) const;
    bool isAudioSrcEmpty() const;

    // The key of an audio source in every cache; the service receives it too.
    static QString audioSrcToKey(const SongAudioSrc_c &source);
    static bool contrastAudioSrc(const SongAudioSrc_c &a, const SongAudioSrc_c &b);
    static bool contrastAudioSrc(const std::optional<SongAudioSrc_c> &a, const std::optional<SongAudioSrc_c> &b);
    static QString getAudioSrcName(const SongAudioSrc_c &source);
    static bool canDonwloadSrc(std::optional<MySrcType_e> type);

    // Equal in every stored field (the listing's picture is not stored).
    bool operator==(const SongEntity_c &o) const;
};
