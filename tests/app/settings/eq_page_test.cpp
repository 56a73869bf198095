// test-label: playback
// test-timeout: 120
// The equaliser page over a real player: opening applies and writes nothing, every
// band change reaches libmpv's filter chain and the three rows, the text input and
// band editors refuse bad values, the presets' sheet, and stored presets that are
// partly or wholly unreadable.
#include "app/settings/eq_page.h"
#include "app/shell/route_table.h"
#include "app/shell/text_input_page.h"
#include "manager/mpv_engine.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "quillon/util/setting_keys/playback.h"
#include "store/playback/audio_store.h"
#include "support/player_doubles.h"
#include "support/test_support.h"
#include "support/text_input_double.h"
#include "support/wait.h"

#include "quillon/componets/global/scale.h"
#include "quillon/store/theme_store_base.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <utility>

namespace {

QStringList g_eqWarnings;
QtMessageHandler g_eqPrevious = nullptr;
void eqRecordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        g_eqWarnings << text;
    if (g_eqPrevious)
        g_eqPrevious(type, context, text);
}

// a window as Main.qml makes it: the kit's sheet layer
const char *kEqSheetWindow = R"(import QtQuick
import QtQuick.Controls
import Quillon
ApplicationWindow {
    width: 700; height: 1200; visible: true
    MySheetLayer {}
})";

// The audio store with its player's other ports filled by test doubles.
struct EqStoreRig {
    AudioStore store;
    FakePlaylistPort playlist;
    FakeTaskbarPort taskbar;
    FakePluginPort plugin;
    EqStoreRig()
    {
        store.player->ports().playlist = &playlist;
        store.player->ports().taskbar = &taskbar;
        store.player->ports().plugin = &plugin;
        store.onInit();
    }
    ~EqStoreRig() { wait(store.onClose()); }
    // the engine's own "af", without its length quoting ("f=%6%250.00")
    QString af() const
    {
        static const QRegularExpression quoting(QStringLiteral("%\\d+%"));
        return store.player->mkPlayer()->propertyString(QStringLiteral("af")).value_or(QString()).remove(quoting);
    }
};

QList<double> eqPageFrequencies(const QList<MyEQConfigItem_c> &bands)
{
    QList<double> out;
    for (const auto &b : bands)
        out << b.centerFrequency;
    return out;
}

// What the text input pages showed and what the user typed there: each text in turn
// is confirmed until one is taken; with none left the page is left with back.
struct EqInputScript {
    QStringList typed;
    std::function<void()> meanwhile; // runs once while the input page is open
    QStringList titles, tips, texts, toasts;
};

} // namespace

class EqPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void firstVisitThenBandsReachThePlayer();
    void importAndEditors();
    void bandEditor();
    void editsReachTheBandAskedAbout();
    void presetSheet();
    void unreadableStoredPresets();
    void sheetsShowWithoutWarnings();

private:
    void answerInputs(EqInputScript &script);
    std::unique_ptr<MusicEQSettingPage> openPage();
    QTemporaryDir m_dir;
    QString m_song;
    std::unique_ptr<EqStoreRig> m_rig;
    std::unique_ptr<QObject> m_scope; // the connections of one test
};

void EqPageTest::initTestCase()
{
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", "no"}});
    QVERIFY(wait(WvnDataBase::initDataBase()));
    m_song = makeSineWav(m_dir.path(), "eq.wav", 10);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

void EqPageTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    MyPopup::get().resetForTests();
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(true);
    QList<MyRoutePage_c> routes;
    for (const char *n : {"/unknown", "/setting/musicplay/eq", "/global/textInput"}) {
        MyRoutePage_c r;
        r.name = QString::fromLatin1(n);
        routes << r;
    }
    WvnRoute_c::to().setRoutes(routes);
    WvnRoute_c::to().open(QStringLiteral("/setting/musicplay/eq"));
    m_scope = std::make_unique<QObject>();
    m_rig = std::make_unique<EqStoreRig>();
    m_rig->store.player->openMedia(m_song);
}

void EqPageTest::cleanup()
{
    MySheets::get().setOverlayReady(false);
    MySheets::get().resetForTests();
    m_scope.reset();
    m_rig.reset();
    settleDatabase();
    WvnRoute_c::to().clear();
}

void EqPageTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void EqPageTest::answerInputs(EqInputScript &script)
{
    connect(&MyPopup::get(), &MyPopup::toastShown, m_scope.get(), [&script](const QString &text) { script.toasts << text; });
    connect(&WvnRoute_c::to(), &MyRoute_c::pushed, m_scope.get(),
            [&script](const QString &name, const QUrl &, const QVariantMap &p) {
        if (name != QStringLiteral("/global/textInput"))
            return;
        QPointer<TextInputPageArg_c> arg =
            qobject_cast<TextInputPageArg_c *>(p.value(QStringLiteral("routeArgument")).value<QObject *>());
        QVERIFY(arg);
        script.titles << arg->title();
        script.tips << arg->tip();
        script.texts << arg->bindStr()->value();
        QPointer<TextInputPage> page = textInputPageFor(WvnRoute_c::to(), p);
        QTimer::singleShot(0, [&script, arg, page] {
            if (const auto meanwhile = std::exchange(script.meanwhile, {}))
                meanwhile();
            while (arg && page && WvnRoute_c::currentRoute() == QStringLiteral("/global/textInput")
                   && !script.typed.isEmpty()) {
                arg->bindStr()->setValue(script.typed.takeFirst());
                page->confirm();
            }
            if (WvnRoute_c::currentRoute() == QStringLiteral("/global/textInput"))
                WvnRoute_c::back();
        });
    });
}

std::unique_ptr<MusicEQSettingPage> EqPageTest::openPage()
{
    // made as its route makes it, from the rig's store
    AppStores stores;
    stores.audio = &m_rig->store;
    MyRoute_c nav;
    nav.setRoutes(settingsRoutes());
    nav.setContext(&stores);
    std::unique_ptr<MusicEQSettingPage> page(
        qobject_cast<MusicEQSettingPage *>(nav.makeState(QStringLiteral("/setting/musicplay/eq"), nullptr)));
    if (!page)
        qFatal("the equaliser's route makes no page state");
    wait(page->initDo());
    return page;
}

void EqPageTest::firstVisitThenBandsReachThePlayer()
{
    AudioStore &audio = m_rig->store;
    auto page = openPage();
    QCOMPARE(page->presetName(), QStringLiteral("自定义预设"));
    QCOMPARE(eqPageFrequencies(page->bands()), (QList<double>{31, 62, 250, 1000, 2000, 4000, 8000}));
    QVERIFY(!page->controller()->isAllShimmer());
    // opening applies nothing and writes nothing
    QCOMPARE(m_rig->af(), QString());
    for (qint64 key : {WvnSettingKey::EQList, WvnSettingKey::EQPageIndex, WvnSettingKey::EQPageList})
        QVERIFY(!settingRow(key));

    wait(audio.setEnableEqualizer(true));
    QVERIFY(page->enabled());
    QVERIFY(wait(page->setGainDo(2, -3)));
    QCOMPARE(m_rig->af(), QStringLiteral("equalizer=f=250.00:g=-3.00"));
    QCOMPARE(settingRow(WvnSettingKey::EQPageIndex), QStringLiteral("0"));
    const Json bands = JsonHelper::parse(settingRow(WvnSettingKey::EQList).value_or(QString()));
    QCOMPARE(bands.size(), std::size_t(7));
    QCOMPARE(bands[2]["gain"].get<double>(), -3.0);
    const MyEQPageListRead_c stored = MyEQPageListRead_c::decode(settingRow(WvnSettingKey::EQPageList).value_or(QString()));
    QCOMPARE(stored.pages.size(), 1);
    QCOMPARE(stored.pages[0].list[2].gain, -3.0);

    // off: bands are still stored, the chain carries no equaliser; on: the stored bands apply
    page->setEnable(false);
    QTRY_VERIFY(!audio.enableEqualizer);
    QTRY_COMPARE(m_rig->af(), QString());
    QVERIFY(wait(page->setGainDo(0, 25))); // the gain bar's range holds
    QCOMPARE(m_rig->af(), QString());
    QVERIFY(settingRow(WvnSettingKey::EQList)->contains(QStringLiteral("\"gain\":20.0")));
    wait(audio.setEnableEqualizer(true));
    QCOMPARE(m_rig->af(), QStringLiteral("equalizer=f=31.00:g=20.00,equalizer=f=250.00:g=-3.00"));

    // the list menu starts with the export, drawn with an icon like the rows under it
    const auto menu = wait(page->onMenuTap({}, false));
    QVERIFY(menu && !menu->isEmpty());
    QCOMPARE(menu->first().title, QStringLiteral("导出当前配置"));
    QCOMPARE(menu->first().icon, QStringLiteral("share"));
    // the export holds the bands and goes to the clipboard
    QTimer::singleShot(0, [] {
        QVERIFY(MySheets::get().top());
        QCOMPARE(MySheets::get().top()->title(), QStringLiteral("均衡器配置 自定义预设"));
        MySheets::get().top()->confirm();
    });
    wait(page->showExport());
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("31.00/20.00; 62.00/0.00; 250.00/-3.00; \n")));
}

