#pragma once

// The records' own text readers and writers, as the record rows store them.

#include "entity/lyric_entity.h"
#include "entity/playlist_entity.h"
#include "entity/song_entity.h"
#include "entity/webdav_entity.h"

#include <optional>

struct SongJsonCodec {
    using Record = SongEntity_c;
    static QString toText(const SongEntity_c &s) { return s.toJsonStr(); }
    // bad text: a song with every default (logged)
    static std::optional<SongEntity_c> fromText(const QString &t) { return SongEntity_c::fromJsonStr(t); }
};

struct SongListJsonCodec {
    using Record = QList<SongEntity_c>;
    static QString toText(const QList<SongEntity_c> &songs) { return SongEntity_c::listToJsonStr(songs); }
    // bad text: no list (logged)
    static std::optional<QList<SongEntity_c>> fromText(const QString &t) { return SongEntity_c::listFromJsonStr(t); }
};

struct PlaylistJsonCodec {
    using Record = PlaylistEntity_c;
    // without songs; the access password protected
    static QString toText(const PlaylistEntity_c &p) { return p.toJsonStr_noSong(); }
    static std::optional<PlaylistEntity_c> fromText(const QString &t) { return PlaylistEntity_c::fromJsonStr(t); }
};

struct WebdavJsonCodec {
    using Record = WebdavEntity_c;
    static QString toText(const WebdavEntity_c &w) { return w.toString(); }
    static std::optional<WebdavEntity_c> fromText(const QString &t) { return WebdavEntity_c::fromJsonStr(t); }
};

struct LyricJsonCodec {
    using Record = LyricEntity_c;
    static QString toText(const LyricEntity_c &l) { return l.toJsonStr_noSrc(); }
    static std::optional<LyricEntity_c> fromText(const QString &t) { return LyricEntity_c::fromJsonStr(t); }
};

struct LyricSrcJsonCodec {
    using Record = LyricSrcEntity_c;
    static QString toText(const LyricSrcEntity_c &l) { return l.toJsonStr(); }
    // bad text: an empty lyric (logged)
    static std::optional<LyricSrcEntity_c> fromText(const QString &t) { return LyricEntity_c::src_fromJsonStr(t); }
};
