/*
 * Lets people pick song files across a drive's folders and hands the picks back to an awaiting
 * caller. Picks are kept by entry id, with a second list for the order they were made in; the two
 * must change together, and after a change both the folder list and the picker's own watchers are
 * told. The AliDrive way in checks the authorization, fetches the account and asks for a drive
 * before the picker opens; the Baidu one opens it directly.
 */
#include "app/drives/drive_song_picker.h"

#include "app/cloud/ask_confirm.h"
#include "app/shell/route_table.h"
#include "plugin/aliDrive/ali_drive_folder_list.h"
#include "plugin/aliDrive/ali_drive_plugin.h"
#include "plugin/baidupan/baidu_pan_folder_list.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "store/user/user_store.h"

#include <QPointer>
#include <QSet>

DriveSongPicker::DriveSongPicker(std::unique_ptr<PagedFolderList> list, QString title, QObject *parent)
    : QObject(parent)
    , m_list(std::move(list))
    , m_title(std::move(title))
{
    // The first callback tells the list whether an entry is picked, the second receives its taps.
    // Both capture this, which holds because the picker owns the list.
    m_list->setPickMode([this](const MyDirEntity_c &e) { return e.isFile() && m_picked.contains(e.entryId); },
                        [this](const MyDirEntity_c &e) { tapEntry(e); });
    m_list->list()->setAdapter(m_list.get());
}

DriveSongPicker::~DriveSongPicker() = default;

QStringList DriveSongPicker::pickedNames() const
{
    QStringList out;
    for (const QString &id : m_order)
        out << m_picked.value(id).name;
    return out;
}

// The entry id serves as the key, which keepChosen matches on later. An entry without song data
// yields an empty song named after the file.
QList<ChosenSong_c> DriveSongPicker::chosenSongs() const
{
    QList<ChosenSong_c> out;
    for (const QString &id : m_order) {
        const MyDirEntity_c e = m_picked.value(id);
        SongEntity_c song = e.song.value_or(SongEntity_c{});
        if (!e.song)
            song.name = e.name;
        out << ChosenSong_c{id, std::move(song)};
    }
    return out;
}

void DriveSongPicker::keepChosen(const QList<ChosenSong_c> &remaining)
{
    QSet<QString> keep;
    for (const ChosenSong_c &c : remaining)
        keep.insert(c.key);
    // Walks from the back so that takeAt does not shift positions still to be visited. With a, b,
    // c picked and b kept, c goes at 2, b stays at 1 and a goes at 0.
    for (qsizetype i = m_order.size() - 1; i >= 0; --i)
        if (!keep.contains(m_order[i]))
            m_picked.remove(m_order.takeAt(i));
    m_list->list()->selectedChanged();
    emit pickedChanged();
}

void DriveSongPicker::showChosen()
{
    // Both callbacks hold the picker weakly: once it is gone the sheet gets an empty list and its
    // changes are dropped.
    QPointer<DriveSongPicker> self(this);
    WvnChosenSongs::show([self] { return self ? self->chosenSongs() : QList<ChosenSong_c>(); },
                         [self](const QList<ChosenSong_c> &remaining) {
                             if (self)
                                 self->keepChosen(remaining);
                         });
}

QList<MyDirEntity_c> DriveSongPicker::picked() const
{
    QList<MyDirEntity_c> out;
    for (const QString &id : m_order)
        out << m_picked.value(id);
    return out;
}

void DriveSongPicker::tapEntry(const MyDirEntity_c &entry)
{
    if (!entry.isFile())
        return;
    if (!entry.song) {
        MyPopup::showSWinToast(QStringLiteral("请选择歌曲文件"));
        return;
    }
    // remove returns true when the entry was picked, which makes the tap a toggle. Picking again
    // appends at the end: a, b, then a off and on gives b, a.
    if (m_picked.remove(entry.entryId))
        m_order.removeOne(entry.entryId);
    else {
        m_picked.insert(entry.entryId, entry);
        m_order << entry.entryId;
    }
    m_list->list()->selectedChanged();
    emit pickedChanged();
}

// Replaces the picks, including those made in other folders. Folders, files without a song and
// repeated ids are skipped, so a raw folder listing can be passed in.
void DriveSongPicker::setPicks(const QList<MyDirEntity_c> &entries)
{
    m_picked.clear();
    m_order.clear();
    for (const MyDirEntity_c &e : entries)
        if (e.isFile() && e.song && !m_picked.contains(e.entryId)) {
            m_picked.insert(e.entryId, e);
            m_order << e.entryId;
        }
    m_list->list()->selectedChanged();
    emit pickedChanged();
}

void DriveSongPicker::selectAll()
{
    detach(selectAllDo(), "DriveSongPicker.selectAll");
}

