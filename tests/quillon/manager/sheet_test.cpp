// test-label: uikit
#include "quillon/componets/global/input.h"
#include "quillon/componets/global/kit.h"
#include "quillon/componets/global/scale.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/sheet.h"
#include "support/test_support.h"

#include <QSignalSpy>

namespace {

// the scale at factor 1 on a window of w by h pixels, no theme store: view = window
void window(double w, double h)
{
    // Setting the window size leaves the factor alone, so the two are set separately.
    MyScale::get().setFactor(1);
    MyScale::get().setWindowSize(w, h);
}

MySheet *top() { return MySheets::get().top(); }

} // namespace

// Checks the sheets and alerts, the setting rows they show and the text input used in forms. A
// show call returns a task that becomes ready when the sheet closes and holds the result;
// meanwhile the test works the sheet through top(), as a user's taps would. MySheets and MyScale
// are shared singletons, so init resets the sheets, marks the overlay as ready and sets a 1000 x
// 2000 window. Delays run on a ManualClock. The size and setting rules are static functions
// checked with plain numbers.
class SheetTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sheetSizes_data();
    void sheetSizes();
    void openSheetFollowsAResize();
    void alertBox_data();
    void alertBox();
    void nothingOpensWithoutALayer();
    void alertButtonsAndResult();
    void weakReferencesOutliveAClosedSheet();
    void asyncConfirmIgnoresTapsWhileRunning();
    void undismissibleAlertIgnoresOutsideTaps();
    void selectSimpleKeepsOpenOnFalse();
    void selectSimpleMarksDefaultAndSelection();
    void listInfoLoadsAfterHalfASecond();
    void launchUrlOpensOnlyWebAddresses();
    void colorSheetReportsEveryChange();
    void leadingPalette();
    void trailingInTitleAboveThirtyUnits();
    void switchRowsFlipAndReport();
    void controllerShowsRowsOnNotify();
    void boundRowsFollowTheirStore();
    void inputFlushes();
    void inputPattern();
    void dropdownEntriesAndMenu();
    void adaptiveThreshold();
    void switchTextFromTheEnd();

private:
    std::unique_ptr<ManualClock> m_clock;
};

void SheetTest::init()
{
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    MySheets::get().resetForTests();
    // Without a ready overlay the show calls return finished tasks and top() stays null.
    MySheets::get().setOverlayReady(true);
    window(1000, 2000);
}

void SheetTest::cleanup()
{
    // The sheets are reset while the manual clock is still installed, and the clock is uninstalled
    // before it is destroyed.
    MySheets::get().resetForTests();
    MyLinkOpener_c::setOpener({});
    Clock::install(nullptr);
    m_clock.reset();
}

void SheetTest::sheetSizes_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("autoHeight");
    QTest::addColumn<double>("maxHeight");
    // The limit is measured in units, h / factor. From 1200 on the automatic height is 0.7 of the
    // window, 1200 x 0.7 = 840; below that it is 0.9, the same share as the maximum height.
    QTest::newRow("exactly 1200 units: 0.7") << 1.0 << 1200.0 << 840.0 << 1080.0;
    QTest::newRow("just under 1200 units: 0.9") << 1.0 << 1199.0 << 1079.1 << 1079.1;
    // 600 px at factor 0.5 are 1200 units, so 0.7 applies: 600 x 0.7 = 420. At 599 px the share
    // jumps to 0.9, which makes the lower window's sheet the taller one.
    QTest::newRow("scaled: 1200 units are 600 px") << 0.5 << 600.0 << 420.0 << 540.0;
    QTest::newRow("scaled, just under") << 0.5 << 599.0 << 539.1 << 539.1;
}

void SheetTest::sheetSizes()
{
    QFETCH(double, factor);
    QFETCH(double, h);
    QFETCH(double, autoHeight);
    QFETCH(double, maxHeight);
    MyScale::get().setFactor(factor);
    MyScale::get().setWindowSize(800, h);
    const MySize_c a = MySheetRules::bottomSheetAutoSize(h);
    const MySize_c m = MySheetRules::bottomSheetMaxSize(h);
    QCOMPARE(a.height, autoHeight);
    // The width is 0.9 of the 800 px window in both sizes, whatever the height.
    QCOMPARE(a.width, 720.0);
    QCOMPARE(m.height, maxHeight);
    QCOMPARE(m.width, 720.0);
}

