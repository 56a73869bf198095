// test-label: shell
#include "quillon/manager/route.h"
#include "quillon/util/logger.h"
#include "support/test_support.h"

#include <QSignalSpy>

namespace {

// A guard the tests steer: while instead is empty the route passes, and a value sends the caller
// to that route. It notes the route of each page it is told has gone, so a test can tell a page
// that closed from one that never opened.
struct RecordingGuard : MyRouteMiddleware {
    std::optional<QString> instead;
    QStringList disposed;
    std::optional<QString> redirect(const QString &) override { return instead; }
    void onPageDisposed(const QString &route) override { disposed << route; }
};

MyRoutePage_c routePage(const QString &name)
{
    MyRoutePage_c r;
    r.name = name;
    r.page = QUrl(QStringLiteral("qrc:/pages") + name + QStringLiteral(".qml"));
    return r;
}

// A navigator over a small table whose first page is open.
struct Rig {
    // Every test starts at depth 1 with /home/music open, so a page opened on top of it makes the
    // depth 2.
    MyRoute_c nav;
    std::shared_ptr<RecordingGuard> guard = std::make_shared<RecordingGuard>();
    QStringList pushes;
    int pops = 0;
    Rig()
    {
        auto guarded = routePage(QStringLiteral("/user/info"));
        guarded.middleware << guard;
        // The unknown page has to be in the table like the others, since an unlisted name ends up
        // on it. Only /user/info carries the guard.
        nav.setRoutes({routePage(MyRoute_c::unknownRoute), routePage(QStringLiteral("/home/music")),
                       routePage(QStringLiteral("/search")), routePage(QStringLiteral("/user/login")), guarded});
        // Connected before the first open, so the list begins with "/home/music=". Each entry is
        // the name, an equals sign and the argument as text: /search opened with "k" gives
        // "/search=k", and no argument leaves nothing after the sign.
        QObject::connect(&nav, &MyRoute_c::pushed, [this](const QString &name, const QUrl &, const QVariantMap &p) {
            pushes << name + QLatin1Char('=') + p.value(QStringLiteral("routeArgument")).toString();
        });
        QObject::connect(&nav, &MyRoute_c::popped, [this] { ++pops; });
        nav.open(QStringLiteral("/home/music"));
    }
};

} // namespace

class RouteTest : public QObject {
    Q_OBJECT
private slots:
    void unknownRouteOpensUnknownPageWithOneWarning();
    void sameRouteOpensNothingAndAnswersAtOnce();
    void resultReturnsToTheCaller();
    void guardsRedirectAndHearTheirPageGo();
    void firstPageStaysAndPendingCallersEndWithTheNavigator();
    void lateAnswerClosesOnlyItsOwnPage();
};

void RouteTest::unknownRouteOpensUnknownPageWithOneWarning()
{
    Rig rig;
    LogCapture logs;
    // The task belongs to the name that was asked for, yet it is the unknown page's closing that
    // completes it, here with 7.
    auto opening = rig.nav.toNamed(QStringLiteral("/nope"), QStringLiteral("arg"));
    QCOMPARE(rig.nav.currentRoute(), MyRoute_c::unknownRoute);
    QCOMPARE(logs.count(MyLogLevel::WARNING, QStringLiteral("Unknow Route")), 1);
    QVERIFY(logs.containsText(QStringLiteral("/nope")));
    // the unknown page gets no argument meant for another page
    QCOMPARE(rig.pushes.last(), QStringLiteral("/unknown="));
    // a second unknown name while the unknown page is on top opens nothing more
    rig.nav.open(QStringLiteral("/other"));
    QCOMPARE(rig.nav.depth(), 2);
    // The second name is warned about too, although no page was pushed for it.
    QCOMPARE(logs.count(MyLogLevel::WARNING, QStringLiteral("Unknow Route")), 2);
    rig.nav.back(7);
    QCOMPARE(QCoro::waitFor(std::move(opening)).toInt(), 7);
}

void RouteTest::sameRouteOpensNothingAndAnswersAtOnce()
{
    Rig rig;
    rig.nav.open(QStringLiteral("/search"));
    // Counted after /search is open, so the comparison below sees only what the repeated call
    // pushes.
    const int pushes = int(rig.pushes.size());
    auto again = rig.nav.toNamed(QStringLiteral("/search"), 1);
    QVERIFY(again.isReady());
    // The answer is an invalid QVariant, the same as for a page closed without a result, so a
    // caller can't tell the two apart.
    QVERIFY(!QCoro::waitFor(std::move(again)).isValid());
    QCOMPARE(rig.pushes.size(), pushes);
    QCOMPARE(rig.nav.stackNames(), (QStringList{"/home/music", "/search"}));
}

