#pragma once

#include "entity/song_audio_src_info.h"

#include <QList>

// What resolving one network source gives: the playable audio and video streams,
// good until the deadline (seconds since the epoch; 0 when none applies).
struct SongSrcCacheValue_c {
    qint64 deadline = 0;
    QList<SongAudioSrc_c> audio;
    QList<SongVideoSrc_c> video;
};
