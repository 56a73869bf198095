/*
 * Shows the app's error and info logs as a list, and builds the settings list that leads to them.
 * WvnLogFile_c reads the end of a file on a worker thread, splits it into records and puts the
 * newest first. WvnLogPage keeps the result separately for both views and hands the chosen one to
 * its list store, so a slow read of one view cannot replace the other. A token taken before a wait
 * tells whether the page still exists after it. WvnHideSettingPage stands apart: it fills a list
 * controller with rows that open a route or a bottom sheet.
 */
#include "app/settings/log_page.h"
#include "app/settings/log_upload.h"

#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/json.h"
#include "store/playback/audio_store.h"
#include "store/playlists/playlist_store.h"
#include "store/user/user_store.h"
#include "quillon/util/logger.h"
#include "quillon/util/log_record.h"
#include "quillon/util/log_redact.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <functional>

// ---------------------------------------------------------------- reading a log file

WvnLogFile_c::Result WvnLogFile_c::read(const QString &path, qint64 limit)
{
    Result out;
    QFile f(path);
    if (!f.exists())
        return out; // nothing written yet: an empty list
    if (!f.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("无法读取日志文件：%1").arg(f.errorString());
        return out;
    }
    const qint64 size = f.size();
    // A 10 MiB file with the default 8 MiB limit is read from byte 10485760 - 8388608 = 2097152. A
    // limit of 0 or less switches the cut off.
    if (limit > 0 && size > limit) {
        out.cut = true;
        f.seek(size - limit);
    }
    QByteArray bytes = f.read(limit > 0 ? limit : size);
    // read() hands back an empty array both for an empty file and for a failure; the error state
    // tells them apart.
    if (f.error() != QFileDevice::NoError) {
        out.error = QStringLiteral("无法读取日志文件：%1").arg(f.errorString());
        return out;
    }
    const QByteArray sep(MyLogger::separator);
    if (out.cut) {
        // the first piece began before the part read: it is not whole
        const qsizetype at = bytes.indexOf(sep);
        // With no separator in the part read, it lies inside one long piece and no record is left,
        // while cut stays true so the page still says the log is large. Dropping the front also
        // removes a UTF-8 character split by the seek.
        bytes = at < 0 ? QByteArray() : bytes.mid(at + sep.size());
    }
    out.records = MyLogRecord::readText(QString::fromUtf8(bytes));
    std::reverse(out.records.begin(), out.records.end());
    return out;
}

QCoro::Task<WvnLogFile_c::Result> WvnLogFile_c::readAsync(QString path, qint64 limit)
{
    auto reading = QtConcurrent::run([path, limit] { return read(path, limit); });
    co_return co_await reading;
}

QString WvnLogFile_c::dateText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd"));
}

QString WvnLogFile_c::timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// 900 itself belongs to the second colour: 899 gives #66CCFF, 900 gives #EBC2CE. dateColor() calls
// this with 0, so a new first colour also changes the dates.
QString WvnLogFile_c::levelColor(int value)
{
    return value < 900 ? QStringLiteral("#66CCFF") : QStringLiteral("#EBC2CE");
}

// A parsed message list wins, even an empty one. Raw text is used when there is neither list nor
// prefix, the level value is -777 and the text is not blank. Otherwise the list is empty, which
// msgsText() shows as "[]".
QStringList WvnLogFile_c::msgs(const MyLogRecord &r)
{
    if (r.content.msg)
        return *r.content.msg;
    // a piece that is no record shows as it stands
    if (!r.content.prefix && r.level.value == -777 && !r.message.trimmed().isEmpty())
        return {r.message.trimmed()};
    return {};
}

QString WvnLogFile_c::msgsText(const MyLogRecord &r)
{
    return u'[' + msgs(r).join(QStringLiteral(", ")) + u']';
}

// ---------------------------------------------------------------- the log page

WvnLogPage::WvnLogPage(QObject *parent)
    : QObject(parent)
    , m_list(std::make_unique<MyListStore<MyLogRecord>>(roles(), QList<MyLogRecord>()))
{
    m_list->setAdapter(this);
}

// Members go in reverse order of declaration, so m_list, declared first, would otherwise be the
// last of them to go, after the records, notes and token that the hooks use.
WvnLogPage::~WvnLogPage()
{
    m_list.reset(); // the list goes before its hooks
}

QList<MyListRole_c<MyLogRecord>> WvnLogPage::roles()
{
    using R = MyLogRecord;
    return {{"date", [](const R &r) { return QVariant(WvnLogFile_c::dateText(r.time)); }},
        {"time", [](const R &r) { return QVariant(WvnLogFile_c::timeText(r.time)); }},
        {"prefix", [](const R &r) { return QVariant(r.content.prefix.value_or(QString())); }},
        {"msgs", [](const R &r) { return QVariant(WvnLogFile_c::msgsText(r)); }},
        {"level", [](const R &r) { return QVariant(r.level.name); }},
        {"levelColor", [](const R &r) { return QVariant(WvnLogFile_c::levelColor(r.level.value)); }}};
}

