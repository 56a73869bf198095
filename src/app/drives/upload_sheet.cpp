/*
 * Turns an upload controller's queue and state into what the task sheet shows, and button presses
 * into calls on that controller. Its signals and callbacks end here either in changed(), which
 * makes the bound properties be read again, or in a rewrite of rows in the list model. The
 * controller is held weakly, so the getters fall back to an ended, empty queue once it is gone.
 * showUploadList() makes the sheet object, waits for the sheet to close and then clears up.
 */
#include "app/drives/upload_sheet.h"

#include "app/shell/route_table.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/clock.h"

#include <QColor>

namespace {
QList<MyListRole_c<QVariantMap>> uploadSheetRoles()
{
    QList<MyListRole_c<QVariantMap>> roles;
    for (const char *key : {"rowIndex", "name", "artist", "stateText", "stateColor"}) {
        // Each getter keeps its own copy of the key, because it outlives this loop. The names must
        // match the keys rowAt() fills in, or a role would read an invalid value.
        const QString k = QString::fromLatin1(key);
        roles << MyListRole_c<QVariantMap>{QByteArray(key), [k](const QVariantMap &m) { return m.value(k); }};
    }
    return roles;
}
} // namespace

WvnDriveUploadSheet::WvnDriveUploadSheet(OutDriveUploadController_c *controller, QObject *parent)
    : QObject(parent)
    , m_c(controller)
    , m_rows(new MyRecordListModel<QVariantMap>(uploadSheetRoles(), this))
{
    refreshRows();
    if (!controller)
        return;
    using C = OutDriveUploadController_c;
    // Qt clears QPointers before it emits destroyed(), so the getters read again here already find
    // m_c null and report the ended state.
    connect(controller, &QObject::destroyed, this, &WvnDriveUploadSheet::changed);
    for (auto sig : {&C::stateChanged, &C::progressChanged})
        connect(controller, sig, this, &WvnDriveUploadSheet::changed);
    connect(controller, &C::itemStateChanged, this, [this] {
        emit changed();
        refreshRow(nowIndex());
    });
    // m_shownIndex still holds the previous row at this point. On a step from 2 to 3, row 2 is
    // rebuilt first and goes back to its stored state, then row 3 takes the live one and is
    // scrolled to.
    connect(controller, &C::nowIndexChanged, this, [this] {
        emit changed();
        // the label of the row left and of the row now worked on
        refreshRow(m_shownIndex);
        m_shownIndex = nowIndex();
        refreshRow(m_shownIndex);
        emit scrollTo(m_shownIndex);
    });
    connect(controller, &C::itemChanged, this, &WvnDriveUploadSheet::refreshRow);
    connect(controller, &C::queueChanged, this, &WvnDriveUploadSheet::refreshRows);
    // These are plain callbacks that capture this, not connections Qt would cut by itself, so the
    // destructor has to empty them while the controller lives on.
    controller->onItemStart = [this](int index) { emit scrollTo(index); };
    controller->onItemState = [this](OutDriveUploadItemState_e) {
        emit changed();
        refreshRow(nowIndex());
    };
}

WvnDriveUploadSheet::~WvnDriveUploadSheet()
{
    if (m_c) {
        m_c->onItemStart = {};
        m_c->onItemState = {};
    }
}

QString WvnDriveUploadSheet::stateText(OutDriveUploadItemState_e s)
{
    using S = OutDriveUploadItemState_e;
    switch (s) {
    case S::Wait: return QStringLiteral("等待中");
    case S::SumHash: return QStringLiteral("预处理");
    case S::UploadingLyric: return QStringLiteral("上传歌词");
    case S::UploadingIcon: return QStringLiteral("上传封面");
    case S::UPloadingFile: return QStringLiteral("上传歌曲");
    case S::Success: return QStringLiteral("成功");
    case S::Faild: return QStringLiteral("失败");
    // A skipped song counts as a success in its row; statusText() is where the user reads that it
    // already existed.
    case S::Ignore: return QStringLiteral("成功");
    }
    return {};
}

QString WvnDriveUploadSheet::statusText(OutDriveUploadState_e state, int nowIndex, int count,
                                        OutDriveUploadItemState_e item, const QString &songName)
{
    using S = OutDriveUploadItemState_e;
    // Pause and Stop settle the line by themselves; while Uploading, the text depends on the
    // current item.
    switch (state) {
    case OutDriveUploadState_e::Pause: return QStringLiteral("已暂停");
    case OutDriveUploadState_e::Stop: return QStringLiteral("已全部完成上传");
    case OutDriveUploadState_e::Uploading: break;
    }
    // No current item, such as index -1 or an empty queue, gives an empty line.
    if (nowIndex < 0 || nowIndex >= count)
        return {};
    switch (item) {
    case S::Wait: return QStringLiteral("正在等待上传");
    case S::SumHash: return QStringLiteral("正在分析文件数据");
    case S::UploadingLyric: return QStringLiteral("正在上传歌词...");
    case S::UploadingIcon: return QStringLiteral("正在上传封面...");
    case S::UPloadingFile: return QStringLiteral("正在上传歌曲...");
    case S::Success: return QStringLiteral("上传成功: ") + songName;
    case S::Faild: return QStringLiteral("上传失败: ") + songName;
    case S::Ignore: return QStringLiteral("已存在，忽略上传: ") + songName;
    }
    return {};
}

QVariantList WvnDriveUploadSheet::buttonsFor(OutDriveUploadState_e state)
{
    const auto b = [](const char *key, const QString &text) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)}, {QStringLiteral("text"), text}};
    };
    // The keys are those press() compares with, so a key changed here must change there too.
    switch (state) {
    case OutDriveUploadState_e::Pause: return {b("start", QStringLiteral(" 开始 "))};
    case OutDriveUploadState_e::Uploading: return {b("stop", QStringLiteral("全部取消")), b("pause", QStringLiteral(" 暂停 "))};
    case OutDriveUploadState_e::Stop: return {b("done", QStringLiteral(" 已完成 "))};
    }
    return {};
}

