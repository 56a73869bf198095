/*
 * Runs the cache and storage settings page: it builds the rows, measures cache and database sizes,
 * and carries out the cleaning, moving and resetting steps. Many taps go through a confirmation
 * alert whose button runs a coroutine step. Such a step claims the page with begin, does its work,
 * rebuilds rows or measures again as needed, and releases the page with end. The page and the
 * source store can both vanish during a wait, so the coroutines hold a watch or guarded pointer
 * and check it before touching either again.
 */
#include "app/settings/cache_manager_page.h"

#include "database/manager/database.h"
#include "manager/view_str.h"
#include "platform/file_shell.h"
#include "platform/permissions.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/clock.h"
#include "quillon/util/parse.h"
#include "store/playback/audio_store.h"
#include "store/sources/src_store.h"
#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <chrono>

namespace {

using CacheRow = MySettingListItemData_c;

const QString cleanFailedText = QStringLiteral("部分缓存未能清理，其余已清理");

// The trailing-in-title choice is computed from the row's own text, so infoCross must be moved
// into the row first; the parameter is moved-from by then.
CacheRow arrowRow(QString title, QString infoCross, CacheRow::TapFn tap)
{
    CacheRow r;
    r.title = std::move(title);
    r.infoCross = std::move(infoCross);
    r.trailing = MySettingTrailing_e::Arrow;
    r.isTrailingInTitle = CacheRow::trailingInTitleFor(r.infoCross);
    r.onTap = std::move(tap);
    return r;
}

} // namespace

// Shows the rows at once and leaves the folder walks to a delayed timer, so opening the page does
// not wait for them. With no source store both lists come out empty.
WvnCacheManagerPage::WvnCacheManagerPage(SrcStore *src, AudioStore *audio, ISystemPermissions *permissions, QObject *parent)
    : QObject(parent)
    , m_src(src)
    , m_audio(audio)
    , m_permissions(permissions)
    , m_cacheController(new MySimpleListController(this))
    , m_downloadController(new MySimpleListController(this))
{
    m_cacheController->update_list(buildCacheRows());
    m_cacheController->notify();
    m_downloadController->update_list(buildDownloadRows());
    m_downloadController->notify();
    QPointer<WvnCacheManagerPage> self(this);
    m_measureTimer = Clock::get().startTimer(measureDelayMs, [self] {
        if (!self)
            return;
        // The timer has fired, so its id is dropped; otherwise the destructor would cancel an id
        // that is no longer pending.
        self->m_measureTimer.reset();
        self->loadSize();
    });
}

WvnCacheManagerPage::~WvnCacheManagerPage()
{
    if (m_measureTimer)
        Clock::get().cancelTimer(*m_measureTimer);
}

QString WvnCacheManagerPage::cacheSizeText() const
{
    return MyParse_c::formatFileSizeToStr(m_cacheSize);
}

QString WvnCacheManagerPage::dbSizeText() const
{
    return MyParse_c::formatFileSizeToStr(m_dbSize);
}

// ---------------------------------------------------------------- measuring

void WvnCacheManagerPage::loadSize()
{
    detach(measure(), "WvnCacheManagerPage.measure");
}

// Measures the database first, then both caches, and publishes the results together with one
// signal. Without a store the cache counts as zero and the database size is still reported.
QCoro::Task<> WvnCacheManagerPage::measure()
{
    // The ticket marks this run as the newest. If a clean starts another measurement meanwhile,
    // this run finds its ticket outdated and drops its older numbers instead of overwriting fresh
    // ones.
    const Generation::Ticket ticket = m_measures.next();
    const AliveToken::Watch alive = m_alive.watch();
    QPointer<SrcStore> src = m_src;
    auto dbSize = WvnDataBase::sizeInBytes();
    const std::optional<qint64> db = co_await dbSize;
    qint64 cache = 0;
    // The store may have gone while the database was being measured. Both walks are started before
    // either is awaited, so they can overlap; past that point the store is not used.
    if (src) {
        // both folder walks run on the pool
        auto audio = src->audioCache().getSize();
        auto image = src->imageCache().getSize();
        cache = co_await audio;
        cache += co_await image;
    }
    if (!alive || !m_measures.isCurrent(ticket))
        co_return;
    m_dbSize = db.value_or(0);
    m_cacheSize = cache;
    emit sizesChanged();
}

// ---------------------------------------------------------------- steps

