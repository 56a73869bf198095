/*
 * Runs the load and notice cycle that stores share, and keeps the process-wide pointers and hooks
 * that views reach through static calls. A load goes beginLoad, readSettings, applySettings,
 * finishLoad; change notices in between are dropped, not queued, and finishLoad makes up for them
 * with one notice for everything. The store pointers sit in file-level slots that must be filled
 * before they are read.
 */
#include "quillon/store/store.h"

#include "quillon/util/settings_rows.h"
#include "quillon/util/logger.h"

#include <QCoreApplication>

MyStore::MyStore(QObject *parent)
    : QObject(parent)
{
}

void MyStore::update(const QStringList &ids)
{
    if (m_loaded)
        emit changed(ids);
}

QCoro::Task<> MyStore::initDo()
{
    // The base load stops here with the store unloaded; an override has to reach finishLoad, or no
    // later update() gets through.
    beginLoad();
    co_return;
}

void MyStore::beginLoad()
{
    if (m_loaded) {
        m_loaded = false;
        emit loadedChanged();
    }
}

void MyStore::finishLoad()
{
    if (!m_loaded) {
        // Must be set before the update() below, which would otherwise drop the closing notice.
        m_loaded = true;
        emit loadedChanged();
    }
    update();
}

QCoro::Task<MySettingRows> MyStore::readSettings(QList<qint64> more)
{
    QList<qint64> keys;
    keys.reserve(m_settings.size() + more.size());
    for (const MyStoreSettingBase *s : std::as_const(m_settings))
        keys << s->key();
    keys << more;
    MySettingRows rows;
    ISettingsRowsPort *port = ISettingsRowsPort::get();
    if (!port || keys.isEmpty())
        co_return rows;
    // The store can be destroyed while the read is pending. The check right after the wait throws,
    // which keeps loadSettings from calling applySettings on a dead store.
    const AliveToken::Watch alive = m_alive.watch();
    auto read = port->readRows(keys);
    const auto found = co_await read;
    if (!alive)
        throw WvnObjectGone();
    // Rows are matched to keys by position, so a different count gives up the whole read and
    // isRead() stays false.
    if (!found || found->size() != keys.size())
        co_return rows;
    rows.m_read = true;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const MySettingRowRead &row = found->at(i);
        if (row.value)
            rows.m_texts.insert(keys.at(i), *row.value);
        else if (row.exists)
            rows.m_empty.insert(keys.at(i));
    }
    co_return rows;
}

void MyStore::applySettings(const MySettingRows &rows)
{
    for (MyStoreSettingBase *s : std::as_const(m_settings))
        s->applyLoaded(rows.text(s->key()));
}

QCoro::Task<> MyStore::loadSettings()
{
    auto read = readSettings();
    const MySettingRows rows = co_await read;
    applySettings(rows);
}

QCoro::Task<bool> MyLoadPlain_c::inline_load(CacheStep byCache, NetStep byNet, MyLoadPlain_e plan)
{
    switch (plan) {
    case MyLoadPlain_e::OnlyCache:
        co_return co_await byCache();
    case MyLoadPlain_e::OnlyNet:
        co_return co_await byNet(nullptr);
    case MyLoadPlain_e::CacheOrNet:
        if (co_await byCache())
            co_return true;
        co_return co_await byNet(nullptr);
    // The cache is a fallback for an unreachable service only: false with the box still false is
    // the final result, while false with the box true goes on to byCache.
    case MyLoadPlain_e::NetOrCache: {
        MyObj_c<bool> outOfReach(false);
        const bool ok = co_await byNet(&outOfReach);
        if (!ok && outOfReach.value)
            co_return co_await byCache();
        co_return ok;
    }
    }
    co_return false;
}

// ---------------------------------------------------------------- global base

namespace {
MyThemeStoreBase *g_theme = nullptr;
MyGlobalStoreBase *g_global = nullptr;
MySettingStoreBase *g_setting = nullptr;
std::function<void()> g_close;

template<typename T>
void setOnce(T *&slot, T *value, const char *what)
{
    // The assert stops debug builds, qFatal the others. Storing null leaves the slot free, so a
    // later call is still accepted.
    Q_ASSERT_X(!slot, what, "set twice");
    if (slot)
        qFatal("%s set twice", what);
    slot = value;
}

template<typename T>
T *readSet(T *slot, const char *what)
{
    if (!slot)
        qFatal("%s read before it was set", what);
    return slot;
}
} // namespace

MyThemeStoreBase *MyGlobalStoreBase::theme_s() { return readSet(g_theme, "theme_s"); }
MyGlobalStoreBase *MyGlobalStoreBase::global_s() { return readSet(g_global, "global_s"); }
MySettingStoreBase *MyGlobalStoreBase::setting_s() { return readSet(g_setting, "setting_s"); }
void MyGlobalStoreBase::setTheme_s(MyThemeStoreBase *s) { setOnce(g_theme, s, "theme_s"); }
void MyGlobalStoreBase::setGlobal_s(MyGlobalStoreBase *s) { setOnce(g_global, s, "global_s"); }
void MyGlobalStoreBase::setSetting_s(MySettingStoreBase *s) { setOnce(g_setting, s, "setting_s"); }
bool MyGlobalStoreBase::hasTheme_s() { return g_theme != nullptr; }
bool MyGlobalStoreBase::hasSetting_s() { return g_setting != nullptr; }

// Empties the store slots so that setOnce accepts new pointers; the close handler and the notifier
// stay as they are.
void MyGlobalStoreBase::resetForTests()
{
    g_theme = nullptr;
    g_global = nullptr;
    g_setting = nullptr;
}

QObject *MyGlobalStoreBase::rebuildNotifier()
{
    static MyRebuildNotifier n;
    return &n;
}

void MyGlobalStoreBase::rebuildApp()
{
    emit static_cast<MyRebuildNotifier *>(rebuildNotifier())->rebuild();
}

void MyGlobalStoreBase::setCloseHandler(std::function<void()> handler)
{
    g_close = std::move(handler);
}

void MyGlobalStoreBase::closeApp()
{
    if (g_close) {
        g_close();
        return;
    }
    MyLogger::flush();
    QCoreApplication::exit(0);
}

// ---------------------------------------------------------------- settings base

int MyAnimatedLevel_c::weight(MyAnimatedLevel_e level)
{
    // Undefined weighs less than the real levels, so isUseAnimated is then false for all four.
    // Medium against Low gives 30 - 20 = 10, which passes.
    switch (level) {
    case MyAnimatedLevel_e::Undefined: return -1;
    case MyAnimatedLevel_e::Disable: return 10;
    case MyAnimatedLevel_e::Low: return 20;
    case MyAnimatedLevel_e::Medium: return 30;
    case MyAnimatedLevel_e::Height: return 40;
    }
    return -1;
}

std::optional<MyAnimatedLevel_e> MyAnimatedLevel_c::fromStored(const QString &text)
{
    if (text == QLatin1String("10"))
        return MyAnimatedLevel_e::Disable;
    if (text == QLatin1String("20"))
        return MyAnimatedLevel_e::Low;
    if (text == QLatin1String("30"))
        return MyAnimatedLevel_e::Medium;
    if (text == QLatin1String("40"))
        return MyAnimatedLevel_e::Height;
    return std::nullopt;
}

void MySettingStoreBase::setUseAnimatedLevel(MyAnimatedLevel_e level, bool doRebuild)
{
    // Set before both signals, so that views rebuilding in response read the new level. The
    // rebuild goes out even during a load.
    animatedLevel = level;
    update();
    if (doRebuild)
        MyGlobalStoreBase::rebuildApp();
}
