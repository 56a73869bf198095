/*
 * Turns what the media probe found in one song source into title and value rows and shows them in
 * a list sheet. showSongInfo takes the song's first source and gives the sheet a callback that
 * runs build; build awaits the probe, then the reading of the lyric file, and passes both to rows,
 * which formats them and awaits nothing. A missing coder or a probe without information ends in a
 * toast and an empty list, while a missing lyric file changes just its own row.
 */
#include "app/songedit/song_details.h"

#include "manager/media_coder.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/logger.h"
#include "quillon/util/parse.h"
#include "store/lyric/lyric_store.h"
#include "quillon/util/log_redact.h"

#include <QPointer>

namespace SongDetails {

QString shownSource(const SongAudioSrc_c &source)
{
    // a resolved link may carry a token or a password: never shown
    return LogRedact::apply(source.toString());
}

// A lyric that is present but empty still counts as there and reads 有（0字 / 1行）. An "a", "\r\n" and
// "b" in a row give 4 units and 3 pieces.
QString embeddedLyric(const std::optional<QString> &lyric)
{
    if (!lyric)
        return QStringLiteral("无");
    qsizetype pieces = 1;
    for (QChar c : *lyric)
        if (c == u'\n' || c == u'\r')
            ++pieces;
    return QStringLiteral("有（") + QString::number(lyric->size()) + QStringLiteral("字 / ") + QString::number(pieces)
         + QStringLiteral("行）");
}

namespace {
// An absent value becomes an empty text, so the row keeps its place in the list and callers can
// pass an optional on unchecked.
MySettingListItemData_c detailRow(const QString &title, const std::optional<QString> &value)
{
    MySettingListItemData_c row;
    row.title = title;
    row.infoCross = value.value_or(QString());
    return row;
}
} // namespace

QList<MySettingListItemData_c> rows(const SongAudioSrc_c &own, const SongAudioSrc_c &probed,
                                    const WvnMediaInfo_c &info, std::optional<qsizetype> lyricLines)
{
    const auto streams = info.getAudioStreams();
    // The first audio stream alone is described; without one the stream rows below stay blank.
    const std::optional<WvnStreamInformation_c> audio = streams.isEmpty() ? std::nullopt
                                                                           : std::optional(streams.first());
    std::optional<QString> bitRate;
    if (const auto kbps = info.tryGetBitrate())
        bitRate = QString::number(*kbps, 'f', 2) + QStringLiteral(" kbps");
    std::optional<qint64> size;
    // The size comes as text. toLongLong answers 0 for text that is no number, so ok decides: such
    // a size stays absent instead of counting as 0.
    if (const auto text = info.getSize()) {
        bool ok = false;
        const qint64 n = text->toLongLong(&ok);
        if (ok)
            size = n;
    }
    std::optional<QString> coding;
    // Either name is enough to fill the row: "mp3" without a long name gives "mp3 | ".
    if (const auto name = info.getFormatName(), longName = info.getFormatLongName(); name || longName)
        coding = name.value_or(QString()) + QStringLiteral(" | ") + longName.value_or(QString());
    // the duration is in whole seconds; the formatter counts microseconds
    const auto seconds = info.tryGetDuration();
    const auto duration = seconds ? std::optional<qint64>(*seconds * 1000000) : std::nullopt;

    QList<MySettingListItemData_c> out;
    out << detailRow(QStringLiteral("标题"), info.getTagTitle());
    out << detailRow(QStringLiteral("艺术家"), info.getTagArtist());
    out << detailRow(QStringLiteral("专辑"), info.getTagAlbum());
    out << detailRow(QStringLiteral("内嵌歌词"), embeddedLyric(info.getTagLyric()));
    out << detailRow(QStringLiteral("外置歌词"), lyricLines && *lyricLines > 0
                         ? QStringLiteral("有（") + QString::number(*lyricLines) + QStringLiteral("行）")
                         : QStringLiteral("无"));
    out << detailRow(QStringLiteral("音源"), shownSource(own));
    // The probed source gets its row when its text or its info differs from the song's own. Both
    // info pointers are followed here, so neither source may come without one.
    if (!(probed.src == own.src && probed.info->equals(*own.info)))
        out << detailRow(QStringLiteral("转换音源"), shownSource(probed));
    out << detailRow(QStringLiteral("大小"), MyParse_c::tryFormatFileSizeToStr(size));
    out << detailRow(QStringLiteral("时长"), MyParse_c::tryFormatDurationToStr(duration));
    out << detailRow(QStringLiteral("音轨"), info.getTagTrack());
    out << detailRow(QStringLiteral("年份"), info.getTagYear());
    out << detailRow(QStringLiteral("编码"), coding);
    out << detailRow(QStringLiteral("比特率"), bitRate);
    out << detailRow(QStringLiteral("位深"), audio ? audio->getBitsPerRawSample() : std::nullopt);
    out << detailRow(QStringLiteral("采样格式"), audio ? audio->getSampleFmt() : std::nullopt);
    out << detailRow(QStringLiteral("采样率"), audio ? audio->getSampleRate() : std::nullopt);
    out << detailRow(QStringLiteral("音频声道布局"), audio ? audio->getChannelLayout() : std::nullopt);
    const auto channels = audio ? audio->getChannels() : std::nullopt;
    out << detailRow(QStringLiteral("音频声道数量"), channels ? std::optional(QString::number(*channels)) : std::nullopt);
    // Digests come from the song's own source, not from the probe, and unlike the rows above an
    // absent or empty one adds no row.
    const SongAudioSrcInfo_c &digests = *own.info;
    if (digests.hash_md5 && !digests.hash_md5->isEmpty())
        out << detailRow(QStringLiteral("摘要 MD5"), digests.hash_md5);
    if (digests.hash_sha1 && !digests.hash_sha1->isEmpty())
        out << detailRow(QStringLiteral("摘要 SHA1"), digests.hash_sha1);
    return out;
}

QCoro::Task<QList<MySettingListItemData_c>> build(SongAudioSrc_c source, WvnMediaCoder_c *coder, LyricStore *lyrics)
{
    // The lyric store may be destroyed while the probe is awaited; the QPointer is then null and
    // no lines are counted.
    const QPointer<LyricStore> lyricStore(lyrics);
    if (!coder) {
        MyPopup::showSWinToast(QStringLiteral("读取歌曲信息失败"));
        co_return {};
    }
    auto probing = coder->getMediaInfoByAudioSrc(source);
    const auto [probed, info] = co_await probing;
    if (!info) {
        MyPopup::showSWinToast(QStringLiteral("读取歌曲信息失败"));
        co_return {};
    }
    std::optional<qsizetype> lines;
    if (LyricStore *store = lyricStore) {
        auto reading = store->load_lyric_builtOut(source);
        if (const auto lyric = co_await reading)
            lines = lyric->lrc.size();
    }
    co_return rows(source, probed, *info, lines);
}

QCoro::Task<> showSongInfo(SongEntity_c song, WvnMediaCoder_c *coder, LyricStore *lyrics)
{
    const auto source = song.tryGetAudioSrc(0);
    if (!source) {
        MyPopup::showSWinToast(QStringLiteral("缺少音源"));
        co_return;
    }
    // The closure keeps its own copy of the source and watches the lyric store, so a store gone
    // before the sheet calls it reaches build as null. coder is a plain pointer and must still
    // live at that call.
    auto showing = MySheets::showListInfo(
        [source = *source, coder, lyrics = QPointer<LyricStore>(lyrics)] { return build(source, coder, lyrics); },
        song.name);
    co_await showing;
}

} // namespace SongDetails