bool WvnCacheManagerPage::begin()
{
    // A second step started while the first waits gets false and must leave without calling end. A
    // caller that gets true owes one end on its way out, unless the page has been destroyed.
    if (m_busy || !m_src)
        return false;
    m_busy = true;
    emit busyChanged();
    return true;
}

void WvnCacheManagerPage::end()
{
    m_busy = false;
    emit busyChanged();
}

// Shared tail of the cache steps, entered with the busy flag held. It keeps the flag until the
// measurement has ended, and hands back the result of the clean unchanged, so a partial failure
// still reaches the caller after the toast.
QCoro::Task<bool> WvnCacheManagerPage::afterClean(bool ok)
{
    if (!ok)
        MyPopup::showSWinToast(cleanFailedText);
    const AliveToken::Watch alive = m_alive.watch();
    auto measuring = measure();
    co_await measuring;
    if (alive)
        end();
    co_return ok;
}

// Returns the message to show, or an empty string when the folder can be used. Relative paths are
// refused because they would depend on the working directory.
QString WvnCacheManagerPage::folderProblem(const QString &folder)
{
    const QFileInfo fi(folder);
    if (folder.isEmpty() || !fi.isAbsolute() || !fi.isDir())
        return QStringLiteral("所选位置不是文件夹");
    if (!fi.isWritable())
        return QStringLiteral("所选文件夹不可写入");
    return {};
}

// The order matters: the old cache is cleared while the configuration still points at it, and the
// new base path is set and saved afterwards. A failed clean does not stop the move; it comes back
// as false. Choosing the current folder returns true and clears nothing.
QCoro::Task<bool> WvnCacheManagerPage::moveCacheFolder(QString folder)
{
    const QString problem = folderProblem(folder);
    if (!problem.isEmpty()) {
        MyPopup::showSWinToast(problem);
        co_return false;
    }
    if (!begin())
        co_return false;
    // Canonical paths resolve links and dot segments, so the comparisons below see one spelling
    // per folder: /a/link, pointing at /b, compares as /b. The folder must exist, which
    // folderProblem has checked, or the result would be empty.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // the clean before the move would delete the chosen folder itself
    if (m_src->audioCache().isDeletable(canonical) || m_src->imageCache().isDeletable(canonical)) {
        MyPopup::showSWinToast(QStringLiteral("所选文件夹位于缓存之中"));
        end();
        co_return false;
    }
    const QString current = QFileInfo(m_src->cacheConfig->getCacheBasePath()).canonicalFilePath();
    if (canonical == current) {
        end();
        co_return true;
    }
    QPointer<SrcStore> src = m_src;
    const AliveToken::Watch alive = m_alive.watch();
    // every kind, ticked or not: the old folder is left behind
    auto clearing = src->clearCache(true);
    const bool ok = co_await clearing;
    // The store is updated even if the page has closed, as the clean of the old folder has already
    // run and the chosen location should still take effect.
    if (src) {
        src->cacheConfig.edit().basePath = canonical;
        auto saving = src->saveCacheConfig();
        co_await saving;
    }
    if (!alive)
        co_return ok;
    refreshDownloadRow();
    m_cacheController->update_list(buildCacheRows());
    m_cacheController->notify();
    auto after = afterClean(ok);
    co_return co_await after;
}

QCoro::Task<bool> WvnCacheManagerPage::clearAll()
{
    if (!begin())
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    // False limits the clean to the ticked kinds, unlike the move and the reset, which pass true.
    auto clearing = m_src->clearCache(false);
    const bool ok = co_await clearing;
    if (!alive)
        co_return ok;
    auto after = afterClean(ok);
    co_return co_await after;
}

QCoro::Task<bool> WvnCacheManagerPage::clearPartial()
{
    if (!begin())
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    auto clearing = m_src->autoClearCache();
    const bool ok = co_await clearing;
    if (!alive)
        co_return ok;
    auto after = afterClean(ok);
    co_return co_await after;
}