void SheetTest::openSheetFollowsAResize()
{
    MyBottomSheetOptions o;
    // The sheet keeps the builder, not a size, and this lets it work out its size again when the
    // window changes.
    o.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    auto shown = MySheets::showBottomSheet(QStringLiteral("t"), QUrl(), std::move(o));
    MySheet *sheet = top();
    QVERIFY(sheet);
    QCOMPARE(sheet->panelHeight(), 1800.0);
    QSignalSpy resized(sheet, &MySheet::sizeChanged);
    // the window made smaller while the sheet is open (a sheet opened just before a resize too)
    window(600, 1000);
    // 0.9 of the new 1000 px height, and below it 0.9 of the new 600 px width.
    QCOMPARE(sheet->panelHeight(), 900.0);
    QCOMPARE(sheet->panelWidth(), 540.0);
    QVERIFY(!resized.isEmpty());
    sheet->cancel();
    QVERIFY(shown.isReady());
}

void SheetTest::alertBox_data()
{
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("H");
    QTest::addColumn<double>("C");
    QTest::addColumn<double>("least");
    // The panel may take H = 0.9 h. The rows fit a content limit of H - 500, raised to at least
    // 400 and then cut to H; the least content height is 160 or that limit, whichever is smaller.
    // Here 900 - 500 = 400.
    QTest::newRow("1000") << 1000.0 << 900.0 << 400.0 << 160.0;
    QTest::newRow("2000") << 2000.0 << 1800.0 << 1300.0 << 160.0;
    QTest::newRow("800: raised to 400") << 800.0 << 720.0 << 400.0 << 160.0;
    // H is 360, so H - 500 is negative and is raised to 400, which the panel cannot hold. The cut
    // to H must therefore come after the raise.
    QTest::newRow("400: raised, then cut to H") << 400.0 << 360.0 << 360.0 << 160.0;
    QTest::newRow("150: least height follows C") << 150.0 << 135.0 << 135.0 << 135.0;
}

void SheetTest::alertBox()
{
    QFETCH(double, h);
    QFETCH(double, H);
    QFETCH(double, C);
    QFETCH(double, least);
    const MyAlertBox_c b = MySheetRules::alertBox(h);
    QCOMPARE(b.maxPanelHeight, H);
    QCOMPARE(b.contentMax, C);
    QCOMPARE(b.contentMin, least);
}

void SheetTest::nothingOpensWithoutALayer()
{
    MySheets::get().setOverlayReady(false);
    auto alert = MySheets::showAlert(QStringLiteral("t"));
    // The task is finished on return, so a caller awaiting it is not left hanging, and its result
    // is empty.
    QVERIFY(alert.isReady());
    QVERIFY(!QCoro::waitFor(std::move(alert)).has_value());
    auto sheet = MySheets::showSelectSimple({1, 2}, QStringLiteral("t"), [](const QVariant &v) { return v.toString(); });
    QVERIFY(sheet.isReady());
    QVERIFY(!top());
}

void SheetTest::alertButtonsAndResult()
{
    // neither action: one " 关闭 " button that closes, no result
    auto plain = MySheets::showAlert(QStringLiteral("提示"), {.contentStr = QStringLiteral("正文")});
    QVERIFY(top());
    QCOMPARE(top()->kind(), MySheet::Kind::Alert);
    QCOMPARE(top()->textCancel(), QStringLiteral(" 关闭 "));
    QVERIFY(!top()->hasConfirm());
    QCOMPARE(top()->panelHeight(), 1800.0);
    top()->cancel();
    QVERIFY(plain.isReady());
    QVERIFY(!QCoro::waitFor(std::move(plain)).has_value());

    // with onConfirm: " 确定 " and " 取消 "; the action runs once, the alert stays until it closes itself
    int runs = 0;
    MyAlertOptions o;
    // The returned value becomes the alert's result, but it is handed out when the alert closes,
    // not when the button is pressed.
    o.onConfirm = [&]() -> std::optional<QVariant> {
        ++runs;
        return QVariant(42);
    };
    auto confirm = MySheets::showAlert(QStringLiteral("删除？"), o);
    QCOMPARE(top()->textConfirm(), QStringLiteral(" 确定 "));
    QCOMPARE(top()->textCancel(), QStringLiteral(" 取消 "));
    top()->confirm();
    QCOMPARE(runs, 1);
    QVERIFY(!confirm.isReady());
    // Going back after a confirmation does not lose the stored result.
    MySheets::get().back();
    QVERIFY(confirm.isReady());
    QCOMPARE(QCoro::waitFor(std::move(confirm)), std::optional<QVariant>(42));
}

