/*
 * Puts a made-up queue of seven songs into an upload controller whose drive sends nothing, so the
 * task sheet can be looked at in mid-run. The constructor sets the queue and a fixed state once;
 * show() then opens the ordinary sheet over that controller.
 */
#include "app/drives/upload_demo.h"

#include "app/drives/upload_sheet.h"

namespace {

class NoDrive : public IUploadDrive {
public:
    QCoro::Task<std::optional<MySrcPlain_c>> uploadIconFile(QString, QByteArray, MyProgressFn) override
    {
        // Both uploads end at once with an empty result, without reading the file or reporting
        // progress.
        co_return std::nullopt;
    }
    QCoro::Task<Uploaded> uploadSongFile(SongFile, MyCancelToken, MyProgressFn) override { co_return Uploaded{}; }
};

} // namespace

WvnDriveUploadDemo::WvnDriveUploadDemo(QObject *parent)
    : QObject(parent)
    , m_controller(std::make_unique<OutDriveUploadController_c>(std::make_shared<NoDrive>(), nullptr, nullptr))
{
    using S = OutDriveUploadItemState_e;
    const QList<std::tuple<QString, QString, S>> songs = {
        {QStringLiteral("晴天"), QStringLiteral("周杰伦"), S::Success},
        {QStringLiteral("稻香"), QStringLiteral("周杰伦"), S::Success},
        {QStringLiteral("后来"), QStringLiteral("刘若英"), S::Faild},
        {QStringLiteral("小幸运"), QStringLiteral("田馥甄"), S::UPloadingFile},
        {QStringLiteral("平凡之路"), QStringLiteral("朴树"), S::Wait},
        {QStringLiteral("夜空中最亮的星"), QStringLiteral("逃跑计划"), S::Wait},
        {QStringLiteral("成都"), QStringLiteral("赵雷"), S::Wait},
    };
    QList<OutDriveUploadEntity_c> items;
    for (const auto &[name, artist, state] : songs) {
        // The list grows by one each round, so the ids run from 1000000 to 1000006 without a
        // repeat.
        SongEntity_c s(1000000 + items.size(), name, artist);
        s.audio = {SongAudioSrc_c(QStringLiteral("/music/") + name + QStringLiteral(".mp3"),
                                  SongAudioSrcInfo_c(MySrcType_e::Local))};
        items << OutDriveUploadEntity_c{s, state};
    }
    // Index 3 is the fourth song, the one listed as UPloadingFile, so the row and the current item
    // agree.
    m_controller->showForGallery(items, 3, OutDriveUploadState_e::Uploading, S::UPloadingFile, 0.625);
}

WvnDriveUploadDemo::~WvnDriveUploadDemo() = default;

void WvnDriveUploadDemo::show()
{
    detach(WvnDriveUploadSheet::showUploadList(m_controller.get()), "DriveUploadDemo.show");
}
