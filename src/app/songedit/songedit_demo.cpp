#include "app/songedit/songedit_demo.h"

#include "app/shell/route_table.h"

#include "app/songedit/bili_batch_sheet.h"
#include "app/songedit/bili_collection_sheet.h"
#include "app/songedit/bili_part_choice.h"
#include "app/songedit/bili_star_sheet.h"
#include "app/songedit/bili_up_sheet.h"
#include "app/songedit/bili_video_sheet_view.h"
#include "app/songedit/local_song_picker.h"
#include "app/songedit/song_details.h"
#include "app/songedit/song_src_sheet.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/clock.h"
#include "quillon/util/json.h"

namespace {
template<class T> QCoro::Task<> dropDemoResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

QList<SongAudioSrc_c> demoSources()
{
    SongAudioSrcInfo_c local(MySrcType_e::Local, 8040000, 200000);
    local.hash_md5 = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    SongAudioSrcInfo_c bili(MySrcType_e::Bili);
    bili.addInfos = {QStringLiteral("2")};
    return {SongAudioSrc_c(QStringLiteral("/home/用户/音乐/周杰伦 - 晴天.flac"), local),
            SongAudioSrc_c(QStringLiteral("BV1xx411c7mD"), bili),
            SongAudioSrc_c(QStringLiteral("https://music.example.com/晴天.mp3"), SongAudioSrcInfo_c(MySrcType_e::UrlLink)),
            SongAudioSrc_c(QString(), SongAudioSrcInfo_c(MySrcType_e::Undefined))};
}

QList<MySettingListItemData_c> demoDetails()
{
    const Json probe = JsonHelper::tryParse(QString::fromUtf8(R"j({
      "streams": [{"codec_type": "audio", "sample_rate": "44100", "channels": 2, "channel_layout": "stereo",
                   "sample_fmt": "s16", "bits_per_raw_sample": "16"}],
      "format": {"format_name": "flac", "format_long_name": "raw FLAC", "duration": "269.4", "size": "30512345",
                 "bit_rate": "906000", "tags": {"TITLE": "晴天", "ARTIST": "周杰伦", "ALBUM": "叶惠美", "TRACK": "3",
                 "DATE": "2003", "LYRICS": "[00:01.00]故事的小黄花\n[00:05.00]从出生那年就飘着"}}})j"))
                           .value_or(Json::object());
    SongAudioSrcInfo_c info(MySrcType_e::UrlLink);
    const SongAudioSrc_c own(QStringLiteral("https://dav:s3cret@music.example.com/晴天.flac?token=abc"), info);
    const SongAudioSrc_c cached(QStringLiteral("/home/用户/.cache/tavrin/晴天.flac"),
                                SongAudioSrcInfo_c(MySrcType_e::LocalCache, 30512345));
    return SongDetails::rows(own, cached, WvnMediaInfo_c(probe), 42);
}

BiliVideoInfoEntity_c demoVideo(const QString &bvid, int parts)
{
    BiliVideoInfoEntity_c video(bvid, MySrcImage_c(), 0, QStringLiteral("演示合集 ") + bvid.right(4), QStringLiteral("UP主"),
                                0, 240000, 1600000000000);
    for (int p = 1; p <= parts; ++p) {
        BiliVideoInfoPagesItem_c part;
        part.page = p;
        part.part = QStringLiteral("第%1集 演示分P").arg(p);
        part.duration = 60000 * p + 5000;
        video.pages << part;
    }
    return video;
}

void showDemoSheet(const QString &title, const QString &qml, QObject *sheet, bool largest)
{
    MyBottomSheetOptions options;
    if (largest)
        options.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    options.contentProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet)}};
    detach(MySheets::showBottomSheet(title, WvnRoute_c::shellPage(qml), std::move(options)), "SongEditDemo.sheet");
}

QList<SongEntity_c> demoLocalSongs(int n)
{
    QList<SongEntity_c> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        SongEntity_c s(1000000 + i, QStringLiteral("本地歌曲 %1").arg(i + 1), QStringLiteral("歌手 %1").arg(i % 97));
        s.audio = {SongAudioSrc_c(QStringLiteral("/music/%1.flac").arg(i), SongAudioSrcInfo_c(MySrcType_e::Local))};
        out << s;
    }
    return out;
}
} // namespace

