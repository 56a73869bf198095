// test-label: shell
// The title bar's decisions: the close button by the exit policy, the exit dialog's
// answers with and without "记住我的选择", and the window buttons, on a recording window.
#include "app/shell/window_frame.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/setting_keys/shell.h"
#include "support/memory_settings_rows.h"
#include "support/recording_window_layer.h"
#include "platform/window_effect.h"
#include "quillon/store/theme_store_base.h"
#include "store/shell/theme_store.h"
#include "support/test_support.h"

#include <QCloseEvent>
#include <QFile>
#include <QWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

class WindowFrameTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void closeFollowsThePolicy_data();
    void closeFollowsThePolicy();
    void windowManagerCloseFollowsThePolicy_data() { closeFollowsThePolicy_data(); }
    void windowManagerCloseFollowsThePolicy();
    void exitDialogAnswers_data();
    void exitDialogAnswers();
    void rememberedAnswerActsWithoutAskingNextTime();
    void windowButtons();
    void withoutStoresNothingHappens();
    void backgroundOnlyWithoutAWindowEffect();
    void frameFollowsTheEffectInForce();
};

namespace {
// A global store over rows in memory, on a recording window; closing the program is recorded.
struct FrameRig {
    MemorySettingsRows rows;
    RecordingWindowLayer layer;
    GlobalStore store;
    int closes = 0;
    explicit FrameRig(std::optional<QString> policy = std::nullopt)
    {
        if (policy)
            rows.rows.insert(WvnSettingKey::ExitAppBtnClickEventType, *policy);
        store.window = &layer;
        QCoro::waitFor(store.initDo(true));
        QCoreApplication::processEvents();
        layer.calls.clear();
        rows.writes.clear();
        MyGlobalStoreBase::setCloseHandler([this] { ++closes; });
    }
    ~FrameRig() { MyGlobalStoreBase::setCloseHandler({}); }
    AppStores stores()
    {
        AppStores s;
        s.global = &store;
        return s;
    }
};
AppStores themeOnly(ThemeStore *theme)
{
    AppStores s;
    s.theme = theme;
    return s;
}
} // namespace

void WindowFrameTest::cleanup()
{
    MyPopup::get().resetForTests();
    MySheets::get().resetForTests();
}

void WindowFrameTest::closeFollowsThePolicy_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("closes");
    QTest::newRow("ask") << "1" << true << false << 0;
    QTest::newRow("close the program") << "2" << false << false << 1;
    QTest::newRow("play in the background") << "3" << false << true << 0;
    QTest::newRow("no row asks") << QString() << true << false << 0;
}

void WindowFrameTest::closeFollowsThePolicy()
{
    QFETCH(QString, row);
    QFETCH(bool, asks);
    FrameRig rig(row.isNull() ? std::nullopt : std::optional<QString>(row));
    rig.layer.visible = true;
    WvnWindowFrame frame(rig.stores());
    QCOMPARE(frame.close(), asks);
    QTEST(!rig.layer.visible, "hidden");
    QTEST(rig.closes, "closes");
    // the policy is not changed by closing
    for (const auto &w : std::as_const(rig.rows.writes))
        QVERIFY(w.first != WvnSettingKey::ExitAppBtnClickEventType);
}

void WindowFrameTest::windowManagerCloseFollowsThePolicy()
{
    QFETCH(QString, row);
    QFETCH(bool, asks);
    FrameRig rig(row.isNull() ? std::nullopt : std::optional<QString>(row));
    rig.layer.visible = true;
    MySheets::get().setOverlayReady(true);
    WvnWindowFrame frame(rig.stores());
    QWindow window;
    window.installEventFilter(new WvnWindowCloseFilter(&frame, &window));
    // Alt+F4 or the taskbar's close reaches the window as a close event
    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
    QVERIFY(!close.isAccepted()); // the window is the policy's to hide or keep
    QTEST(!rig.layer.visible, "hidden");
    QTEST(rig.closes, "closes");
    MySheet *sheet = MySheets::get().top();
    QCOMPARE(sheet != nullptr, asks);
    if (asks)
        QCOMPARE(sheet->title(), QStringLiteral("退出应用"));
}