// Awaiting a sheet's close holds a weak reference to it that is given back once: a
// reference given back twice frees the count the sheet and every other QPointer to it
// still use (AddressSanitizer sees the guard below read freed memory).
void SheetTest::weakReferencesOutliveAClosedSheet()
{
    auto showing = MySheets::showBottomSheet(QStringLiteral("扫描歌曲"), QUrl(QStringLiteral("qrc:/x.qml")), {});
    // The QPointer turns null when the sheet is destroyed, so the test can watch the deletion
    // without owning the sheet.
    QPointer<MySheet> guard(top());
    QVERIFY(guard);
    MySheets::get().back();
    QVERIFY(showing.isReady());
    QCoro::waitFor(std::move(showing));
    // The deletion is deferred, so QTRY_VERIFY runs the event loop until it has happened.
    QTRY_VERIFY(guard.isNull()); // the sheet goes later
}

void SheetTest::asyncConfirmIgnoresTapsWhileRunning()
{
    int runs = 0;
    MyAlertOptions o;
    o.onConfirmAsync = [&]() -> QCoro::Task<std::optional<QVariant>> {
        ++runs;
        co_await Clock::sleep(std::chrono::milliseconds(1000));
        co_return QVariant(QStringLiteral("done"));
    };
    o.onConfirm = [&]() -> std::optional<QVariant> {
        // Adding 100 makes a wrong call visible: the count checked below would no longer be 1.
        runs += 100; // the asynchronous action wins
        return std::nullopt;
    };
    auto alert = MySheets::showAlert(QStringLiteral("同步"), o);
    MySheet *s = top();
    // The action runs up to its sleep inside this call, so the button is busy and the count is 1
    // before the clock moves.
    s->confirm();
    QVERIFY(s->confirmBusy());
    s->confirm();
    QCOMPARE(runs, 1);
    m_clock->advance(1000);
    QVERIFY(!s->confirmBusy());
    // Dismissing after the action has finished still gives its value as the result.
    s->dismiss();
    QCOMPARE(QCoro::waitFor(std::move(alert)), std::optional<QVariant>(QStringLiteral("done")));
}

void SheetTest::undismissibleAlertIgnoresOutsideTaps()
{
    auto alert = MySheets::showAlert(QStringLiteral("用户协议"), {.enableDismissible = false});
    // dismiss() takes the path of a tap outside, which enableDismissible turns off, while cancel()
    // takes the path of the button and ignores that option.
    top()->dismiss();
    QVERIFY(!alert.isReady());
    top()->cancel(); // the buttons still work
    QVERIFY(alert.isReady());
}

