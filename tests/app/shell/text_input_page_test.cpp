// test-label: shell
// The text input page's controller: the argument taken once, confirm by the callbacks
// (the page closes only when the caller does, or with the text when none is given),
// the busy state of an asynchronous confirm, and the layout thresholds.
#include "app/shell/route_table.h"
#include "app/shell/text_input_page.h"
#include "quillon/manager/route.h"
#include "quillon/store/theme_store_base.h"
#include "support/test_support.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <qcoro/qcorosignal.h>

class TextInputPageTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void argumentIsTakenOnce();
    void withoutCallbacksTheRouteAnswersTheText();
    void cancelAnswersNothing();
    void confirmCallbackDecidesWhetherThePageCloses();
    void asyncConfirmIsBusyAndRefusesTaps();
    void pageClosedDuringAsyncConfirm();
    void layoutThresholds();
    void recordGoneWhileThePageShows();

private:
    std::unique_ptr<MyRoute_c> m_nav;
};

namespace {
const QString route = QStringLiteral("/global/textInput");

// Opens "/global/textInput" on a navigator over `arg` and hands back the awaited result.
struct Opened {
    std::optional<QVariant> result;
    QCoro::Task<> run(MyRoute_c &nav, QVariant arg)
    {
        auto open = nav.toNamed(route, std::move(arg));
        result = co_await open;
    }
};

// The options with the fields a case sets.
TextInputPageOptions options(QString text, TextInputPageOptions::Confirm confirm = {},
                             TextInputPageOptions::ConfirmAsync confirmAsync = {})
{
    TextInputPageOptions o;
    o.text = std::move(text);
    o.onConfirm = std::move(confirm);
    o.onConfirmAsync = std::move(confirmAsync);
    return o;
}

struct Gate : QObject {
    Q_OBJECT
public:
    void open() { emit opened(); }
signals:
    void opened();
};
} // namespace

void TextInputPageTest::init()
{
    m_nav = std::make_unique<MyRoute_c>();
    MyRoutePage_c home;
    home.name = QStringLiteral("/home/music");
    MyRoutePage_c input;
    input.name = route;
    input.opaque = false;
    input.fullscreenDialog = true;
    m_nav->setRoutes({home, input});
    m_nav->open(home.name);
}

void TextInputPageTest::cleanup()
{
    m_nav.reset();
}

void TextInputPageTest::argumentIsTakenOnce()
{
    TextInputPage page(nullptr);
    // no record: the defaults, an empty box
    page.setRouteArgument(QVariant(QStringLiteral("not a record")));
    QVERIFY(page.pageArg());
    QCOMPARE(page.pageArg()->bindStr()->value(), QString());
    QCOMPARE(page.pageArg()->maxLinesOrZero(), 0);
    TextInputPageArg_c arg(options(QStringLiteral("abc")));
    page.setRouteArgument(QVariant::fromValue<QObject *>(&arg));
    QVERIFY(page.pageArg() != &arg);

    TextInputPage second(nullptr);
    second.setRouteArgument(QVariant::fromValue<QObject *>(&arg));
    QCOMPARE(second.pageArg(), &arg);
    QCOMPARE(second.pageArg()->bindStr()->value(), QStringLiteral("abc"));
    // a new box replaces the input's text
    QSignalSpy boxChanged(&arg, &TextInputPageArg_c::bindStrChanged);
    arg.setBindStr(QStringLiteral("new"));
    QCOMPARE(boxChanged.count(), 1);
    QCOMPARE(second.pageArg()->bindStr()->value(), QStringLiteral("new"));
}

void TextInputPageTest::withoutCallbacksTheRouteAnswersTheText()
{
    TextInputPageArg_c arg(options(QStringLiteral("abc")));
    Opened opened;
    auto task = opened.run(*m_nav, QVariant::fromValue<QObject *>(&arg));
    QCOMPARE(m_nav->currentRoute(), route);
    TextInputPage page(m_nav.get());
    page.setRouteArgument(QVariant::fromValue<QObject *>(&arg));
    arg.bindStr()->setValue(QStringLiteral("x")); // typing replaces the selected text
    page.confirm();
    QCoro::waitFor(task);
    QCOMPARE(opened.result->toString(), QStringLiteral("x"));
    QCOMPARE(m_nav->depth(), 1);
}

void TextInputPageTest::cancelAnswersNothing()
{
    bool ran = false;
    TextInputPageArg_c arg(options(QStringLiteral("abc"), [&](TextInputPageArg_c *) { ran = true; }));
    Opened opened;
    auto task = opened.run(*m_nav, QVariant::fromValue<QObject *>(&arg));
    TextInputPage page(m_nav.get());
    page.setRouteArgument(QVariant::fromValue<QObject *>(&arg));
    page.cancel();
    QCoro::waitFor(task);
    QVERIFY(opened.result && !opened.result->isValid());
    QVERIFY(!ran);
}

