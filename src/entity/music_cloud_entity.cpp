/*
 * Reads and writes the records of a cloud directory and turns its files into playable songs. A
 * directory carries its file records as one JSON text, which is parsed into fileList on first
 * need; listing, adding and saving files all start with that step. Adding a file changes the
 * parsed list and the size but not the text, so saveContentFiles has to run before toJson for the
 * new file to be written. Bad song information costs one file its information, whereas a list that
 * cannot be read makes the directory's files unavailable and leaves the text as it was.
 */
#include "entity/music_cloud_entity.h"

#include "entity/record_json.h"
#include "quillon/util/logger.h"

#include <limits>

namespace {
// The logger is built on the first call, so it does not depend on the order in which static
// objects of different source files are constructed.
const MyLogger &musicCloudLog()
{
    static const MyLogger log(QStringLiteral("PluginsStore"));
    return log;
}
} // namespace

// ---------------------------------------------------------------- a file

MusicCloudFileEntity_c MusicCloudFileEntity_c::fromJson(const Json &map)
{
    using namespace JsonHelper;
    MusicCloudFileEntity_c f;
    f.size = integer(map, "size", 0);
    f.fileNameId = str(map, "fileNameId");
    const std::optional<QString> infoText = optStr(map, "info");
    std::optional<Json> info = infoText ? tryParse(*infoText) : std::nullopt;
    // Stays false when the text is missing, is not JSON, holds no object or has a field that
    // throws, so these cases share one log entry below. The file itself is kept with its other
    // fields.
    bool read = false;
    if (info && info->is_object()) {
        try {
            f.info = SongInfoEntity_c::fromJson(*info);
            read = true;
        } catch (const std::exception &) {
        }
    }
    if (!read) {
        musicCloudLog().severe(MyLogItem(QStringLiteral("json 解析错误"),
                                    {QStringLiteral("the song information is not a JSON object"), infoText.value_or(QString())}));
        f.info = SongInfoEntity_c();
    }
    f.icon = MySrcPlain_c::fromString(str(map, "icon"));
    f.lrcid = integer(map, "lrcid", -1);
    f.fileName = optStr(map, "fileName");
    return f;
}

Json MusicCloudFileEntity_c::toJson() const
{
    Json j = Json::object();
    j["fileNameId"] = fileNameId;
    j["size"] = size;
    // The icon and the song information are written as texts, not nested objects, because fromJson
    // reads them back from texts.
    j["icon"] = icon.toString();
    j["info"] = info.toString();
    j["lrcid"] = lrcid;
    j["fileName"] = fileName ? Json(*fileName) : Json(nullptr);
    return j;
}

MusicCloudFileEntity_c MusicCloudFileEntity_c::copyWith() const
{
    MusicCloudFileEntity_c c = *this;
    c.info = info.copyWith();
    c.icon = icon.copyWith();
    return c;
}

SongAudioSrc_c MusicCloudFileEntity_c::getAudioSrc() const
{
    // An unknown duration is passed on as -1.
    SongAudioSrcInfo_c a(MySrcType_e::MyId, size, info.duration.value_or(-1));
    // The name is an md5 and a sha1 joined by an underscore: 32 + 1 + 40 = 73 characters. If the
    // split does not give exactly two parts, neither hash is assigned and the source is still
    // identified by the whole name.
    const QStringList parts = fileNameId.split(u'_');
    if (parts.size() == 2) {
        a.hash_md5 = parts.at(0);
        a.hash_sha1 = parts.at(1);
    }
    a.fileName = fileName;
    return SongAudioSrc_c(fileNameId, a);
}

SongEntity_c MusicCloudFileEntity_c::toSong() const
{
    SongLyricSrc_c lyric;
    // An id below 1 leaves the default binding; 42 gives a binding with the id text "42".
    if (lrcid >= 1)
        lyric = SongLyricSrc_c(QString::number(lrcid), SongAppendLyricInfo_c(MySrcType_e::MyId));
    // The song id is the same for all cloud files, so they are told apart by the fileNameId in the
    // audio source.
    return SongEntity_c(cloudSid, info.name, info.artist, info, icon, {getAudioSrc()}, {}, lyric);
}

std::optional<SongEntity_c> MusicCloudListItem_c::toSong() const
{
    if (type != MusicCloudListItemType_e::FileItem || !file)
        return std::nullopt;
    return file->toSong();
}

// ---------------------------------------------------------------- a directory