void SheetTest::selectSimpleKeepsOpenOnFalse()
{
    QList<QVariant> asked;
    bool answerFalse = true;
    MySelectSimpleOptions o;
    // The callback decides whether the choice counts: false keeps the sheet open, and an empty
    // optional accepts the value and closes it.
    o.onTap = [&](const QVariant &v) -> QCoro::Task<std::optional<bool>> {
        asked << v;
        if (answerFalse)
            co_return false;
        co_return std::nullopt;
    };
    auto choice = MySheets::showSelectSimple({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("选择"),
        [](const QVariant &v) { return v.toString(); }, o);
    top()->tapRow(1);
    QVERIFY(!choice.isReady());
    QVERIFY(top());
    answerFalse = false; // none takes the value
    top()->tapRow(0);
    QVERIFY(choice.isReady());
    // The refused tap on the second row was also passed to the callback, so both values are listed
    // in the order of the taps.
    QCOMPARE(asked, (QList<QVariant>{QStringLiteral("b"), QStringLiteral("a")}));
    QCOMPARE(QCoro::waitFor(std::move(choice)), std::optional<QVariant>(QStringLiteral("a")));

    // closed without a choice: none
    auto dismissed = MySheets::showSelectSimple({1}, QStringLiteral("选择"), [](const QVariant &v) { return v.toString(); });
    top()->dismiss();
    QVERIFY(!QCoro::waitFor(std::move(dismissed)).has_value());
}

void SheetTest::selectSimpleMarksDefaultAndSelection()
{
    const auto name = [](const QVariant &v) { return QStringLiteral("第%1项").arg(v.toInt()); };
    MySelectSimpleOptions o;
    // The default and the selection are given as values, not as row numbers. Value 2 adds the
    // suffix to the title of row 1, and value 3 marks row 2.
    o.defaultValue = 2;
    o.selectValue = 3;
    o.toInfoCross = [](const QVariant &v) { return QStringLiteral("说明%1").arg(v.toInt()); };
    auto choice = MySheets::showSelectSimple({1, 2, 3}, QStringLiteral("选择"), name, o);
    const QList<MySettingListItemData_c> rows = top()->controller()->list();
    QCOMPARE(rows[1].title, QStringLiteral("第2项（默认）"));
    QCOMPARE(rows[0].title, QStringLiteral("第1项"));
    QCOMPARE(rows[2].infoCross, QStringLiteral("说明3"));
    QCOMPARE(top()->selectedRows(), QList<int>{2});
    top()->tapRow(2); // the current choice is still a choice
    QCOMPARE(QCoro::waitFor(std::move(choice)), std::optional<QVariant>(3));

    // With selectAll no row is marked, although selectValue is still 3 in the same options.
    o.selectAll = true;
    auto all = MySheets::showSelectSimple({1, 2, 3}, QStringLiteral("选择"), name, o);
    QVERIFY(top()->selectedRows().isEmpty());
    MySheets::get().back();
}

void SheetTest::listInfoLoadsAfterHalfASecond()
{
    // The loader has its rows at once, so the wait seen below comes from the sheet, which keeps
    // the placeholder rows for 500 ms.
    auto sheet = MySheets::showListInfo([]() -> QCoro::Task<QList<MySettingListItemData_c>> {
        MySettingListItemData_c known, unknown;
        known.title = QStringLiteral("格式");
        known.infoCross = QStringLiteral("FLAC");
        unknown.title = QStringLiteral("码率");
        co_return QList<MySettingListItemData_c>{known, unknown};
    }, QStringLiteral("歌曲信息"));
    MySimpleListController *c = top()->controller();
    QVERIFY(c->isAllShimmer());
    m_clock->advance(499);
    QVERIFY(c->isAllShimmer());
    m_clock->advance(1);
    QVERIFY(!c->isAllShimmer());
    QCOMPARE(c->count(), 2);
    QCOMPARE(c->list()[0].infoCross, QStringLiteral("FLAC"));
    // The second row came without an infoCross, and the sheet fills in the text for unknown.
    QCOMPARE(c->list()[1].infoCross, QStringLiteral("『未知』"));
    MySheets::get().back();
    QVERIFY(sheet.isReady());
}

void SheetTest::launchUrlOpensOnlyWebAddresses()
{
    QList<QUrl> opened;
    MyLinkOpener_c::setOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });
    auto web = MySheets::showLaunchUrl(QStringLiteral("https://example.com/a"), QStringLiteral("帮助"));
    QCOMPARE(top()->title(), QStringLiteral("即将跳转浏览器访问"));
    // The first line shows the address and the second the description. Without a description the
    // address stands in both lines, as the file link below shows.
    QCOMPARE(top()->contentStr(), QStringLiteral("•『https://example.com/a』\n• 帮助"));
    QCOMPARE(top()->textCancel(), QStringLiteral(" 取消 "));
    top()->confirm();
    QVERIFY(web.isReady()); // confirming closes it
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});

    auto file = MySheets::showLaunchUrl(QStringLiteral("file:///etc/passwd"));
    QCOMPARE(top()->contentStr(), QStringLiteral("•『file:///etc/passwd』\n• file:///etc/passwd"));
    // Confirming a refused address closes the sheet as usual, but the opener is not called, so the
    // count stays at 1.
    top()->confirm();
    QVERIFY(file.isReady());
    QCOMPARE(opened.size(), 1);
}