QCoro::Task<> DriveSongPicker::selectAllDo()
{
    // every song file shown is picked: none then (counts would mix folders and other pages)
    bool anySong = false;
    // Starts true and falls at the first unpicked song, so anySong must be tested with it.
    // Otherwise a crude list showing just folders would count as fully picked and clear the picks
    // instead of loading the rest.
    bool allPicked = true;
    for (const MyDirEntity_c &e : m_list->store().list()) {
        if (!e.isFile() || !e.song)
            continue;
        anySong = true;
        allPicked = allPicked && m_picked.contains(e.entryId);
    }
    if (anySong && allPicked) {
        setPicks({});
        co_return;
    }
    if (!m_list->isCrudeList()) {
        setPicks(m_list->store().list());
        co_return;
    }
    const auto alive = m_alive.watch();
    // A local copy, so the entry being loaded stays valid across the await. A failed load leaves
    // the picks as they were.
    MyDirEntity_c folder = m_list->stack().current();
    auto loading = m_list->cLoadDirAll(folder);
    const bool ok = co_await loading;
    if (!alive || !ok)
        co_return;
    // the folder shown may have changed meanwhile: the picks are what the list shows
    setPicks(m_list->store().list());
}

void DriveSongPicker::search(const QString &text)
{
    m_list->searchDrive(text);
}

// Gives nothing when the sheet closes without a confirmation or the picker is gone. Confirming
// with no picks gives an empty list instead, so callers can tell the two apart.
QCoro::Task<std::optional<QList<MyDirEntity_c>>> showSelectSongs(DriveSongPicker *picker)
{
    QPointer<DriveSongPicker> p(picker);
    auto confirmed = std::make_shared<bool>(false);
    MyBottomSheetOptions options;
    options.textConfirm = QStringLiteral("确定");
    options.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    options.onConfirm = [confirmed] {
        *confirmed = true;
        if (MySheet *top = MySheets::get().top())
            MySheets::get().close(top);
    };
    options.contentProperties = {{QStringLiteral("picker"), QVariant::fromValue<QObject *>(picker)}};
    // Detached, so the sheet opens without waiting for the first listing.
    detach(picker->files()->init(), "DriveSongPicker.initDo");
    auto showing = MySheets::showBottomSheet(picker->title(), WvnRoute_c::shellPage(QStringLiteral("DriveSongPickerContent.qml")),
                                             std::move(options));
    co_await showing;
    if (!p || !*confirmed)
        co_return std::nullopt;
    co_return p->picked();
}

QCoro::Task<std::optional<QList<MyDirEntity_c>>> showSelectAliDriveSongs(UserStore *user, AliDrivePlugin_c *drive,
                                                                          MyRoute_c *navigator)
{
    const QPointer<MyRoute_c> nav(navigator);
    std::optional<QString> auth;
    if (user) {
        auto asking = user->getAliDriveAuthorization(false);
        auth = co_await asking;
    }
    if (!auth) {
        MyAlertOptions o;
        o.contentStr = QStringLiteral("是否前往绑定阿里云盘账号？");
        o.onConfirmAsync = [nav]() -> QCoro::Task<std::optional<QVariant>> {
            if (MySheet *top = MySheets::get().top())
                MySheets::get().close(top);
            if (nav)
                detach([](QPointer<MyRoute_c> to) -> QCoro::Task<> {
                    // The pointer is a parameter, not a capture: parameters are kept in the
                    // coroutine's frame, while this temporary lambda and its captures would be
                    // gone after a suspension.
                    if (!to)
                        co_return;
                    auto opening = to->toNamed(QStringLiteral("/plugins/aliDrive/setting"));
                    co_await opening;
                }(nav), "showSelectAliDriveSongs.bind");
            co_return QVariant(true);
        };
        auto asking = MySheets::showAlert(QStringLiteral("未绑定阿里云盘账号"), std::move(o));
        co_await asking;
        co_return std::nullopt;
    }
    if (!drive)
        co_return std::nullopt;
    AliDrivePlugin_c::InfoArgs args;
    auto infoAsking = drive->getUserDriveInfo(args);
    const std::optional<AliDriveUserInfo_c> account = co_await infoAsking;
    if (!account)
        co_return std::nullopt;
    QVariantList drives;
    QHash<QString, QString> names;
    // Leaves out a drive the account has no id for and marks the default one: a backup drive that
    // is the default reads "备份盘（默认）".
    const auto add = [&](const std::optional<QString> &id, const QString &name) {
        if (!id || id->isEmpty())
            return;
        drives << *id;
        names.insert(*id, name + (*id == account->defaultDriveId ? QStringLiteral("（默认）") : QString()));
    };
    add(account->backupDriveId, QStringLiteral("备份盘"));
    add(account->resourceDriveId, QStringLiteral("资源库"));
    auto choosing = MySheets::showSelectSimple(drives, QStringLiteral("选择阿里云盘"),
                                               [names](const QVariant &v) { return names.value(v.toString()); });
    const std::optional<QVariant> chosen = co_await choosing;
    if (!chosen)
        co_return std::nullopt;
    const QString driveId = chosen->toString();
    const QString title = driveId == account->backupDriveId ? QStringLiteral("『备份盘』") : QStringLiteral("『资源库』");
    // Lives in this coroutine's frame, so the sheet's raw pointer to it holds until
    // showSelectSongs has finished.
    DriveSongPicker picker(std::make_unique<AliDriveFolderList>(driveId), title);
    auto showing = showSelectSongs(&picker);
    co_return co_await showing;
}

QCoro::Task<std::optional<QList<MyDirEntity_c>>> showSelectBaiduPanSongs()
{
    DriveSongPicker picker(std::make_unique<BaiduPanFolderList>(), QStringLiteral("选择歌曲"));
    auto showing = showSelectSongs(&picker);
    co_return co_await showing;
}