// Stores the paths without reading. A view that was already read keeps its records until a pull,
// so call this before start(). An empty path means the logger's own file.
void WvnLogPage::setPaths(QString errPath, QString infoPath)
{
    m_errPath = std::move(errPath);
    m_infoPath = std::move(infoPath);
}

QString WvnLogPage::errPath() const
{
    return m_errPath.isEmpty() ? MyLogger::errLogFile() : m_errPath;
}

QString WvnLogPage::infoPath() const
{
    return m_infoPath.isEmpty() ? MyLogger::infoLogFile() : m_infoPath;
}

MyListHooks_c WvnLogPage::hooks() const
{
    MyListHooks_c h;
    h.onItemCheck = false;
    h.onItemTap = true;
    h.onLongPress = false;
    h.onReflush = MyListEventState_e::Enable;
    h.onEditOpen = MyListCtrlBtnState_e::Hide;
    h.onEditSave = MyListCtrlBtnState_e::Hide;
    h.enableCheck = false;
    h.enableDrop = false;
    h.isFixedSize = true;
    return h;
}

void WvnLogPage::start()
{
    detach(setViewTypeDo(m_viewType), "WvnLogPage.start");
}

void WvnLogPage::setViewType(bool isError)
{
    detach(setViewTypeDo(isError), "WvnLogPage.setViewType");
}

// Switches the view at once and reads its file if no records are stored for it yet. The signal
// goes out before the read, so the page's switch can move while the rows still shimmer.
QCoro::Task<> WvnLogPage::setViewTypeDo(bool isError)
{
    if (m_viewType != isError) {
        m_viewType = isError;
        emit viewTypeChanged();
    }
    if (!(isError ? m_err : m_info)) {
        m_list->setIsAllShimmer(true);
        // Taken before the wait: afterwards the page may be gone, and show() would run on a
        // deleted object.
        const auto alive = m_alive.watch();
        auto loading = reload(isError);
        co_await loading;
        if (!alive)
            co_return;
    }
    // a slower read of the other view may finish later: show what is chosen now
    show();
}

// Shows the view chosen at this moment, whichever read has just ended. If the user goes from
// errors to info during the error read, that read's show() finds m_viewType false and leaves the
// error records stored but unseen.
void WvnLogPage::show()
{
    const auto &records = m_viewType ? m_err : m_info;
    if (!records)
        return; // its read is still running; it shows when done
    m_list->update_list(*records);
    m_list->setIsAllShimmer(false);
    const QString note = m_viewType ? m_errNote : m_infoNote;
    if (note != m_note) {
        m_note = note;
        emit noteChanged();
    }
}

// Reads one file and stores records and note for that view; showing them is left to the callers. A
// failed read stores an empty list too, so the view counts as read and a pull is what tries again.
QCoro::Task<QList<MyLogRecord>> WvnLogPage::reload(bool isError)
{
    const auto alive = m_alive.watch();
    auto reading = WvnLogFile_c::readAsync(isError ? errPath() : infoPath());
    WvnLogFile_c::Result result = co_await reading;
    if (!alive)
        co_return result.records;
    // A read error comes before the size note; a whole read leaves the note empty and so clears an
    // earlier one. The size is maxBytes in MiB: 8388608 / 1048576 = 8.
    QString note = result.error;
    if (note.isEmpty() && result.cut)
        note = QStringLiteral("日志较大，只显示最近的 %1 MiB").arg(WvnLogFile_c::maxBytes / (1024 * 1024));
    (isError ? m_errNote : m_infoNote) = note;
    (isError ? m_err : m_info) = result.records;
    co_return result.records;
}

QCoro::Task<bool> WvnLogPage::onReflush()
{
    // Fixed before the wait: if the user switches during the read, the records still go to the
    // view that was pulled, and the list stays on the other one.
    const bool isError = m_viewType;
    const auto alive = m_alive.watch();
    auto loading = reload(isError);
    co_await loading;
    if (!alive)
        co_return false;
    if (m_viewType == isError)
        show();
    co_return true;
}

QCoro::Task<std::optional<QList<MyListMenuItem_c>>> WvnLogPage::onMenuTap(QList<MyListMenuItem_c> entries, bool)
{
    MyListMenuItem_c err;
    err.title = QStringLiteral("错误日志路径");
    err.depict = errPath();
    MyListMenuItem_c info;
    info.title = QStringLiteral("信息日志路径");
    info.depict = infoPath();
    entries << err << info;
    co_return entries;
}

QVariantMap WvnLogPage::detailOf(const MyLogRecord &r)
{
    return {{QStringLiteral("when"), WvnLogFile_c::dateText(r.time) + u' ' + WvnLogFile_c::timeText(r.time)},
        {QStringLiteral("whenColor"), dateColor()},
        {QStringLiteral("level"), r.level.name},
        {QStringLiteral("levelColor"), WvnLogFile_c::levelColor(r.level.value)},
        {QStringLiteral("msgs"), WvnLogFile_c::msgs(r)}};
}