void SheetTest::colorSheetReportsEveryChange()
{
    QList<QColor> reported;
    auto sheet = MySheets::showSelectColor(Qt::red, [&](const QColor &c) { reported << c; },
        {Qt::red, Qt::green, Qt::blue, Qt::black, Qt::white, Qt::gray}, QStringLiteral("颜色"));
    QCOMPARE(top()->panelHeight(), 1800.0); // the largest size
    // Six recent colours are passed in and five are offered.
    QCOMPARE(top()->recentColors().size(), 5);
    // Each pick is reported at once and the sheet stays open, so two picks give two reports before
    // it is closed.
    top()->pickColor(Qt::blue);
    top()->pickColor(Qt::green);
    QCOMPARE(reported, (QList<QColor>{Qt::blue, Qt::green}));
    MySheets::get().back();
    QVERIFY(sheet.isReady());
}

void SheetTest::leadingPalette()
{
    QCOMPARE(MySettingRules::leadingColor(0).rgba(), 0xFF05D676u);
    QCOMPARE(MySettingRules::leadingColor(7).rgba(), 0xFFFFE177u);
    // The palette has eight colours and the index wraps both ways: 8 gives colour 0 and -1 gives
    // colour 7. In C++ -1 % 8 is -1, so a plain remainder would not do for negative numbers.
    QCOMPARE(MySettingRules::leadingColor(8).rgba(), 0xFF05D676u);
    QCOMPARE(MySettingRules::leadingColor(-1).rgba(), 0xFFFFE177u);
}

void SheetTest::trailingInTitleAboveThirtyUnits()
{
    // Exactly 30 units still leave the trailing part at the end of the row; the 31st moves it into
    // the title.
    const QString thirty(30, u'说');
    QVERIFY(!MySettingListItemData_c::buildSwitchBool(true, QStringLiteral("t"), {}, thirty).isTrailingInTitle);
    QVERIFY(MySettingListItemData_c::buildSwitchBool(true, QStringLiteral("t"), {}, thirty + u'.').isTrailingInTitle);
    // UTF-16 units: 15 characters outside the basic plane are 30 units
    QString astral;
    // Each of these characters is a surrogate pair in UTF-16, so 15 of them give a QString size of
    // 30, just within the limit.
    for (int i = 0; i < 15; ++i)
        astral += QString::fromUcs4(U"\U0001F3B5");
    QVERIFY(!MySettingListItemData_c::buildSwitchText(QString(), QStringLiteral("t"), {}, astral).isTrailingInTitle);
    QVERIFY(!MySettingListItemData_c::buildSwitchBool(false, QStringLiteral("t"), {}).isTrailingInTitle);
    // a page row keeps its arrow at the end, however long the explanation
    QVERIFY(!MySettingListItemData_c::buildPageRoute(QStringLiteral("t"), QStringLiteral("/r"), thirty + thirty)
                 .isTrailingInTitle);
}

void SheetTest::switchRowsFlipAndReport()
{
    QList<bool> got;
    MySimpleListController c({MySettingListItemData_c::buildSwitchBool(false, QStringLiteral("a"),
                                  [&](bool v) { got << v; }),
                                 MySettingListItemData_c::buildSwitchBool(true, QStringLiteral("b"),
                                     [&](bool v) { got << v; })},
        false);
    c.tap(0);
    c.tap(1);
    // There is no row 5, so this tap is ignored and the list below holds two reports, each with
    // the flipped value of its row.
    c.tap(5);
    QCOMPARE(got, (QList<bool>{true, false}));
}

namespace {
// a store as the rows see one: values and a change notice
class LevelStore : public QObject {
    Q_OBJECT
public:
    bool on = false;
    int level = 1;
signals:
    // The fields are plain, so a test that sets them must also emit this for the bound rows to
    // read them again.
    void changed();
};
} // namespace