void WvnSongEditDemo::show(const QString &kind)
{
    if (kind == QLatin1String("srclist")) {
        detach(dropDemoResult(SongSrcSheet::show(demoSources(), 1)), "SongEditDemo.srclist");
    } else if (kind == QLatin1String("details")) {
        detach(MySheets::showListInfo([]() -> QCoro::Task<QList<MySettingListItemData_c>> { co_return demoDetails(); },
                                      QStringLiteral("晴天")),
               "SongEditDemo.details");
    } else if (kind == QLatin1String("picker")) {
        SongPickOptions o;
        o.multiple = true;
        o.enableCheckLoadInfo = true;
        const QList<SongEntity_c> songs = demoLocalSongs(10000);
        o.startSongs = {songs[1], songs[3]};
        detach(dropDemoResult(LocalSongPicker::pickFrom(songs, o)), "SongEditDemo.picker");
    } else if (kind == QLatin1String("part")) {
        detach(dropDemoResult(BiliPartChoice::showOver(demoVideo(QStringLiteral("BV1xx411c7mD"), 12), 3)), "SongEditDemo.part");
    } else if (kind == QLatin1String("collection")) {
        auto *sheet = new BiliCollectionSheet(nullptr, this);
        sheet->input()->setValue(QStringLiteral("BV1xx411c7mD"));
        detach(dropDemoResult(sheet->sheet().load([](BiliVideoSheet &) -> QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> {
                   co_return demoVideo(QStringLiteral("BV1xx411c7mD"), 8).getList();
               })),
               "SongEditDemo.collectionRows");
        showDemoSheet(QStringLiteral("导入bili视频合集"), QStringLiteral("BiliCollectionSheetContent.qml"), sheet, true);
    } else if (kind == QLatin1String("star")) {
        QList<BiliStarFolderEntity_c> folders;
        for (int i = 0; i < 12; ++i) {
            BiliStarFolderEntity_c f;
            f.id = 100 + i;
            f.title = i == 0 ? QStringLiteral("默认收藏夹") : QStringLiteral("收藏夹 %1").arg(i);
            f.intro = i % 3 == 0 ? QString() : QStringLiteral("喜欢的歌 第%1辑").arg(i);
            f.mediaCount = 7 * i + 3;
            folders << f;
        }
        auto *sheet = new BiliStarSheet(nullptr, nullptr, this);
        sheet->setFolders(folders);
        showDemoSheet(QStringLiteral("导入Bili收藏夹"), QStringLiteral("BiliStarSheetContent.qml"), sheet, false);
    } else if (kind == QLatin1String("starFolder") || kind == QLatin1String("upVideos")) {
        const bool star = kind == QLatin1String("starFolder");
        auto *sheet = new BiliVideoSheet(star ? BiliImportKind_e::Star : BiliImportKind_e::Up, this);
        auto *view = new BiliVideoSheetView(sheet, nullptr, sheet);
        if (star) {
            BiliStarFolderEntity_c f;
            f.id = 100;
            f.title = QStringLiteral("默认收藏夹");
            f.intro = QStringLiteral("喜欢的歌");
            f.mediaCount = 10000;
            view->setHeader(f);
        }
        detach(dropDemoResult(sheet->load([](BiliVideoSheet &) -> QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> {
                   QList<BiliVideoInfoEntity_c> rows;
                   rows.reserve(10000);
                   for (int i = 0; i < 10000; ++i) {
                       BiliVideoInfoEntity_c v = demoVideo(QStringLiteral("BV1xx4%1").arg(10000 + i), 1);
                       v.title = QStringLiteral("演示视频 %1").arg(i + 1);
                       v.pages.first().part = v.title;
                       rows << v;
                   }
                   co_return rows;
               })),
               "SongEditDemo.videoRows");
        sheet->toggle(1);
        detach(dropDemoResult(BiliVideoSheetView::show(view, star ? QStringLiteral("导入Bili收藏夹") : QStringLiteral("导入B站UP的视频"))),
               "SongEditDemo.videos");
    } else if (kind == QLatin1String("up")) {
        QList<BiliUpFolderEntity_c> folders;
        for (int i = 0; i < 8; ++i) {
            BiliUpFolderEntity_c f;
            f.id = 4000000 + i;
            f.mid = 12345;
            f.type = i % 2 ? BiliUpFolderType_e::Series : BiliUpFolderType_e::Season;
            f.name = QStringLiteral("演示合集 %1").arg(i + 1);
            f.total = 10 + i;
            folders << f;
        }
        auto *sheet = new BiliUpSheet(nullptr, this);
        sheet->setMode(int(BiliUpSheet::Mode_e::Folders));
        sheet->input()->setValue(QStringLiteral("12345"));
        sheet->setFolders(folders);
        showDemoSheet(QStringLiteral("导入B站UP的视频"), QStringLiteral("BiliUpSheetContent.qml"), sheet, false);
    } else if (kind == QLatin1String("batchParts")) {
        auto *parts = new BiliBatchParts(demoVideo(QStringLiteral("BV1xx411c7mD"), 12), {3, 1}, this);
        detach(BiliBatchParts::open(parts, QStringLiteral("演示视频 BV1xx411c7mD")), "SongEditDemo.batchParts");
    } else if (kind == QLatin1String("batch")) {
        QStringList ids;
        for (int i = 0; i < 30; ++i)
            ids << QStringLiteral("BV1xx411c%1").arg(100 + i);
        // the first rows load, the rest wait behind the pause
        auto lookup = [](QString bvid) -> QCoro::Task<std::optional<BiliVideoInfoEntity_c>> {
            co_await Clock::sleep(std::chrono::milliseconds(20));
            co_return demoVideo(bvid, bvid.endsWith(u'1') ? 1 : 4);
        };
        detach(dropDemoResult(BiliBatchSheet::showOver(nullptr, ids.join(u'\n'), lookup)), "SongEditDemo.batch");
    }
}