void WindowFrameTest::exitDialogAnswers_data()
{
    QTest::addColumn<bool>("hide");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("storedRow"); // empty: nothing written
    QTest::newRow("退出应用") << false << false << QString();
    QTest::newRow("退出应用, remembered") << false << true << QStringLiteral("2");
    QTest::newRow("后台播放") << true << false << QString();
    QTest::newRow("后台播放, remembered") << true << true << QStringLiteral("3");
}

void WindowFrameTest::exitDialogAnswers()
{
    QFETCH(bool, hide);
    QFETCH(bool, remember);
    QFETCH(QString, storedRow);
    FrameRig rig;
    rig.layer.visible = true;
    // the stored row is written before the program ends or hides
    int writesWhenActing = -1;
    MyGlobalStoreBase::setCloseHandler([&] { ++rig.closes; writesWhenActing = int(rig.rows.writes.size()); });
    WvnWindowFrame frame(rig.stores());
    // asked on the kit's alert sheet: its switch, then one of its two buttons
    MySheets::get().setOverlayReady(true);
    frame.askExit();
    MySheet *sheet = MySheets::get().top();
    QVERIFY(sheet);
    QCOMPARE(sheet->title(), QStringLiteral("退出应用"));
    QCOMPARE(sheet->optionText(), QStringLiteral("记住我的选择"));
    QCOMPARE(sheet->textCancel(), QStringLiteral("退出应用"));
    QCOMPARE(sheet->textConfirm(), QStringLiteral("后台播放"));
    QVERIFY(!sheet->optionValue());
    sheet->setOptionValue(remember);
    if (hide)
        sheet->confirm();
    else
        sheet->cancel();
    QVERIFY(MySheets::get().sheets().isEmpty());
    QTRY_VERIFY(rig.closes == 1 || !rig.layer.visible);
    QCOMPARE(rig.closes, hide ? 0 : 1);
    QCOMPARE(rig.layer.visible, !hide);
    if (!hide)
        QCOMPARE(writesWhenActing, remember ? 1 : 0);
    if (storedRow.isEmpty()) {
        QVERIFY(rig.rows.writes.isEmpty());
        QCOMPARE(rig.store.exitPolicyCode(), int(ExitAppBtnClickEventType_e::AskForUser));
    } else {
        QCOMPARE(rig.rows.rows.value(WvnSettingKey::ExitAppBtnClickEventType), storedRow);
    }
}

void WindowFrameTest::rememberedAnswerActsWithoutAskingNextTime()
{
    FrameRig rig;
    rig.layer.visible = true;
    WvnWindowFrame frame(rig.stores());
    QVERIFY(frame.close());
    QCoro::waitFor(frame.answerExit(true, true));
    QVERIFY(!rig.layer.visible);
    rig.layer.visible = true;
    QVERIFY(!frame.close()); // hides at once
    QVERIFY(!rig.layer.visible);
    QCOMPARE(rig.closes, 0);
}

void WindowFrameTest::windowButtons()
{
    FrameRig rig;
    WvnWindowFrame frame(rig.stores());
    QSignalSpy changed(&frame, &WvnWindowFrame::changed);
    frame.toggleMaximize();
    frame.toggleMaximize(); // a maximised window is restored
    frame.minimize();
    frame.startDrag();
    QCOMPARE(rig.layer.calls, (QStringList{"maximize", "restore", "minimize", "drag"}));

    // pinning keeps what the window manager granted, with its tip
    frame.togglePin();
    QTRY_VERIFY(frame.isAlwaysTop());
    // the snack bar, for a second and a half, not a toast
    QTRY_VERIFY(MyPopup::get().snackBar());
    QCOMPARE(MyPopup::get().snackBar()->title(), QStringLiteral("窗口已置顶"));
    QCOMPARE(MyPopup::get().snackBar()->durationMs(), GlobalStore::pinnedTipMs);
    QVERIFY(MyPopup::get().slotText().isEmpty());
    QVERIFY(changed.count() > 0);
    frame.togglePin();
    QTRY_VERIFY(!frame.isAlwaysTop());
    rig.layer.grantsOnTop = false;
    frame.togglePin();
    QTRY_COMPARE(rig.rows.rows.value(WvnSettingKey::AlwaysTopWindow), QStringLiteral("false"));
    QVERIFY(!frame.isAlwaysTop());
}