void SheetTest::boundRowsFollowTheirStore()
{
    // Held by pointer so that the store can be destroyed while the controller and its rows live
    // on.
    auto store = std::make_unique<LevelStore>();
    const QStringList names{QStringLiteral("低"), QStringLiteral("中"), QStringLiteral("高")};
    MySimpleListController c({MySettingListItemData_c::buildSwitchBoolGetBuilder<LevelStore>(store.get(),
                                  [](LevelStore *s) { return s->on; }, QStringLiteral("开关"),
                                  [](LevelStore *s) {
                                      // The callback changes the store, not the row; the row
                                      // learns its new state from the store's notice.
                                      s->on = !s->on;
                                      emit s->changed();
                                  }),
                                 MySettingListItemData_c::buildSwitchTextGetBuilder<LevelStore>(store.get(),
                                     {0, 1, 2}, [](LevelStore *s) { return QVariant(s->level); },
                                     QStringLiteral("档位"),
                                     [](LevelStore *s, const QVariant &v) {
                                         s->level = v.toInt();
                                         emit s->changed();
                                     },
                                     [names](const QVariant &v) { return names.value(v.toInt()); })},
        false);
    // Fetches the rows anew on each call, since an earlier copy would not show later changes.
    const auto row = [&c](int i) { return c.rowsVariant().at(i).value<MySettingListItemData_c>(); };
    QSignalSpy changed(&c, &MySimpleListController::changed);
    QCOMPARE(row(1).trailingText, QStringLiteral("中"));

    // changed elsewhere: the rows show it; a notice without a change notifies nothing
    store->on = true;
    store->level = 2;
    emit store->changed();
    // Both rows changed, but one notice from the store gives one signal from the controller.
    QCOMPARE(changed.size(), 1);
    QVERIFY(row(0).switchValue);
    QCOMPARE(row(1).trailingText, QStringLiteral("高"));
    emit store->changed();
    // The values are the same as before, so this notice is not passed on.
    QCOMPARE(changed.size(), 1);

    // the switch row acts on the store, and shows what the store then holds
    c.tap(0);
    QVERIFY(!store->on);
    QVERIFY(!row(0).switchValue);

    // the text row asks with the choice sheet, the current choice marked
    c.tap(1);
    MySheet *sheet = MySheets::get().top();
    QVERIFY(sheet);
    QCOMPARE(sheet->title(), QStringLiteral("档位"));
    // The store's level is 2, the third of the values 0, 1 and 2, so row 2 is marked.
    QCOMPARE(sheet->selectedRows(), QList<int>{2});
    sheet->tapRow(0);
    // Waits in the event loop until the sheet has left the list, before the store is checked for
    // the new level.
    QTRY_VERIFY(MySheets::get().sheets().isEmpty());
    QCOMPARE(store->level, 0);
    QCOMPARE(row(1).trailingText, QStringLiteral("低"));

    // a row outlives its store: it keeps what it showed
    store.reset();
    // The rows are refreshed with their store gone. The getter must not run on the dead object, so
    // the last text stays.
    c.notify();
    QCOMPARE(row(1).trailingText, QStringLiteral("低"));
}

void SheetTest::controllerShowsRowsOnNotify()
{
    MySimpleListController c({}, true);
    QSignalSpy changed(&c, &MySimpleListController::changed);
    MySettingListItemData_c row;
    row.title = QStringLiteral("新");
    // Replaces the rows without showing them, so several changes can be made before one notice.
    c.update_list({row});
    QCOMPARE(c.count(), 0); // not until notified
    QCOMPARE(changed.size(), 0);
    // Called without an argument this ends the placeholder state and shows the waiting row, with a
    // single signal for both.
    c.setIsAllShimmer();
    QCOMPARE(c.count(), 1);
    QVERIFY(!c.isAllShimmer());
    QCOMPARE(changed.size(), 1);
}

