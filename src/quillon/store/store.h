#pragma once

#include "quillon/store/store_setting.h"
#include "quillon/util/async.h"
#include "quillon/util/event.h"

#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

// The base of every store. Change notices are held back until the store's own
// load has run to its end, so setters run during the load refresh no view.
class MyStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY loadedChanged)
public:
    explicit MyStore(QObject *parent = nullptr);

    bool isLoaded() const { return m_loaded; }

    // Notifies every view, or only those that follow one of `ids`; nothing before the load ended.
    Q_INVOKABLE void update(const QStringList &ids = {});

    // Each store's own load calls this first, loads, then finishLoad().
    virtual QCoro::Task<> initDo();

signals:
    // ids empty: everything changed
    void changed(const QStringList &ids);
    void loadedChanged();

protected:
    void beginLoad();
    void finishLoad(); // marks the store loaded and sends one notice

    // The rows of this store's settings, and of the `more` keys, in one read. Throws
    // WvnObjectGone when the store went away during the read.
    QCoro::Task<MySettingRows> readSettings(QList<qint64> more = {});
    // Applies each setting's row, in the order the settings are declared.
    void applySettings(const MySettingRows &rows);
    // readSettings, then applySettings: the load of a store's settings.
    QCoro::Task<> loadSettings();

private:
    friend class MyStoreSettingBase;
    bool m_loaded = false;
    QList<MyStoreSettingBase *> m_settings; // in declaration order
    AliveToken m_alive;
};

enum class MyLoadPlain_e { OnlyCache, OnlyNet, CacheOrNet, NetOrCache };

// Runs a store's two load steps, database and service, in the order of a plan.
class MyLoadPlain_c {
public:
    using CacheStep = std::function<QCoro::Task<bool>()>;
    // The box is set to true when the service was out of reach (envelope code -1).
    using NetStep = std::function<QCoro::Task<bool>(MyObj_c<bool> *box)>;

    static QCoro::Task<bool> inline_load(CacheStep byCache, NetStep byNet, MyLoadPlain_e plan);
};

class MyThemeStoreBase;
class MySettingStoreBase;
class MyGlobalStoreBase;

// The global store's base: the three store references views read most, and the
// application-wide rebuild and close.
class MyGlobalStoreBase : public MyStore {
    Q_OBJECT
public:
    using MyStore::MyStore;

    // Each is set exactly once, by the global store at start-up; reading before is a programming error.
    static MyThemeStoreBase *theme_s();
    static MyGlobalStoreBase *global_s();
    static MySettingStoreBase *setting_s();
    static void setTheme_s(MyThemeStoreBase *s);
    static void setGlobal_s(MyGlobalStoreBase *s);
    static void setSetting_s(MySettingStoreBase *s);
    static bool hasTheme_s();
    static bool hasSetting_s();
    static void resetForTests();

    // Every view rebuilds now.
    static void rebuildApp();
    // Ends the process at once with exit code 0.
    static void closeApp();

    // Where rebuild and close go; the application shell installs the real ones.
    static QObject *rebuildNotifier();
    static void setCloseHandler(std::function<void()> handler);
};

// Ends the rebuild signal's life with the process.
class MyRebuildNotifier : public QObject {
    Q_OBJECT
signals:
    void rebuild();
};

enum class MyAnimatedLevel_e { Undefined, Disable, Low, Medium, Height };
enum class MyImmersionModel_e { Enable, OnlyHide, Disable };
Q_DECLARE_METATYPE(MyImmersionModel_e)
enum class MyListLayoutType_e { Auto, ListBox, GridBox };

class MyAnimatedLevel_c {
public:
    static int weight(MyAnimatedLevel_e level);
    static int compareTo(MyAnimatedLevel_e a, MyAnimatedLevel_e b) { return weight(a) - weight(b); }
    // The level of a stored weight text ("10" Disable … "40" Height); none for anything else.
    static std::optional<MyAnimatedLevel_e> fromStored(const QString &text);
};

// The setting store's base: settings every list and animation reads.
class MySettingStoreBase : public MyStore {
    Q_OBJECT
public:
    using MyStore::MyStore;

    MyImmersionModel_e immersionModel = MyImmersionModel_e::OnlyHide;
    MyAnimatedLevel_e animatedLevel = MyAnimatedLevel_e::Height;
    bool isShowIconInSongs = true;
    bool isShowListMask = false;
    MyListLayoutType_e listLayoutType = MyListLayoutType_e::Auto;

    bool isUseAnimated(MyAnimatedLevel_e level) const
    {
        return MyAnimatedLevel_c::compareTo(animatedLevel, level) >= 0;
    }
    virtual void setUseAnimatedLevel(MyAnimatedLevel_e level, bool doRebuild = true);

signals:
    // A setting every list reads while it shows (the edge fade) changed.
    void listLookChanged();
};
