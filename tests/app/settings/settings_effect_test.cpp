// test-label: shell
// Every setting row that the interface settings page writes changes what the running
// program does or shows: each of the page's rows is flipped through the page itself,
// and when the settings table changed, the row's consumer (the window frame, the lists,
// the now-playing page, the start plan…) must answer differently than before. The
// margins page moves the page stack of the real window.
#include "app/nowplaying/music_warp.h"
#include "app/nowplaying/playback_views.h"
#include "app/settings/setting_pages.h"
#include "app/shell/app_root.h"
#include "app/shell/first_page.h"
#include "app/shell/route_table.h"
#include "app/shell/window_frame.h"
#include "database/manager/database.h"
#include "database/sql/singletion.h"
#include "fakes/fake_service.h"
#include "manager/net_manager.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "store/playback/audio_store.h"
#include "store/playlists/playlist_store.h"
#include "store/playlists/song_list.h"
#include "store/shell/global_store.h"
#include "store/shell/setting_store.h"
#include "store/shell/theme_store.h"
#include "support/player_doubles.h"
#include "support/root_rig.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Wavenest_ShellPlugin)

namespace {

using Probe = std::function<QVariant()>;

// Every stored settings row as text, to tell whether a tap wrote one.
QMap<qint64, QString> storedRows()
{
    QMap<qint64, QString> out;
    const auto rows = wait(WvnDataBase::singletion().findAll());
    for (const SingletionEntityDB &r : rows.value_or(QList<SingletionEntityDB>()))
        out.insert(r.id, r.info.data.value_or(QString()));
    return out;
}

// A list of songs as a page makes it, to see how lists come out now.
std::unique_ptr<WvnSongListStore> freshList()
{
    MyListOptions_c o;
    o.layoutType = std::nullopt;
    o.hideItemLeadingMs = 400;
    o.widthForAutoAnalysis = 3000; // a wide view: the automatic layout is the grid
    return WvnPlaylistSongs::makeController({SongEntity_c(1, QStringLiteral("歌"), QString())}, std::move(o));
}

} // namespace

class SettingsEffectTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyInterfaceRowChangesTheProgram();
    void marginsMoveThePagesOfTheWindow();

private:
    // Flips a row of the page through its own control: a switch by a tap, a choice by
    // choosing another value in its sheet.
    void flip(MySimpleListController *page, int index);

    std::unique_ptr<RootRig> m_rig;
    WvnAppRoot *m_root = nullptr;
};

void SettingsEffectTest::initTestCase()
{
    m_rig = std::make_unique<RootRig>();
    m_root = &m_rig->root;
    QVERIFY(m_rig->start(m_root->storeSteps(), m_root->firstBuildSteps(), {}));
    MySheets::get().setOverlayReady(true);
}

void SettingsEffectTest::cleanupTestCase()
{
    MySheets::get().resetForTests();
    m_rig.reset();
}

void SettingsEffectTest::flip(MySimpleListController *page, int index)
{
    const MySettingListItemData_c row = page->list().at(index);
    page->tap(index);
    if (row.trailing == MySettingTrailing_e::Switch)
        return;
    // a choice: its sheet lists the values with the current one selected
    QTRY_VERIFY(MySheets::get().top());
    MySheet *sheet = MySheets::get().top();
    const QList<int> selected = sheet->selectedRows();
    if (selected.isEmpty()) { // not a choice: a list to read (the shortcuts)
        MySheets::get().close(sheet);
        return;
    }
    const int count = int(sheet->controller()->list().size());
    int other = 0;
    while (other < count && selected.contains(other))
        ++other;
    QVERIFY2(other < count, qPrintable(row.title));
    sheet->tapRow(other);
    QTRY_VERIFY(!MySheets::get().sheets().contains(sheet));
}

