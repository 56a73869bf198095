#pragma once
// The local-songs list as the playlist store writes it: each song with one local
// source, the row carrying that source's duration, file name and size.
#include "database/sql/local_song.h"
#include "entity/song_entity.h"

#include <QList>

namespace LocalRows {

inline QList<LocalSongEntityDB> make(int n, const QString &folder = QStringLiteral("/home/user/音乐/"))
{
    QList<LocalSongEntityDB> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString file = QStringLiteral("歌手 %1 - 晴天 %1.mp3").arg(i);
        SongEntity_c song(i, QStringLiteral("晴天 %1").arg(i), QStringLiteral("歌手 %1").arg(i % 300));
        song.info.album = QStringLiteral("专辑 %1").arg(i % 800);
        song.info.duration = 269000;
        song.audio << SongAudioSrc_c(folder + file,
                                     SongAudioSrcInfo_c(MySrcType_e::Local, 8421376, 269000, MyAudioQuality_e::SQ,
                                                        file, {}, QString(32, u'a'), QString(40, u'b')));
        LocalSongEntityDB r;
        r.id = i;
        r.updateData(song, 269000, file, 8421376);
        rows << r;
    }
    return rows;
}

} // namespace LocalRows