QString WvnDriveUploadSheet::tipText() const
{
    // a queue goes once it ended (finished or cancelled): its sheet shows it ended
    const OutDriveUploadState_e state = m_c ? m_c->uploadState() : OutDriveUploadState_e::Stop;
    const int i = nowIndex();
    const int count = m_c ? m_c->count() : 0;
    // With no controller i is -1 and count is 0, so the range test also keeps the null pointer
    // from being used.
    const QString name = i >= 0 && i < count ? m_c->uploadList()[i].song.name : QString();
    const OutDriveUploadItemState_e item = m_c ? m_c->currentItemState() : OutDriveUploadItemState_e::Wait;
    return QStringLiteral("请保持应用前台运行上传，等待上传完成\n") + statusText(state, i, count, item, name) + u'\n';
}

QVariantList WvnDriveUploadSheet::buttons() const
{
    return buttonsFor(m_c ? m_c->uploadState() : OutDriveUploadState_e::Stop);
}

QVariantMap WvnDriveUploadSheet::rowAt(int i) const
{
    // The caller must have checked that m_c is set and i is in range; refreshRow() and
    // refreshRows() both do.
    const OutDriveUploadEntity_c &item = m_c->uploadList()[i];
    // The test below relies on the enum's order: a state that sorts before Success gives way to
    // the live one, while Success and those after it stay as stored.
    OutDriveUploadItemState_e s = item.state;
    // the current item's label follows its state as it changes
    if (i == m_c->nowIndex() && s < OutDriveUploadItemState_e::Success)
        s = m_c->currentItemState();
    // A song without a name shows the file name of its first source: "/music/a.mp3" becomes
    // "a.mp3".
    const QString name = item.song.name.isEmpty() && !item.song.audio.isEmpty()
                             ? item.song.audio.first().src.section(u'/', -1)
                             : item.song.name;
    return QVariantMap{{QStringLiteral("rowIndex"), i},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("artist"), item.song.artist},
                       {QStringLiteral("stateText"), stateText(s)},
                       {QStringLiteral("stateColor"),
                        QColor::fromRgba(s == OutDriveUploadItemState_e::Faild ? 0xFFEBC2CE : 0xFF66CCFF)}};
}

QVariantList WvnDriveUploadSheet::rows() const
{
    QVariantList out;
    for (const QVariantMap &m : m_rows->items())
        out << m;
    return out;
}

void WvnDriveUploadSheet::refreshRow(int i)
{
    // The index must fit both the queue and the model, as the two can differ in length until
    // refreshRows() has run. This also drops the -1 that means no current item.
    if (!m_c || i < 0 || i >= m_c->count() || i >= m_rows->items().size())
        return;
    m_rows->setItem(i, rowAt(i));
}

void WvnDriveUploadSheet::refreshRows()
{
    QList<QVariantMap> all;
    if (m_c)
        for (int i = 0; i < m_c->count(); ++i)
            all << rowAt(i);
    // Kept in step with the rebuilt rows, so that the next index change refreshes the row that was
    // really left.
    m_shownIndex = m_c ? m_c->nowIndex() : -1;
    m_rows->setItems(all);
}

int WvnDriveUploadSheet::nowIndex() const
{
    return m_c ? m_c->nowIndex() : -1;
}

double WvnDriveUploadSheet::progress() const
{
    return m_c ? m_c->progress() : 0;
}

QString WvnDriveUploadSheet::progressText() const
{
    // One decimal is kept: 0.625 gives "62.5 %".
    return QString::number(progress() * 100, 'f', 1) + QStringLiteral(" %");
}

bool WvnDriveUploadSheet::uploading() const
{
    return m_c && m_c->uploadState() == OutDriveUploadState_e::Uploading;
}

void WvnDriveUploadSheet::press(const QString &key)
{
    // a finished queue is gone by the time its sheet is closed
    if (key == QLatin1String("done")) {
        // Handled before the null check so that the button still closes the sheet when the
        // controller is gone.
        MySheets::get().back();
        return;
    }
    if (!m_c)
        return;
    if (key == QLatin1String("start"))
        m_c->start();
    else if (key == QLatin1String("pause"))
        m_c->pause();
    else if (key == QLatin1String("stop"))
        m_c->stop();
    else if (key == QLatin1String("done"))
        MySheets::get().back();
}

QCoro::Task<> WvnDriveUploadSheet::showUploadList(QPointer<OutDriveUploadController_c> controller)
{
    // The flag allows one sheet per controller; a second call returns at once instead of waiting
    // for the open one.
    if (!controller || controller->isShowSheet)
        co_return;
    controller->isShowSheet = true;
    auto *sheet = new WvnDriveUploadSheet(controller.data(), &MySheets::get());
    // The sheet object belongs to MySheets and could be deleted while the coroutine waits, so it
    // is reached through this guard afterwards.
    QPointer<WvnDriveUploadSheet> guard(sheet);
    MyBottomSheetOptions options;
    options.enableDismissible = false;
    options.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    options.contentProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet)}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("歌曲上传任务"),
        WvnRoute_c::shellPage(QStringLiteral("DriveUploadSheetContent.qml")),
        std::move(options));
    co_await showing;
    if (guard)
        guard->deleteLater();
    // The controller may also have gone during the wait. If it is still there, clearing the flag
    // lets the sheet be opened again.
    if (controller) {
        controller->onProgress = {};
        controller->isShowSheet = false;
    }
}