void EqPageTest::importAndEditors()
{
    EqInputScript script;
    answerInputs(script);
    auto page = openPage();
    MyListBaseStore *list = page->controller();

    script.typed = {QString(), QStringLiteral("31/20;62:-3 125=4.5\n16000,30")};
    QCOMPARE(wait(list->onAddTapDo()), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(script.titles.last(), QStringLiteral("添加均衡器频率"));
    QCOMPARE(script.toasts, QStringList{"请输入内容"});
    QCOMPARE(eqPageFrequencies(page->bands()), (QList<double>{31, 62, 125, 250, 1000, 2000, 4000, 8000, 16000}));
    QCOMPARE(page->bands().last().gain, 20.0);
    QCOMPARE(JsonHelper::parse(settingRow(WvnSettingKey::EQList).value_or(QString())).size(), std::size_t(9));
    // nothing typed: nothing changes; no pair found: saved as it is
    script.typed.clear();
    QCOMPARE(wait(page->onAddTap()), std::optional(MyListCtrlBehavior_e::None));
    script.typed = {QStringLiteral("abc")};
    QCOMPARE(wait(page->onAddTap()), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(page->bands().size(), 9);
    // every band is an engine filter: ten thousand are refused whole, saying why
    QString many;
    for (int f = 1; f <= 10000; ++f)
        many += QStringLiteral("%1/1;").arg(f);
    script.toasts.clear();
    script.typed = {many};
    QCOMPARE(wait(page->onAddTap()), std::optional(MyListCtrlBehavior_e::None));
    QCOMPARE(script.toasts, QStringList{"频段过多：最多 100 个，导入后将有 10001 个，本次未导入"});
    QCOMPARE(page->bands().size(), 9);

    // the frequency editor keeps the page open on each refusal, then takes a number
    script.toasts.clear();
    script.typed = {QString(), QStringLiteral("x"), QStringLiteral("nan"), QStringLiteral("inf"),
                    QStringLiteral("20000.5"), QStringLiteral("-1"), QStringLiteral("300")};
    wait(page->editFrequencyDo(0));
    QCOMPARE(script.titles.last(), QStringLiteral("修改均衡器频率"));
    QCOMPARE(script.tips.last(), QStringLiteral("请输入频率值，范围在 [0, 20000]"));
    QCOMPARE(script.texts.last(), QStringLiteral("31.00"));
    QCOMPARE(script.toasts, (QStringList{"请输入内容", "输入值格式错误", "输入值格式错误", "输入值格式错误",
                                          "输入值超过范围 [0, 20000]", "输入值超过范围 [0, 20000]"}));
    // the band keeps its place although the order breaks
    QCOMPARE(page->bands().first().centerFrequency, 300.0);
    const MyEQPageListRead_c stored = MyEQPageListRead_c::decode(settingRow(WvnSettingKey::EQPageList).value_or(QString()));
    QCOMPARE(stored.pages[0].list.first().centerFrequency, 300.0);

    // removing ticked bands saves the rest
    list->editOpen();
    list->setChecks({0, 8});
    QCOMPARE(page->onRemoveDoItemTip(8), QStringLiteral("16000.00"));
    wait(list->autoSave([&] { return page->onRemoveDo(list->checkList()); }));
    QCOMPARE(eqPageFrequencies(page->bands()), (QList<double>{62, 125, 250, 1000, 2000, 4000, 8000}));
    QCOMPARE(JsonHelper::parse(settingRow(WvnSettingKey::EQList).value_or(QString())).size(), std::size_t(7));
}

void EqPageTest::editsReachTheBandAskedAbout()
{
    EqInputScript script;
    answerInputs(script);
    auto page = openPage();
    QCOMPARE(eqPageFrequencies(page->bands()), (QList<double>{31, 62, 250, 1000, 2000, 4000, 8000}));
    // the first band goes while the frequency of 250 is being typed: 250 changes, not 1000
    script.meanwhile = [&page] { wait(page->onRemoveDo({0})); };
    script.typed = {QStringLiteral("300")};
    wait(page->editFrequencyDo(2));
    QCOMPARE(eqPageFrequencies(page->bands()), (QList<double>{62, 300, 1000, 2000, 4000, 8000}));
    // the band itself goes meanwhile: nothing changes, a notice says so
    script.meanwhile = [&page] { wait(page->onRemoveDo({1})); };
    script.typed = {QStringLiteral("500")};
    script.toasts.clear();
    wait(page->editFrequencyDo(1));
    QCOMPARE(eqPageFrequencies(page->bands()), (QList<double>{62, 1000, 2000, 4000, 8000}));
    QCOMPARE(script.toasts, QStringList{MyListBaseStore::changedTip()});
}

void EqPageTest::bandEditor()
{
    EqInputScript script;
    answerInputs(script);
    WvnEqGainEditor high(19.5, {});
    high.step(1);
    QCOMPARE(high.value(), 20.0);
    WvnEqGainEditor low(-20, {});
    low.step(-0.1);
    QCOMPARE(low.value(), -20.0);
    WvnEqGainEditor fine(0, {});
    for (int i = 0; i < 10; ++i)
        fine.step(0.1);
    QCOMPARE(fine.valueText(), QStringLiteral("1.00 db"));
    QCOMPARE(fine.value(), 1.0);

    // typed values: outside the range or no number is refused on the input page
    script.typed = {QStringLiteral("21"), QStringLiteral("abc"), QStringLiteral("nan"), QStringLiteral("-7.25")};
    wait(fine.typeValueDo());
    QCOMPARE(script.texts.last(), QStringLiteral("1.00"));
    QCOMPARE(script.tips.last(), QStringLiteral("请输入增益值，单位db, 范围在 [-20, +20]"));
    QCOMPARE(script.toasts, QStringList(3, QStringLiteral("输入值不符合要求，请重新输入")));
    QCOMPARE(fine.value(), -7.25);

    // from the gain bar's tag: the sheet titled "<hz> Hz", confirming sets the band
    wait(m_rig->store.setEnableEqualizer(true));
    auto page = openPage();
    page->editGain(3, QStringLiteral("1000.00 Hz"));
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("1000.00 Hz"));
    auto *editor = qobject_cast<WvnEqGainEditor *>(
        MySheets::get().top()->contentProperties().value(QStringLiteral("sheet")).value<QObject *>());
    QVERIFY(editor);
    editor->setTo(10);
    editor->cancel();
    QTRY_VERIFY(!MySheets::get().top());
    QCOMPARE(page->bands()[3].gain, 0.0);
    page->editGain(3, QStringLiteral("1000.00 Hz"));
    QTRY_VERIFY(MySheets::get().top());
    editor = qobject_cast<WvnEqGainEditor *>(
        MySheets::get().top()->contentProperties().value(QStringLiteral("sheet")).value<QObject *>());
    editor->setTo(-10);
    editor->confirm();
    QTRY_COMPARE(page->bands()[3].gain, -10.0);
    QTRY_COMPARE(m_rig->af(), QStringLiteral("equalizer=f=1000.00:g=-10.00"));
}

void EqPageTest::presetSheet()
{
    EqInputScript script;
    answerInputs(script);
    auto page = openPage();
    const auto openSheet = [&page]() -> WvnEqPresetSheet * {
        page->openPresets();
        if (!QTest::qWaitFor([] { return MySheets::get().top() != nullptr; }))
            return nullptr;
        return qobject_cast<WvnEqPresetSheet *>(
            MySheets::get().top()->contentProperties().value(QStringLiteral("sheet")).value<QObject *>());
    };
    WvnEqPresetSheet *sheet = openSheet();
    QVERIFY(sheet);
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("选择均衡器配置"));
    QVERIFY(sheet->selected(0));
    // a name left with cancel adds nothing; a typed one is appended and stored
    script.typed = {};
    QCOMPARE(wait(sheet->controller()->onAddTapDo()), std::optional(MyListCtrlBehavior_e::None));
    script.typed = {QString(), QStringLiteral("空的")};
    QCOMPARE(wait(sheet->controller()->onAddTapDo()), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(script.titles.last(), QStringLiteral("均衡器配置名称"));
    QCOMPARE(script.toasts.last(), QStringLiteral("请输入内容"));
    QCOMPARE(sheet->presets().size(), 2);
    QCOMPARE(MyEQPageListRead_c::decode(settingRow(WvnSettingKey::EQPageList).value_or(QString())).pages.size(), 2);
    // a rename is kept on the page, written with the next write
    script.typed = {QStringLiteral("人声")};
    wait(sheet->renameDo(0));
    QCOMPARE(page->presetName(), QStringLiteral("人声"));

    // choosing closes the sheet and applies the chosen preset's bands
    wait(m_rig->store.setEnableEqualizer(true));
    sheet->onItemTap(1);
    QTRY_COMPARE(settingRow(WvnSettingKey::EQList), QStringLiteral("[]"));
    QVERIFY(!MySheets::get().top());
    QCOMPARE(page->chosenIndex(), 1);
    QCOMPARE(page->presetName(), QStringLiteral("空的"));
    QVERIFY(page->bands().isEmpty());
    QCOMPARE(settingRow(WvnSettingKey::EQPageIndex), QStringLiteral("1"));
    QCOMPARE(m_rig->af(), QString());

    // every preset ticked: refused; the chosen last one removed: the first is chosen
    sheet = openSheet();
    QVERIFY(sheet);
    QCOMPARE(wait(sheet->onRemoveDo({0, 1})), std::optional(MyListCtrlBehavior_e::None));
    QCOMPARE(script.toasts.last(), QStringLiteral("至少需要保留一个"));
    wait(sheet->controller()->autoSave([sheet] { return sheet->onRemoveDo({1}); }));
    QCOMPARE(page->chosenIndex(), 0);
    const MyEQPageListRead_c stored = MyEQPageListRead_c::decode(settingRow(WvnSettingKey::EQPageList).value_or(QString()));
    QCOMPARE(stored.pages.size(), 1);
    QCOMPARE(stored.pages[0].name, QStringLiteral("人声"));
    MySheets::get().close(MySheets::get().top());
    QTRY_COMPARE(page->bands().size(), 7);
    QTRY_COMPARE(settingRow(WvnSettingKey::EQPageIndex), QStringLiteral("0"));

    // reordering keeps the chosen index as a position
    script.typed = {QStringLiteral("第二")};
    sheet = openSheet();
    wait(sheet->controller()->onAddTapDo());
    sheet->controller()->editOpen();
    sheet->controller()->dragItem(1, 0);
    MySheets::get().close(MySheets::get().top());
    QTRY_COMPARE(page->presetName(), QStringLiteral("第二"));
    QTRY_VERIFY(page->bands().isEmpty());

    // a preset goes while another's new name is typed: the one asked about is renamed
    sheet = openSheet();
    QVERIFY(sheet);
    script.meanwhile = [sheet] { wait(sheet->onRemoveDo({0})); };
    script.typed = {QStringLiteral("晚间")};
    wait(sheet->renameDo(1));
    QCOMPARE(sheet->presets().size(), 1);
    QCOMPARE(sheet->presets().first().name, QStringLiteral("晚间"));
}

void EqPageTest::unreadableStoredPresets()
{
    const QString good = JsonHelper::dump(MyEQConfigPage_c::builtIn()[0].toJson());
    const QString bad = QStringLiteral("{\"name\":\"坏的\",\"list\":7}");
    MyEQConfigPage_c second;
    second.name = QStringLiteral("第三");
    second.list = {MyEQConfigPage_c::band(440, 2)};
    const QString stored = QStringLiteral("[%1,%2,%3]").arg(good, bad, JsonHelper::dump(second.toJson()));
    QVERIFY(wait(WvnDataBase::setSingle(stored, WvnSettingKey::EQPageList)));
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("2"), WvnSettingKey::EQPageIndex)));
    QStringList toasts;
    connect(&MyPopup::get(), &MyPopup::toastShown, m_scope.get(), [&toasts](const QString &t) { toasts << t; });
    {
        LogCapture log;
        auto page = openPage();
        QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("json 解析错误")), 1);
        QCOMPARE(toasts, QStringList{"1 个均衡器配置无法读取，已原样保留"});
        QCOMPARE(page->presets().size(), 2);
        QCOMPARE(page->presetName(), QStringLiteral("第三"));
        QVERIFY(wait(page->setGainDo(0, 1)));
        // the unreadable preset is still there after the page wrote the list
        const Json again = JsonHelper::parse(settingRow(WvnSettingKey::EQPageList).value_or(QString()));
        QCOMPARE(again.size(), std::size_t(3));
        QCOMPARE(JsonHelper::dump(again[2]), JsonHelper::dump(JsonHelper::parse(bad)));
        QCOMPARE(settingRow(WvnSettingKey::EQPageIndex), QStringLiteral("1"));
    }
    // a row that is no list: the built-in preset, and the row is not written over
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("[{\"name\""), WvnSettingKey::EQPageList)));
    toasts.clear();
    auto page = openPage();
    QVERIFY(page->holdsPagelist());
    QCOMPARE(toasts, QStringList{"均衡器配置读取失败，本次修改不会覆盖已存的配置"});
    QCOMPARE(page->presetName(), QStringLiteral("自定义预设"));
    QVERIFY(wait(page->setGainDo(0, 4)));
    QCOMPARE(settingRow(WvnSettingKey::EQPageList), QStringLiteral("[{\"name\""));
    QCOMPARE(settingRow(WvnSettingKey::EQPageIndex), QStringLiteral("1"));
    QVERIFY(settingRow(WvnSettingKey::EQList)->contains(QStringLiteral("\"gain\":4.0")));
}

