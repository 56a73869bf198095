#pragma once

#include "entity/song_entity.h"
#include "manager/media_info.h"
#include "quillon/componets/global/setting_list.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class LyricStore;
class WvnMediaCoder_c;

// The song details sheet ("详情"): what the file behind a song's first source holds,
// read by the probe (off the GUI thread), as rows of title and value.
namespace SongDetails {
// A source's text form as shown: user information and secret query values hidden.
QString shownSource(const SongAudioSrc_c &source);
// "无", or "有（N字 / M行）": UTF-16 units, and pieces cut at every "\n" and every "\r".
QString embeddedLyric(const std::optional<QString> &lyric);
// The rows of one probe: the song's own source, the source actually probed, the probe's
// information and the number of lines of the lyric file beside it (none: no file).
QList<MySettingListItemData_c> rows(const SongAudioSrc_c &own, const SongAudioSrc_c &probed,
                                    const WvnMediaInfo_c &info, std::optional<qsizetype> lyricLines);
// The rows for a song, or none (with the toast) when its source cannot be probed by
// `coder`; `lyrics` (none: no file) counts the lines of the lyric file beside it.
QCoro::Task<QList<MySettingListItemData_c>> build(SongAudioSrc_c source, WvnMediaCoder_c *coder, LyricStore *lyrics);
// Opens the sheet: "缺少音源" and nothing when the song has no source.
QCoro::Task<> showSongInfo(SongEntity_c song, WvnMediaCoder_c *coder, LyricStore *lyrics);
} // namespace SongDetails