void WindowFrameTest::withoutStoresNothingHappens()
{
    WvnWindowFrame frame(AppStores{});
    QVERIFY(frame.close()); // asks: the dialog's answers then do only what they can
    QVERIFY(frame.showTitleBar());
    QVERIFY(frame.paintsBackground());
    QVERIFY(frame.backgroundImage().isEmpty());
    frame.toggleMaximize();
    frame.togglePin();
}

void WindowFrameTest::backgroundOnlyWithoutAWindowEffect()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("bg.png"));
    ThemeStore theme(false);
    const bool night = !theme.isLight();
    MyThemeBackgroundImg_c set;
    set.img = MySrcImage_c(picture, MySrcInfo_c(MySrcType_e::Local));
    (night ? theme.nightBackgroundImg : theme.lightBackgroundImg) = set;
    WvnWindowFrame frame(themeOnly(&theme));
    // a picture whose file is missing paints nothing in its place
    QVERIFY(frame.backgroundImage().isEmpty());
    QFile f(picture);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    QCOMPARE(frame.backgroundImage(), QUrl::fromLocalFile(picture));
    QVERIFY(frame.paintsBackground());
}

void WindowFrameTest::frameFollowsTheEffectInForce()
{
    using S = MyThemeWindowBackgroundStyle_e;
    MemorySettingsRows rows;
    ThemeStore theme(true);
    QCoro::waitFor(theme.initDo());
    MyGlobalStoreBase::setTheme_s(&theme);
    QWindow window;
    bool compositor = true;
    QtWindowEffectLayer layer(&window, [&compositor] { return compositor; });
    theme.effectLayer = &layer;
    QCoro::waitFor(theme.useNight());
    WvnWindowFrame frame(themeOnly(&theme));
    QVERIFY(frame.paintsBackground());
    // chosen in a running program started without one: it waits for the next start, so
    // the window keeps its colour and the frame keeps painting the night background
    QCoro::waitFor(theme.setWindowBackgroundStyle(S::Transparent));
    QCOMPARE(layer.applied().kind, WindowEffectKind_e::Disabled);
    QVERIFY(frame.paintsBackground());
    QVERIFY(frame.animatesRoutes());
    // started with it under a compositor: the window is see-through and the frame paints nothing
    theme.appliedWindowBackgroundStyle = S::Transparent;
    QCoro::waitFor(theme.updateWindowBackgroundStyle());
    QCOMPARE(layer.applied().kind, WindowEffectKind_e::Transparent);
    QVERIFY(!frame.paintsBackground());
    QVERIFY(!frame.animatesRoutes());
    // a blurred kind has no form here: nothing is in force, the frame paints
    QCoro::waitFor(theme.setWindowBackgroundStyle(S::Acrylic));
    QCOMPARE(layer.applied().kind, WindowEffectKind_e::Disabled);
    QVERIFY(frame.paintsBackground());
    // no compositor: transparency cannot show, the frame paints
    compositor = false;
    QCoro::waitFor(theme.setWindowBackgroundStyle(S::Transparent));
    QVERIFY(frame.paintsBackground());
    theme.effectLayer = nullptr;
    MyGlobalStoreBase::resetForTests();
}

WVN_TEST_MAIN(WindowFrameTest)
#include "window_frame_test.moc"