// Replaces the whole cache configuration, so the ticks, the duration limit and the network switch
// go back to their defaults along with the location.
QCoro::Task<bool> WvnCacheManagerPage::restoreCacheDefaults()
{
    if (!begin())
        co_return false;
    QPointer<SrcStore> src = m_src;
    const AliveToken::Watch alive = m_alive.watch();
    bool ok = true;
    // The full clean is needed just when a custom folder is about to be left behind; in the
    // default location the files stay and ok remains true.
    if (src->cacheConfig->basePath) {
        auto clearing = src->clearCache(true);
        ok = co_await clearing;
    }
    if (src) {
        src->cacheConfig.assign(MyCacheConfig_c());
        auto saving = src->saveCacheConfig();
        co_await saving;
    }
    if (!alive)
        co_return ok;
    m_cacheController->update_list(buildCacheRows());
    m_cacheController->notify();
    auto after = afterClean(ok);
    co_return co_await after;
}

// Clears the database, not the cache folders. It has its own failure text, so it repeats the
// measuring and release of afterClean instead of calling it. Because of begin it also refuses to
// run without a source store.
QCoro::Task<bool> WvnCacheManagerPage::clearData()
{
    if (!begin())
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    auto clearing = WvnDataBase::clearDataBase();
    const bool ok = co_await clearing;
    if (!alive)
        co_return ok;
    if (!ok)
        MyPopup::showSWinToast(QStringLiteral("数据清理失败"));
    auto measuring = measure();
    co_await measuring;
    if (alive)
        end();
    co_return ok;
}

// The configuration in memory changes before the save, and the result tells whether the save
// succeeded. No downloaded files are moved or cleared here.
QCoro::Task<bool> WvnCacheManagerPage::setDownloadFolder(QString folder)
{
    const QString problem = folderProblem(folder);
    if (!problem.isEmpty()) {
        MyPopup::showSWinToast(problem);
        co_return false;
    }
    if (!begin())
        co_return false;
    QPointer<SrcStore> src = m_src;
    const AliveToken::Watch alive = m_alive.watch();
    src->downloadConfig.edit().basePath = QFileInfo(folder).canonicalFilePath();
    auto saving = src->saveDownloadConfig();
    const bool ok = co_await saving;
    if (alive) {
        refreshDownloadRow();
        end();
    }
    co_return ok;
}

QCoro::Task<bool> WvnCacheManagerPage::restoreDownloadDefaults()
{
    if (!begin())
        co_return false;
    QPointer<SrcStore> src = m_src;
    const AliveToken::Watch alive = m_alive.watch();
    src->downloadConfig.assign(MyDownloadConfig_c());
    auto saving = src->saveDownloadConfig();
    const bool ok = co_await saving;
    if (alive) {
        refreshDownloadRow();
        end();
    }
    co_return ok;
}

// ---------------------------------------------------------------- duration limit

QString WvnCacheManagerPage::durationText(qint64 seconds)
{
    // Seconds left over are dropped, and zero minutes are left out beside hours: 5400 gives
    // 1小时30分钟, 7200 gives 2小时, and 45 gives 0分钟, so the text is not empty.
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    QString out;
    if (hours > 0)
        out += QString::number(hours) + QStringLiteral("小时");
    if (minutes > 0 || hours == 0)
        out += QString::number(minutes) + QStringLiteral("分钟");
    return out;
}

void WvnCacheManagerPage::turnLimit(int seconds)
{
    // A negative pending value means no limit sheet is open, so late turns from a closed sheet are
    // ignored. While it is open, values are clamped at zero, which keeps a negative turn from
    // looking like the closed state.
    if (m_pendingLimit < 0)
        return;
    m_pendingLimit = std::max(0, seconds);
    emit pendingLimitChanged();
}

bool WvnCacheManagerPage::applyLimit(qint64 seconds)
{
    if (!m_src)
        return false;
    // The limit is tried on a copy, and the store is edited after it has been accepted; a refused
    // length leaves the live configuration as it was.
    MyCacheConfig_c next = m_src->cacheConfig;
    if (!next.setAllowCacheSongDurationLimit(std::chrono::seconds(seconds))) {
        MyPopup::showSWinToast(QStringLiteral("选择时长应在 5分钟 或以上"));
        return false;
    }
    m_src->cacheConfig.edit() = next;
    saveCache();
    return true;
}