void TextInputPageTest::confirmCallbackDecidesWhetherThePageCloses()
{
    QStringList seen;
    TextInputPageArg_c *argSeen = nullptr;
    MyRoute_c *nav = m_nav.get();
    TextInputPageArg_c arg(options({}, [&](TextInputPageArg_c *a) {
        argSeen = a;
        seen << a->bindStr()->value();
        if (!a->bindStr()->value().isEmpty())
            nav->back(); // the caller accepts and closes the page itself
    }));
    Opened opened;
    auto task = opened.run(*m_nav, QVariant::fromValue<QObject *>(&arg));
    TextInputPage page(m_nav.get());
    page.setRouteArgument(QVariant::fromValue<QObject *>(&arg));
    page.confirm(); // empty: rejected, the page stays and the box is untouched
    QCOMPARE(m_nav->currentRoute(), route);
    QCOMPARE(arg.bindStr()->value(), QString());
    arg.bindStr()->setValue(QStringLiteral("name"));
    page.confirm();
    QCoro::waitFor(task);
    QCOMPARE(seen, (QStringList{"", "name"}));
    QCOMPARE(argSeen, &arg);
    QVERIFY(!opened.result->isValid()); // a callback's page answers nothing of its own
}

void TextInputPageTest::asyncConfirmIsBusyAndRefusesTaps()
{
    Gate gate;
    int runs = 0;
    TextInputPageArg_c arg(options({}, {}, [&](TextInputPageArg_c *) -> QCoro::Task<> {
        ++runs;
        co_await qCoro(&gate, &Gate::opened);
    }));
    TextInputPage page(m_nav.get());
    page.setRouteArgument(QVariant::fromValue<QObject *>(&arg));
    QSignalSpy busy(&page, &TextInputPage::busyChanged);
    page.confirm();
    QVERIFY(page.busy());
    page.confirm(); // a second tap while busy does nothing
    QCOMPARE(runs, 1);
    gate.open();
    QTRY_VERIFY(!page.busy());
    QCOMPARE(busy.count(), 2);
    page.confirm(); // usable again
    QCOMPARE(runs, 2);
    gate.open();
    QTRY_VERIFY(!page.busy());
}

void TextInputPageTest::pageClosedDuringAsyncConfirm()
{
    Gate gate;
    TextInputPageArg_c arg(options({}, {}, [&](TextInputPageArg_c *) -> QCoro::Task<> {
        co_await qCoro(&gate, &Gate::opened);
    }));
    auto page = std::make_unique<TextInputPage>(m_nav.get());
    page->setRouteArgument(QVariant::fromValue<QObject *>(&arg));
    page->confirm();
    page.reset(); // the page went while its callback waits
    gate.open();
    QCoreApplication::processEvents();
}

void TextInputPageTest::layoutThresholds()
{
    QVERIFY(TextInputPage::hasCloseArea(1900, false));
    QVERIFY(!TextInputPage::hasCloseArea(1700, false));
    QVERIFY(!TextInputPage::hasCloseArea(1900, true));
    QVERIFY(!TextInputPage::showTitleBlock(499, true));
    QVERIFY(TextInputPage::showTitleBlock(500, true));
    QVERIFY(!TextInputPage::showTitleBlock(699, false));
    QVERIFY(TextInputPage::showTitleBlock(700, false));
}

// The caller's record goes (its step ended on confirm) while the page still slides
// out: the page shows its own empty record, without a word in the log.
void TextInputPageTest::recordGoneWhileThePageShows()
{
    MyThemeStoreBase theme(false);
    MyGlobalStoreBase::setTheme_s(&theme);
    auto arg = std::make_unique<TextInputPageArg_c>(options(QStringLiteral("abc")));
    {
        TextInputPage state(nullptr); // as its route makes it
        QQmlEngine engine;
        QQmlComponent component(&engine, WvnRoute_c::shellPage(QStringLiteral("TextInputPage.qml")));
        std::unique_ptr<QObject> page(component.createWithInitialProperties(
            {{QStringLiteral("routeArgument"), QVariant::fromValue<QObject *>(arg.get())},
             {QStringLiteral("pageState"), QVariant::fromValue<QObject *>(&state)},
             {QStringLiteral("width"), 800}, {QStringLiteral("height"), 600}}));
        QVERIFY2(page, qPrintable(component.errorString()));
        QObject *input = page->findChild<QObject *>(QStringLiteral("textInput"));
        QVERIFY(input);
        QCOMPARE(input->property("text").toString(), QStringLiteral("abc"));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        arg.reset();
        QCoreApplication::processEvents();
        QCOMPARE(input->property("text").toString(), QString());
    }
    MyGlobalStoreBase::resetForTests();
}

WVN_TEST_MAIN(TextInputPageTest)
#include "text_input_page_test.moc"