MusicCloudEntity_c MusicCloudEntity_c::fromJson(const Json &map)
{
    using namespace JsonHelper;
    MusicCloudEntity_c d;
    d.id = integer(map, "id", -1);
    d.name = str(map, "name");
    d.size = integer(map, "size", 0);
    d.files = str(map, "files");
    d.dirs = str(map, "dirs");
    return d;
}

Json MusicCloudEntity_c::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["name"] = name;
    j["size"] = size;
    j["files"] = files;
    j["dirs"] = dirs;
    return j;
}

std::optional<QList<MusicCloudFileEntity_c>> *MusicCloudEntity_c::parseContentFiles()
{
    // The list may already hold files that prevFile added and the text lacks; parsing again would
    // lose them.
    if (fileList)
        return &fileList;
    // No text means a directory without files, not an error. The list is set but empty, so a first
    // file can be added.
    if (files.isEmpty()) {
        fileList = QList<MusicCloudFileEntity_c>();
        return &fileList;
    }
    const std::optional<Json> parsed = JsonHelper::tryParse(files);
    if (!parsed) {
        musicCloudLog().severe(MyLogItem(QStringLiteral("json 解析错误"), {QStringLiteral("the file list is not JSON"), files}));
        fileList.reset();
        return nullptr;
    }
    if (!parsed->is_array())
        return nullptr;
    // Filled apart from fileList and moved in at the end, so an exception half way leaves fileList
    // unset and a later call tries again.
    QList<MusicCloudFileEntity_c> out;
    out.reserve(qsizetype(parsed->size()));
    try {
        // An element that is no object is read as an empty one, so it still takes up a place in
        // the list.
        for (const Json &e : *parsed)
            out << MusicCloudFileEntity_c::fromJson(e.is_object() ? e : Json::object());
    } catch (const std::exception &e) {
        // a field of the wrong type: the list is not available rather than half read
        musicCloudLog().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::what(e), files}));
        return nullptr;
    }
    fileList = std::move(out);
    return &fileList;
}

std::optional<QList<MusicCloudListItem_c>> MusicCloudEntity_c::getContentList()
{
    auto *list = parseContentFiles();
    if (!list)
        return std::nullopt;
    QList<MusicCloudListItem_c> rows;
    rows.reserve((*list)->size());
    // The first star reaches the optional, the second the list. as_const keeps the loop from
    // detaching a shared QList.
    for (const MusicCloudFileEntity_c &f : std::as_const(**list))
        rows << MusicCloudListItem_c{MusicCloudListItemType_e::FileItem, f, QString()};
    for (const MusicCloudEntity_c &d : parseContentDirs())
        rows << MusicCloudListItem_c{MusicCloudListItemType_e::DirItem, std::nullopt, d.name};
    return rows;
}

bool MusicCloudEntity_c::prevFile(const MusicCloudFileEntity_c &file)
{
    if (!parseContentFiles())
        return false;
    fileList->prepend(file);
    addSize(file.size);
    return true;
}

void MusicCloudEntity_c::addSize(qint64 fileSize, bool remove)
{
    // A negative file size counts as 0. Taking 300 from a size of 100 gives 0, and adding 100 to a
    // size of -5 gives 100. A sum past the largest qint64 stops there instead of overflowing.
    const qint64 part = qMax<qint64>(0, fileSize);
    qint64 sum = 0;
    if (remove)
        size = qMax<qint64>(0, qSubOverflow(size, part, &sum) ? 0 : sum);
    else
        size = qAddOverflow(qMax<qint64>(0, size), part, &sum) ? std::numeric_limits<qint64>::max() : sum;
}

std::optional<QString> MusicCloudEntity_c::saveContentFiles()
{
    if (!parseContentFiles())
        return std::nullopt;
    Json arr = Json::array();
    for (const MusicCloudFileEntity_c &f : std::as_const(*fileList))
        arr.push_back(f.toJson());
    // The text is rebuilt from the parsed records, so keys that MusicCloudFileEntity_c does not
    // know are dropped from it.
    files = JsonHelper::dump(arr);
    return files;
}

QString MusicCloudEntity_c::saveContentDirs()
{
    Json arr = Json::array();
    if (dirList)
        for (const MusicCloudEntity_c &d : std::as_const(*dirList))
            arr.push_back(d.toJson());
    dirs = JsonHelper::dump(arr);
    return dirs;
}

MusicCloudUserInfo_c MusicCloudUserInfo_c::fromJson(const Json &map)
{
    MusicCloudUserInfo_c u;
    u.has_size = JsonHelper::integer(map, "has_size", 0);
    return u;
}