void WvnCacheManagerPage::openLimitSheet()
{
    if (!m_src)
        return;
    // From here turnLimit accepts changes, until the end of the sheet puts back -1. Nothing
    // reaches the configuration before the user confirms, and a length that applyLimit refuses
    // leaves the sheet open for another try.
    m_pendingLimit = int(m_src->cacheConfig->allowCacheSongDurationLimit.count());
    emit pendingLimitChanged();
    QPointer<WvnCacheManagerPage> self(this);
    MyBottomSheetOptions o;
    o.textConfirm = QStringLiteral(" ") + WvnViewStr_e::btn_dialog_defaultConfirm() + QStringLiteral(" ");
    o.contentProperties = {{QStringLiteral("page"), QVariant::fromValue<QObject *>(this)},
                           {QStringLiteral("initialSeconds"), m_pendingLimit}};
    o.onConfirm = [self] {
        if (self && self->applyLimit(self->m_pendingLimit))
            MySheets::get().back();
    };
    // The lambda captures nothing and takes its data as parameters, because a coroutine keeps its
    // parameters in its frame, while captures would be gone with the temporary lambda once this
    // statement ends.
    detach([](QUrl content, MyBottomSheetOptions o, QPointer<WvnCacheManagerPage> self) -> QCoro::Task<> {
        auto showing = MySheets::showBottomSheet(QStringLiteral("缓存时长限制"), std::move(content), std::move(o));
        co_await showing;
        if (self) {
            self->m_pendingLimit = -1; // the turned length lives only while its sheet is open
            emit self->pendingLimitChanged();
        }
    }(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/CacheLimitSheet.qml")), std::move(o), self),
           "WvnCacheManagerPage.limitSheet");
}

// ---------------------------------------------------------------- rows

void WvnCacheManagerPage::saveCache()
{
    if (m_src)
        detach(m_src->saveCacheConfig(), "WvnCacheManagerPage.saveCache");
}

// The step's bool says whether the alert may close, not whether the work succeeded. That is why
// callers run a clean, drop its result and return true, while returning false leaves the question
// open.
void WvnCacheManagerPage::confirmThen(QString title, QString text, std::function<QCoro::Task<bool>()> step)
{
    // the alert stays open (its button spinning) while the step runs, then closes unless
    // the step says it stays
    auto shown = std::make_shared<QPointer<MySheet>>();
    MyAlertOptions o;
    o.contentStr = std::move(text);
    // The sheet is known after showAlert returns, but this callback has to exist before that, so
    // the two share a holder filled in afterwards. The guarded pointer in it also covers a sheet
    // closed during the step.
    o.onConfirmAsync = [step, shown]() -> QCoro::Task<std::optional<QVariant>> {
        auto running = step();
        const bool close = co_await running;
        if (close && *shown)
            MySheets::get().close(*shown);
        co_return QVariant(true);
    };
    auto asking = MySheets::showAlert(std::move(title), std::move(o));
    *shown = MySheets::get().top(); // the alert opens at once (none without a sheet layer)
    detach([](QCoro::Task<std::optional<QVariant>> asking) -> QCoro::Task<> { co_await std::move(asking); }(
               std::move(asking)),
           "WvnCacheManagerPage.alert");
}

// False is returned in one case, a permission that was not granted, so the user can confirm again.
// A cancelled picker or a finished move gives true and closes the alert; moveCacheFolder shows its
// own messages, so its result is dropped.
QCoro::Task<bool> WvnCacheManagerPage::pickCacheFolder()
{
    QPointer<WvnCacheManagerPage> self(this);
    if (m_permissions) {
        auto asking = m_permissions->request(WvnPermission_e::Storage);
        const WvnPermissionAnswer_e answer = co_await asking;
        if (answer != WvnPermissionAnswer_e::Granted) {
            MyPopup::showSWinToast(QStringLiteral("未获得足够的权限"));
            co_return false; // the question stays open
        }
    }
    IFileShell *shell = IFileShell::get();
    if (!shell || !self)
        co_return true;
    auto picking = shell->pickFolder(QStringLiteral("自定义缓存位置"), Folders::cache());
    const std::optional<QString> folder = co_await picking;
    if (!folder || !self)
        co_return true;
    auto moving = self->moveCacheFolder(*folder);
    co_await moving;
    co_return true;
}

QCoro::Task<> WvnCacheManagerPage::pickDownloadFolder()
{
    QPointer<WvnCacheManagerPage> self(this);
    IFileShell *shell = IFileShell::get();
    if (!shell)
        co_return;
    auto picking = shell->pickFolder(QStringLiteral("自定义下载位置"), Folders::downloads());
    const std::optional<QString> folder = co_await picking;
    if (!folder || !self)
        co_return;
    auto setting = self->setDownloadFolder(*folder);
    co_await setting;
}

void WvnCacheManagerPage::toggleNetworkMusic()
{
    SrcStore *src = m_src;
    if (!src)
        return;
    if (!src->cacheConfig->doCacheNetworkMusic) {
        src->cacheConfig.edit().doCacheNetworkMusic = true;
        saveCache();
        return;
    }
    // The step depends on the store and not on the page, so it still works if the page closes
    // while the alert is open. Awaiting the save keeps the alert up until it has ended.
    QPointer<SrcStore> guard(src);
    confirmThen(QStringLiteral("是否关闭缓存歌曲"),
                QStringLiteral("关闭后，在播放需要网络加载的歌曲时不再缓存，这将导致每次播放都需要重新加载，"
                               "更消耗流量和时间，但节省存储空间。"),
                [guard]() -> QCoro::Task<bool> {
                    if (!guard)
                        co_return false;
                    guard->cacheConfig.edit().doCacheNetworkMusic = false;
                    auto saving = guard->saveCacheConfig();
                    co_await saving;
                    co_return true;
                });
}

QList<MySettingListItemData_c> WvnCacheManagerPage::buildCacheRows()
{
    QList<CacheRow> rows;
    SrcStore *src = m_src;
    if (!src)
        return rows;
    QPointer<WvnCacheManagerPage> self(this);
    rows << arrowRow(QStringLiteral("自定义缓存位置"), src->cacheConfig->getCacheBasePath(),
                     [self](MySimpleListController *, const CacheRow &, int) {
                         if (!self)
                             return;
                         self->confirmThen(QStringLiteral("是否修改缓存位置"), QStringLiteral("• 这将会清除原有的缓存\n"),
                                           [self]() -> QCoro::Task<bool> {
                                               if (!self)
                                                   co_return true;
                                               auto picking = self->pickCacheFolder();
                                               co_return co_await picking;
                                           });
                     });

    CacheRow limit = CacheRow::buildSwitchText(durationText(src->cacheConfig->durationLimitSeconds()),
                                               QStringLiteral("缓存时长限制"), [self] {
                                                   if (self)
                                                       self->openLimitSheet();
                                               },
                                               QStringLiteral("如果歌曲总时长超过该限制，将不会进行缓存"));
    // The getter computes the text from the current configuration, with the store as the object to
    // follow, so a confirmed limit can appear without rebuilding the list.
    limit.followed = src;
    limit.follow = CacheRow::followOf(src);
    limit.textGetter = [src] { return durationText(src->cacheConfig->durationLimitSeconds()); };
    rows << limit;

    rows << CacheRow::buildSwitchBoolFollowing(src, CacheRow::followOf(src),
                                              [src] { return src->cacheConfig->doCacheNetworkMusic; },
                                              QStringLiteral("缓存网络加载的歌曲"),
                                              [self] {
                                                  if (self)
                                                      self->toggleNetworkMusic();
                                              },
                                              QStringLiteral("占用存储空间来提高速度和稳定性"));

    if (AudioStore *au = m_audio) {
        CacheRow r = CacheRow::buildSwitchBoolFollowing(au, CacheRow::followOf(au),
                                                       [au] { return au->doPlayAfterLoadComplete.value(); },
                                                       QStringLiteral("网络加载完成后播放"),
                                                       [au] { au->setDoPlayAfterLoadComplete(); },
                                                       QStringLiteral("[Beta] 实验性功能"));
        r.helpTitle = QStringLiteral("网络加载完成后播放");
        r.helpText = QStringLiteral(
            "* 默认关闭。当播放需要网络加载的歌曲时，等待网络加载完成后才开始播放。\n"
            "* 如果打开，会等待歌曲加载完成后，才开始播放，这可能需要时间等待，但会提高稳定性，且可在第一次播放时提取出歌曲的词图显示。\n"
            "* 如果关闭，则在加载出一小段后就开始播放，随后一边播放一遍加载，等待时间很短，但有时可能会播放失败，且有时难以在第一次播放时就显示歌曲的词图。\n");
        rows << r;
    }

    // the three ticks: what a clean takes
    using Flag = bool MyCacheConfig_c::*;
    const auto tick = [src, self](Flag flag, QString title, QString infoCross) {
        return CacheRow::buildSwitchBoolFollowing(src, CacheRow::followOf(src),
                                                  [src, flag] { return src->cacheConfig.value().*flag; },
                                                  std::move(title),
                                                  [flag, self] {
                                                      SrcStore *s = self ? self->m_src.data() : nullptr;
                                                      if (!s)
                                                          return;
                                                      s->cacheConfig.edit().*flag = !(s->cacheConfig.value().*flag);
                                                      self->saveCache();
                                                  },
                                                  std::move(infoCross));
    };
    rows << tick(&MyCacheConfig_c::checkLocalSongImageCache, QStringLiteral("选中清理本地歌曲图片缓存"),
                 QStringLiteral("• 不建议清理该项；清理该项将导致缺失本地歌曲封面图，在播放时需要重新读取。\n"
                                "• 可通过重新扫描（取消增量扫描）本地歌曲生成"));
    rows << tick(&MyCacheConfig_c::checkNetworkImageCache, QStringLiteral("选中清理网络图片缓存"), {});
    rows << tick(&MyCacheConfig_c::checkAudioCache, QStringLiteral("选中清理网络音乐缓存"), {});

    const QString partial = QStringLiteral("清理选中类型中超过15天未被使用的缓存，保留近期使用过的缓存");
    rows << arrowRow(QStringLiteral("清理部分缓存"), partial, [self, partial](MySimpleListController *, const CacheRow &, int) {
        if (self)
            self->confirmThen(QStringLiteral("是否清理部分缓存"), partial, [self]() -> QCoro::Task<bool> {
                if (!self)
                    co_return false;
                // The result is dropped because clearPartial shows its own toast; true closes the
                // alert even after a partial failure.
                auto step = self->clearPartial();
                co_await step;
                co_return true;
            });
    });
    const QString all = QStringLiteral("清理选中类型的所有缓存");
    rows << arrowRow(QStringLiteral("清除所有缓存"), all, [self, all](MySimpleListController *, const CacheRow &, int) {
        if (self)
            self->confirmThen(QStringLiteral("是否清除所有缓存"), all, [self]() -> QCoro::Task<bool> {
                if (!self)
                    co_return false;
                auto step = self->clearAll();
                co_await step;
                co_return true;
            });
    });
    rows << arrowRow(QStringLiteral("恢复默认设置"), {}, [self](MySimpleListController *, const CacheRow &, int) {
        if (!self || !self->m_src)
            return;
        // The warning text uses the same basePath test as restoreCacheDefaults, so the alert
        // speaks of cleaning when a clean will run and stays blank otherwise.
        self->confirmThen(QStringLiteral("是否恢复默认设置"),
                          self->m_src->cacheConfig->basePath ? QStringLiteral("这将会清理缓存，并恢复默认缓存位置") : QString(),
                          [self]() -> QCoro::Task<bool> {
                              if (!self)
                                  co_return false;
                              auto step = self->restoreCacheDefaults();
                              co_await step;
                              co_return true;
                          });
    });
    return rows;
}

QList<MySettingListItemData_c> WvnCacheManagerPage::buildDownloadRows()
{
    QList<CacheRow> rows;
    if (!m_src)
        return rows;
    QPointer<WvnCacheManagerPage> self(this);
    // Building the row also records the shown folder in a member; a configuration without a
    // download folder gives an empty text.
    m_downloadShown = m_src->downloadConfig->getDownloadBasePath().value_or(QString());
    rows << arrowRow(QStringLiteral("自定义下载位置"), m_downloadShown,
                     [self](MySimpleListController *, const CacheRow &, int) {
                         if (self)
                             detach(self->pickDownloadFolder(), "WvnCacheManagerPage.downloadFolder");
                     });
    return rows;
}

void WvnCacheManagerPage::refreshDownloadRow()
{
    m_downloadController->update_list(buildDownloadRows());
    m_downloadController->notify();
}

// A closed alert does not mean the data was cleared: clearData shows a toast on failure, and its
// result is dropped here so that the alert closes either way.
void WvnCacheManagerPage::askClearData()
{
    QPointer<WvnCacheManagerPage> self(this);
    confirmThen(QStringLiteral("是否清除App数据"), {}, [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto step = self->clearData();
        co_await step;
        co_return true;
    });
}

void WvnCacheManagerPage::askRestoreDownload()
{
    QPointer<WvnCacheManagerPage> self(this);
    confirmThen(QStringLiteral("是否恢复默认设置"), {}, [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto step = self->restoreDownloadDefaults();
        co_await step;
        co_return true;
    });
}