void SettingsEffectTest::everyInterfaceRowChangesTheProgram()
{
    WvnAppRoot &root = *m_root;
    // where each row's value lands, asked of the part of the program that reads it
    const QMap<QString, Probe> probes{
        {QStringLiteral("窗口置顶"), [this] { return QVariant(m_rig->layer.onTop); }},
        {QStringLiteral("沉浸模式"), [] { return QVariant(WvnWindowFrame().showTitleBar()); }},
        {QStringLiteral("方形歌曲图"), [] { return QVariant(MusicWarp::get().squareIcon()); }},
        {QStringLiteral("歌曲图旋转"), [] { return QVariant(WvnNowPlaying::get().rotateSetting()); }},
        {QStringLiteral("歌曲图波浪"), [] { return QVariant(WvnNowPlaying::get().pulseSetting()); }},
        {QStringLiteral("歌曲图上下滑切歌"), [] { return QVariant(MusicWarp::get().swipeSwitchSong()); }},
        // both take effect on lists made after the change (the row says so)
        {QStringLiteral("在歌曲列表中显示歌曲图"), [] { return QVariant(freshList()->hideItemLeading()); }},
        {QStringLiteral("列表边界渐变"), [] { return QVariant(freshList()->edgeFade()); }},
        {QStringLiteral("列表网格布局"), [] { return QVariant(int(freshList()->useLayoutType())); }},
        // an offline start asks the service nothing: the start hook's probe of it
        {QStringLiteral("离线启动『塔文』"), [this, &root] {
             const int before = m_rig->service.count(QString::fromLatin1(GlobalStore::availablePath));
             for (const WvnStartStep &step : root.startHookSteps())
                 if (step.name == QStringLiteral("GlobalStore.initDo"))
                     QCoro::waitFor(step.run());
             return QVariant(m_rig->service.count(QString::fromLatin1(GlobalStore::availablePath)) - before);
         }},
        {QStringLiteral("App启动位置"), [&root] {
             WvnFirstPageInput in;
             in.lastStartAppVersion = WvnFirstPage::appVersion;
             in.startPageName = root.settingStore->startPageNameOrHome();
             const WvnFirstPagePlan plan = WvnFirstPage::choose(in);
             return QVariant(plan.home + u'|' + plan.open.join(u','));
         }},
        {QStringLiteral("标题栏退出按钮点击效果"), [this] {
             int closes = 0;
             MyGlobalStoreBase::setCloseHandler([&closes] { ++closes; });
             m_rig->layer.visible = true;
             const bool asks = WvnWindowFrame().close();
             MyGlobalStoreBase::setCloseHandler({});
             return QVariant(QStringLiteral("%1 %2 %3").arg(asks).arg(!m_rig->layer.visible).arg(closes));
         }},
        {QStringLiteral("显示迷你歌词"), [] {
             const int type = MusicWarp::get().miniLyricShowType();
             return QVariant(QStringLiteral("%1 %2").arg(MusicWarp::miniLyricShown(type, true))
                                 .arg(MusicWarp::miniLyricShown(type, false)));
         }},
        {QStringLiteral("歌单播放位置记录"), [&root] {
             PlaylistEntity_c list;
             list.pid = 201;
             list.song = {SongEntity_c(5, QStringLiteral("记住的"), QString())};
             root.playlistStore->songlistScrollPostion.insert(QStringLiteral("201"), SonglistItemScrollPostion_c{5, 30});
             return QVariant(WvnPlaylistSongs::getScrollToLastIndex(list).has_value());
         }},
    };

    WvnUISettingPage page;
    MySimpleListController *rows = page.controller();
    QStringList unprobed, unchanged;
    for (int i = 0; i < rows->list().size(); ++i) {
        const QString title = rows->list().at(i).title;
        if (rows->list().at(i).trailing == MySettingTrailing_e::Arrow && !rows->list().at(i).trailingText.isEmpty())
            continue; // a page of its own (the margins: below)
        const Probe probe = probes.value(title);
        const QVariant before = probe ? probe() : QVariant();
        const auto stored = storedRows();
        flip(rows, i);
        settleDatabase();
        QTRY_VERIFY(MySheets::get().sheets().isEmpty());
        if (storedRows() == stored)
            continue; // writes no setting (a list of the shortcuts, say)
        if (!probe)
            unprobed << title;
        else if (probe() == before)
            unchanged << title + QStringLiteral(": ") + before.toString();
    }
    QVERIFY2(unprobed.isEmpty(), qPrintable(QStringLiteral("rows without a probe: ") + unprobed.join(u',')));
    QVERIFY2(unchanged.isEmpty(), qPrintable(QStringLiteral("rows that change nothing: ") + unchanged.join(u'\n')));
}

void SettingsEffectTest::marginsMoveThePagesOfTheWindow()
{
    QQuickWindow *window = m_root->mainWindow();
    QVERIFY(window);
    window->resize(1000, 800);
    QQuickItem *stack = window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
    QVERIFY(stack);
    QCOMPARE(stack->x(), 0.0);
    QCOMPARE(stack->width(), 1000.0);
    WvnWindowPaddingPage page;
    // ten steps of the left margin and five of the top one, as the page's buttons make them
    for (int i = 0; i < 10; ++i)
        QVERIFY(page.stepUp(WvnWindowPaddingPage::Left));
    for (int i = 0; i < 5; ++i)
        QVERIFY(page.stepUp(WvnWindowPaddingPage::Top));
    QTRY_COMPARE(qRound(stack->x()), 100);
    QCOMPARE(qRound(stack->y()), 40);
    QCOMPARE(qRound(stack->width()), 900);
    QCOMPARE(qRound(stack->height()), 760);
    page.reset(WvnWindowPaddingPage::Left);
    page.reset(WvnWindowPaddingPage::Top);
    QTRY_COMPARE(stack->x(), 0.0);
    QCOMPARE(stack->y(), 0.0);
}

WVN_TEST_MAIN(SettingsEffectTest)
#include "settings_effect_test.moc"