void SheetTest::inputFlushes()
{
    MyTextBox box;
    box.setValue(QStringLiteral("已有"));
    MyInputBase input;
    QSignalSpy edited(&input, &MyInputBase::edited);
    // classBegin and componentComplete are the steps QML takes around setting the properties. The
    // setters between them report nothing, so the first report comes with box and limit both in
    // place.
    input.classBegin();
    input.setTextObj(&box);
    input.setCountMaxLimit(50);
    QCOMPARE(edited.size(), 0);
    input.componentComplete();
    // onChanged once at build, with the box's text, before any typing
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.at(0).at(0).toString(), QStringLiteral("已有"));
    QCOMPARE(input.counterText(), QStringLiteral("2/50"));

    const QString fiftyOne(51, u'字');
    input.flushInput(fiftyOne);
    // The limit feeds the counter and does not cut the text: the box holds all 51 characters.
    QCOMPARE(box.value(), fiftyOne); // typing past the limit is kept
    QCOMPARE(input.countNum(), 51);
    QCOMPARE(input.counterText(), QStringLiteral("51/50"));
    input.flushInput(QString::fromUcs4(U"\U0001F3B5"));
    QCOMPARE(input.countNum(), 2); // UTF-16 units

    // the form fills its box after the input was built (a page given its record late):
    // the input shows it, as if built with it; its own writes are not taken back
    QSignalSpy shown(&input, &MyInputBase::initialTextChanged);
    edited.clear();
    // Written to the box from outside, so the input takes it as a new initial text and reports it
    // once through each signal.
    box.setValue(QStringLiteral("晴天"));
    QCOMPARE(input.initialText(), QStringLiteral("晴天"));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(edited.size(), 1);
    QCOMPARE(input.counterText(), QStringLiteral("2/50"));
    // This text goes from the input to the box. If the box's change came back as an outside one,
    // the initial text would be replaced while the user types.
    input.flushInput(QStringLiteral("晴天2"));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(input.initialText(), QStringLiteral("晴天"));

    MyInputBase noLimit;
    noLimit.componentComplete();
    // With no limit set there is nothing to count against, and the counter text is empty.
    QCOMPARE(noLimit.counterText(), QString());
}

void SheetTest::inputPattern()
{
    MyTextBox box;
    MyInputBase input;
    input.setTextObj(&box);
    input.componentComplete();
    QVERIFY(input.isFormat()); // no pattern: always valid
    // Takes 1 to 1000 characters of any kind, line breaks included, so the empty text below is the
    // failing case.
    input.setRegex(QStringLiteral("^[\\w\\W]{1,1000}$"));
    input.flushInput(QString());
    QVERIFY(!input.isFormat());
    // A text that fails the pattern still reaches the box, so whoever reads the box has to ask
    // isFormat() as well.
    QCOMPARE(box.value(), QString()); // still written
    input.flushInput(QStringLiteral("x"));
    QVERIFY(input.isFormat());
    input.setRegex(QStringLiteral("\\d")); // unanchored search
    // The pattern matches the 3 in the middle; to check the whole text it would need ^ and $.
    input.flushInput(QStringLiteral("ab3c"));
    QVERIFY(input.isFormat());
}

void SheetTest::dropdownEntriesAndMenu()
{
    // The first value is an invalid QVariant, the automatic choice, and its entry gets the default
    // suffix.
    const QVariantList values{QVariant(), 1, 2};
    QCOMPARE(MySettingRules::dropdownEntries(values, {QStringLiteral("自动"), QStringLiteral("一"), QStringLiteral("二")}),
        (QStringList{QStringLiteral("自动（默认）"), QStringLiteral("一"), QStringLiteral("二")}));
    QCOMPARE(MySettingRules::indexOf(values, 2), 2);
    QCOMPARE(MySettingRules::indexOf(values, 9), -1); // marks no entry
    MyScale::get().setFactor(1);
    // The menu height stops at 700 at factor 1. A window of 800 gives 600, which is below that
    // cap.
    QCOMPARE(MySettingRules::dropdownMenuMaxHeight(2000), 700.0);
    QCOMPARE(MySettingRules::dropdownMenuMaxHeight(800), 600.0);
}

void SheetTest::adaptiveThreshold()
{
    // The limit is three times the second number: 3 x 250 = 750. Below it the dropdown is used,
    // and from 750 on it is not.
    QVERIFY(MySettingRules::useDropdown(749, 250));
    QVERIFY(!MySettingRules::useDropdown(750, 250));
}

void SheetTest::switchTextFromTheEnd()
{
    // The value 1 stands at both ends, so the result shows which end the search starts from: the
    // last match wins, and a value not in the list gives an empty text.
    const QVariantList values{1, 2, 1};
    const QStringList texts{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
    QCOMPARE(MySettingRules::switchTextOf(values, texts, 1), QStringLiteral("丙"));
    QCOMPARE(MySettingRules::switchTextOf(values, texts, 3), QString());
}

WVN_TEST_MAIN(SheetTest)
#include "sheet_test.moc"