void WvnLogPage::onItemTap(int index)
{
    if (index < 0 || index >= rows().size())
        return;
    const MyLogRecord &r = rows().at(index);
    MyBottomSheetOptions o;
    o.contentProperties = detailOf(r);
    detach(MySheets::showBottomSheet(r.content.prefix.value_or(QString()),
               QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/LogRecordSheet.qml")), std::move(o)),
        "WvnLogPage.detail");
}

// ---------------------------------------------------------------- the hidden settings page

WvnHideSettingPage::WvnHideSettingPage(
    UserStore *user, PlaylistStore *playlist, AudioStore *audio, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_controller(new MySimpleListController(this))
    , m_playlist(playlist)
    , m_audio(audio)
    , m_navigator(navigator)
{
    build(user ? user->uid() : 0);
}

void WvnHideSettingPage::open(const QString &route)
{
    if (m_navigator)
        m_navigator->open(route);
}

// A table entry with a sheet function gets a row in any case; one with a route needs a navigator
// that knows it. Without a navigator just the two sheet rows are left, for the log upload and the
// playback information.
void WvnHideSettingPage::build(qint64 uid)
{
    struct Row {
        const char *title;
        const char *icon;
        const char *route;
        std::function<void()> sheet; // opened in place of a route
    };
    const auto playInfo = [this] {
        MyBottomSheetOptions o;
        o.contentProperties = {{QStringLiteral("lines"), playInfoLines()}};
        detach(MySheets::showBottomSheet(QStringLiteral("当前音乐播放信息"),
                   QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/PlayInfoSheet.qml")), std::move(o)),
            "WvnHideSettingPage.playInfo");
    };
    const auto logUpload = [] { detach(WvnLogUpload::open(), "WvnHideSettingPage.logUpload"); };
    QList<Row> table{
        // the picture set has no "info_d"; "info" is its nearest
        {"日志", "info", "/setting/hideSetting/log"},
        {"上传日志", "upload", nullptr, logUpload},
        {"自定义服务器", "", "/setting/hideSetting/serverNetworkSetting"},
        {"当前音乐播放信息", "", nullptr, playInfo},
        {"Libmpv 控制台", "", "/setting/hideSetting/libmpvConsole"},
    };
    if (uid == adminUid)
        table.append({"后台管理", "", "/serverManage"});
    QList<MySettingListItemData_c> rows;
    for (const Row &e : table) {
        if (e.sheet) {
            MySettingListItemData_c r = MySettingListItemData_c::buildPageRoute(QString::fromUtf8(e.title), {});
            // the picture set has no "upload"; the icon set has
            r.leaderSvgName = QString::fromLatin1(e.icon);
            // The row keeps its own copy of the function, since the table ends with this method.
            r.onTap = [open = e.sheet](MySimpleListController *, const MySettingListItemData_c &, int) { open(); };
            rows << r;
            continue;
        }
        const QString route = QString::fromLatin1(e.route);
        // an entry whose page is not built yet is left out
        if (!m_navigator || !m_navigator->has(route))
            continue;
        MySettingListItemData_c r = MySettingListItemData_c::buildPageRoute(QString::fromUtf8(e.title), route, {},
                                                                          QString::fromLatin1(e.icon));
        r.onTap = [this, route](MySimpleListController *, const MySettingListItemData_c &, int) { open(route); };
        rows << r;
    }
    m_controller->update_list(std::move(rows));
    m_controller->setIsAllShimmer();
}

QVariantList WvnHideSettingPage::playInfoLines() const
{
    const auto song = m_playlist ? m_playlist->currentSong() : nullptr;
    return playInfoLines(song.get(), m_audio);
}

// Builds seven lines: a title and a value for song, source and icon, but a single title line for
// the state with its value in it. A missing song, store or player gives "null".
QVariantList WvnHideSettingPage::playInfoLines(const SongEntity_c *song, const AudioStore *audio)
{
    // Text enters the list through this function, so LogRedact::apply sees each line; a line built
    // around it would show its text unfiltered.
    const auto line = [](const QString &text, bool title) {
        return QVariantMap{{QStringLiteral("text"), LogRedact::apply(text)}, {QStringLiteral("title"), title}};
    };
    const QString none = QStringLiteral("null");
    std::optional<SongAudioSrc_c> used;
    QString state = none;
    if (audio && audio->player) {
        used = audio->player->audioSrc();
        state = QStringLiteral("WvnAudioState_e.") + QString::fromLatin1(
            QMetaEnum::fromType<WvnAudioState_e>().valueToKey(int(audio->state())));
    }
    const std::optional<MySrcImage_c> icon = audio ? audio->iconSrc : std::nullopt;
    return {line(QStringLiteral("Song"), true), line(song ? JsonHelper::dump(song->toJson()) : none, false),
        line(QStringLiteral("UseAudioSrc"), true), line(used ? used->toString() : none, false),
        line(QStringLiteral("State - ") + state, true),
        line(QStringLiteral("IconSrc"), true), line(icon ? icon->toString() : none, false)};
}