// Two callers wait at once, and each back answers only the one whose page it closes: true goes to
// the login page's caller while the search page's caller keeps waiting.
void RouteTest::resultReturnsToTheCaller()
{
    Rig rig;
    auto outer = rig.nav.toNamed(QStringLiteral("/search"), QStringLiteral("k"));
    auto inner = rig.nav.toNamed(QStringLiteral("/user/login"));
    QCOMPARE(rig.pushes, (QStringList{"/home/music=", "/search=k", "/user/login="}));
    QVERIFY(!inner.isReady());
    rig.nav.back(true);
    QVERIFY(inner.isReady());
    QCOMPARE(QCoro::waitFor(std::move(inner)), QVariant(true));
    QVERIFY(!outer.isReady());
    rig.nav.back(); // closed without a result
    QVERIFY(!QCoro::waitFor(std::move(outer)).isValid());
    QCOMPARE(rig.pops, 2);
    QCOMPARE(rig.nav.currentRoute(), QStringLiteral("/home/music"));
}

void RouteTest::guardsRedirectAndHearTheirPageGo()
{
    Rig rig;
    rig.guard->instead = QStringLiteral("/user/login");
    rig.nav.open(QStringLiteral("/user/info"));
    QCOMPARE(rig.nav.currentRoute(), QStringLiteral("/user/login"));
    rig.nav.back();
    // The redirect happened before /user/info was pushed, so closing the login page that took its
    // place must not reach the guard.
    QVERIFY(rig.guard->disposed.isEmpty()); // its page never opened

    rig.guard->instead.reset();
    rig.nav.open(QStringLiteral("/user/info"));
    QCOMPARE(rig.nav.currentRoute(), QStringLiteral("/user/info"));
    rig.nav.back();
    QCOMPARE(rig.guard->disposed, QStringList{"/user/info"});

    // a guard that sends a route to itself is a loop, not a hang
    LogCapture logs;
    rig.guard->instead = QStringLiteral("/user/info");
    rig.nav.open(QStringLiteral("/user/info"));
    // The navigator gives up on the loop, logs one severe message and leaves the page that was
    // open.
    QCOMPARE(rig.nav.currentRoute(), QStringLiteral("/home/music"));
    QCOMPARE(logs.count(MyLogLevel::SEVERE), 1);
}

void RouteTest::firstPageStaysAndPendingCallersEndWithTheNavigator()
{
    // Declared outside the block so that the task outlives the navigator, which is destroyed at
    // the closing brace.
    std::optional<QCoro::Task<QVariant>> pending;
    {
        Rig rig;
        rig.nav.back();
        QCOMPARE(rig.nav.depth(), 1);
        pending.emplace(rig.nav.toNamed(QStringLiteral("/search")));
        QVERIFY(!pending->isReady());
    }
    // Destroying the navigator finishes the waiting task with an invalid value; otherwise its
    // caller would wait forever.
    QVERIFY(pending->isReady());
    QVERIFY(!QCoro::waitFor(std::move(*pending)).isValid());
}

void RouteTest::lateAnswerClosesOnlyItsOwnPage()
{
    Rig rig;
    auto searching = rig.nav.toNamed(QStringLiteral("/search"));
    MyRoutePlace search;
    // The place remembers the page on top at this moment, so it must be taken before another page
    // is opened.
    search.take(rig.nav); // the search page's state, made while its page is pushed
    // the user moves on before the search page answers
    rig.nav.open(QStringLiteral("/user/login"));
    // Refused because the login page is on top: nothing closes, and the search page's caller is
    // still waiting for its answer.
    QVERIFY(!search.back(QStringLiteral("late")));
    QCOMPARE(rig.nav.stackNames(), (QStringList{"/home/music", "/search", "/user/login"}));
    QCOMPARE(rig.pops, 0);
    QVERIFY(!searching.isReady());
    // back on top, the page closes itself with its answer, once
    rig.nav.back();
    QVERIFY(search.back(QStringLiteral("done")));
    QCOMPARE(QCoro::waitFor(std::move(searching)).toString(), QStringLiteral("done"));
    QVERIFY(!search.back());
    QCOMPARE(rig.nav.stackNames(), QStringList{"/home/music"});
    // a page opened again under the same name is another page
    rig.nav.open(QStringLiteral("/search"));
    // The place was used up by its own page's closing, so the matching name doesn't let it close
    // the new one.
    QVERIFY(!search.back());
    QCOMPARE(rig.nav.currentRoute(), QStringLiteral("/search"));
}

WVN_TEST_MAIN(RouteTest)
#include "route_test.moc"