void EqPageTest::sheetsShowWithoutWarnings()
{
    MySheets::get().setOverlayReady(false);
    MyThemeStoreBase theme(false);
    MyGlobalStoreBase::setTheme_s(&theme);
    MyScale::get().setWindowSize(700, 1200);
    g_eqWarnings.clear();
    g_eqPrevious = qInstallMessageHandler(eqRecordWarnings);
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(kEqSheetWindow, QUrl());
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        QTRY_VERIFY(MySheets::get().overlayReady());
        // the popups' items hang under the window's item tree, not its object tree
        const auto shown = [&window](const QString &name) {
            QList<QQuickItem *> items{qobject_cast<QQuickWindow *>(window.get())->contentItem()};
            while (!items.isEmpty()) {
                QQuickItem *item = items.takeFirst();
                if (item->objectName() == name && item->isVisible())
                    return true;
                items << item->childItems();
            }
            return false;
        };
        auto page = openPage();
        page->editGain(0, QStringLiteral("31.00 Hz"));
        QTRY_VERIFY(MySheets::get().top());
        QTRY_VERIFY(shown(QStringLiteral("eqGainValue")));
        MySheets::get().back();
        QTRY_VERIFY(!MySheets::get().top());
        page->openPresets();
        QTRY_VERIFY(MySheets::get().top());
        QTRY_VERIFY(shown(QStringLiteral("eqPresets")));
        QTest::qWait(300); // its rows are built
        MySheets::get().back();
        QTRY_VERIFY(!MySheets::get().top());
    }
    qInstallMessageHandler(g_eqPrevious);
    MyGlobalStoreBase::resetForTests();
    QCOMPARE(g_eqWarnings, QStringList());
}

WVN_TEST_MAIN(EqPageTest)
#include "eq_page_test.moc"
