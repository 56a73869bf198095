// test-label: shell
// The window's page stack follows the route navigator: pages made with the properties they
// have, slid in and out, the page beneath hidden or kept in place, pages closed by identity.
#include "app/shell/page_stack.h"
#include "quillon/manager/route.h"
#include "support/test_support.h"

#include <QFile>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTemporaryDir>

class PageStackTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pagesSlideInAndOut();
    void aDialogKeepsThePageBeneathInPlace();
    void aPageThatOpensAnotherAsItIsMade();
    void aPageThatSlidesAwayItselfIsClosedByIdentity();
    void aRouteMakesEachPageItsState();

private:
    QQuickItem *page(int index) const { return m_stack->get(index); }
    void settle() const { QTRY_VERIFY(!m_stack->busy()); }

    QTemporaryDir m_dir;
    std::unique_ptr<MyRoute_c> m_router;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    WvnPageStack *m_stack = nullptr;
};

namespace {

// a page that counts what the stack tells it
const char *const kPage = R"(import QtQuick
import Wavenest.Shell
Rectangle {
    property QtObject router
    property string routeName
    property string label
    property int activations: 0
    property int deactivations: 0
    readonly property int place: WvnPageStack.index
    WvnPageStack.onActivated: activations++
    WvnPageStack.onDeactivating: deactivations++
}
)";

// opens another route while it is being made
const char *const kOpener = R"(import QtQuick
Item {
    property QtObject router
    property string routeName
    Component.onCompleted: router.open("/a")
}
)";

// a page whose state its route makes
const char *const kStated = R"(import QtQuick
Item {
    property string routeName
    required property QtObject pageState
    readonly property string said: pageState.objectName
}
)";

// the context the states are made from
struct NamedContext : MyRouteContext {
    QString name;
};

const char *const kWindow = R"(import QtQuick
import Wavenest.Shell
Window {
    width: 400; height: 300; visible: true
    property bool animate: false
    WvnPageStack {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        router: theRouter
        slideMs: 150
        Connections {
            target: theRouter
            function onPushed(name, page, properties) { stack.push(page, properties, animate) }
            function onPopped() { stack.pop(animate) }
        }
    }
}
)";

QUrl writeFile(const QTemporaryDir &dir, const QString &name, const char *text)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(text);
    return QUrl::fromLocalFile(f.fileName());
}

MyRoutePage_c route(const QString &name, const QUrl &page, QVariantMap properties = {}, bool opaque = true)
{
    MyRoutePage_c r{name, page, std::move(properties)};
    r.opaque = opaque;
    return r;
}

} // namespace

void PageStackTest::init()
{
    const QUrl pageUrl = writeFile(m_dir, QStringLiteral("Page.qml"), kPage);
    const QUrl openerUrl = writeFile(m_dir, QStringLiteral("Opener.qml"), kOpener);
    m_router = std::make_unique<MyRoute_c>();
    m_router->setRoutes({
        // "size" is a property the page lacks: it is not set, and nothing fails
        route(QStringLiteral("/a"), pageUrl, {{QStringLiteral("label"), QStringLiteral("甲")}, {QStringLiteral("size"), 3}}),
        route(QStringLiteral("/b"), pageUrl, {{QStringLiteral("label"), QStringLiteral("乙")}}),
        route(QStringLiteral("/dialog"), pageUrl, {}, false),
        route(QStringLiteral("/own"), pageUrl, {{QStringLiteral("slidesOwn"), true}}),
        route(QStringLiteral("/opener"), openerUrl),
    });
    MyRoutePage_c stated = route(QStringLiteral("/stated"), writeFile(m_dir, QStringLiteral("Stated.qml"), kStated));
    stated.makeState = [](const MyRouteContext *context, QObject *parent) {
        auto *state = new QObject(parent);
        const auto *named = dynamic_cast<const NamedContext *>(context);
        state->setObjectName(named ? named->name : QStringLiteral("none"));
        return state;
    };
    auto routes = m_router->routes();
    routes << stated;
    m_router->setRoutes(routes);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->rootContext()->setContextProperty(QStringLiteral("theRouter"), m_router.get());
    m_engine->loadData(kWindow);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
    QVERIFY(m_window);
    m_stack = m_window->findChild<WvnPageStack *>(QStringLiteral("stack"));
    QVERIFY(m_stack);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void PageStackTest::cleanup()
{
    m_engine.reset();
    m_router.reset();
}

void PageStackTest::pagesSlideInAndOut()
{
    m_router->open(QStringLiteral("/a"));
    QPointer<QQuickItem> a = page(0);
    QVERIFY(a);
    QCOMPARE(m_stack->depth(), 1);
    QCOMPARE(m_stack->currentItem(), a.data());
    QCOMPARE(a->property("label").toString(), QStringLiteral("甲"));
    QCOMPARE(a->property("routeName").toString(), QStringLiteral("/a"));
    QCOMPARE(a->size(), QSizeF(400, 300));
    m_window->resize(500, 320);
    QTRY_COMPARE(a->size(), QSizeF(500, 320)); // pages fill the stack
    QCOMPARE(a->property("place").toInt(), 0);
    QCOMPARE(a->property("activations").toInt(), 1);

    m_window->setProperty("animate", true);
    m_router->open(QStringLiteral("/b"));
    QPointer<QQuickItem> b = page(1);
    QVERIFY(b);
    QVERIFY(m_stack->busy());
    QVERIFY(a->isVisible() && b->isVisible()); // both show while it slides
    QCOMPARE(a->property("deactivations").toInt(), 1);
    settle();
    QVERIFY(!a->isVisible()); // beneath an opaque page
    QCOMPARE(a->x(), 0.0);
    QCOMPARE(b->x(), 0.0);
    QCOMPARE(b->property("place").toInt(), 1);
    QCOMPARE(b->property("activations").toInt(), 1);

    m_router->back();
    QVERIFY(m_stack->busy());
    QVERIFY(a->isVisible());
    QCOMPARE(m_stack->currentItem(), a.data());
    QCOMPARE(b->property("deactivations").toInt(), 1);
    settle();
    QTRY_VERIFY(!b); // made by the stack, gone with it
    QCOMPARE(m_stack->depth(), 1);
    QCOMPARE(a->x(), 0.0);
    QCOMPARE(a->property("activations").toInt(), 2);
}

void PageStackTest::aRouteMakesEachPageItsState()
{
    // without a context the maker is still asked, with none
    m_router->open(QStringLiteral("/stated"));
    QPointer<QQuickItem> first = page(0);
    QVERIFY(first);
    QCOMPARE(first->property("said").toString(), QStringLiteral("none"));
    NamedContext context;
    context.name = QStringLiteral("店");
    m_router->setContext(&context);
    m_router->open(QStringLiteral("/a"));
    m_router->open(QStringLiteral("/stated"));
    settle();
    QPointer<QQuickItem> second = page(2);
    QVERIFY(second);
    QCOMPARE(second->property("said").toString(), QStringLiteral("店"));
    // each page its own state, owned by the page: it goes when the page closes
    QPointer<QObject> state = second->property("pageState").value<QObject *>();
    QVERIFY(state);
    QVERIFY(state != first->property("pageState").value<QObject *>());
    QCOMPARE(state->parent(), second.data());
    m_router->back();
    settle();
    QTRY_VERIFY(!second);
    QVERIFY(!state);
    // a page without a maker gets no state (and has no such property)
    QVERIFY(!page(1)->property("pageState").isValid());
    m_router->setContext(nullptr);
}

void PageStackTest::aDialogKeepsThePageBeneathInPlace()
{
    m_router->open(QStringLiteral("/a"));
    QQuickItem *a = page(0);
    m_window->setProperty("animate", true);
    m_router->open(QStringLiteral("/dialog"));
    QVERIFY(m_stack->busy());
    QTRY_VERIFY(page(1)->x() < 400);
    QCOMPARE(a->x(), 0.0); // not moved aside
    settle();
    QVERIFY(a->isVisible());
    m_router->back();
    QCOMPARE(a->x(), 0.0);
    settle();
    QVERIFY(a->isVisible());
}

void PageStackTest::aPageThatOpensAnotherAsItIsMade()
{
    m_router->open(QStringLiteral("/opener"));
    // the navigator has the opener beneath the page it opened: so has the stack
    QCOMPARE(m_router->currentRoute(), QStringLiteral("/a"));
    QCOMPARE(m_stack->depth(), 2);
    QCOMPARE(page(1)->property("routeName").toString(), QStringLiteral("/a"));
    QCOMPARE(m_stack->currentItem(), page(1));
    QVERIFY(!page(0)->isVisible());
    QCOMPARE(page(1)->property("place").toInt(), 1);
}

void PageStackTest::aPageThatSlidesAwayItselfIsClosedByIdentity()
{
    m_router->open(QStringLiteral("/a"));
    m_router->open(QStringLiteral("/own"));
    QPointer<QQuickItem> own = page(1);
    QVERIFY(m_stack->topSlidesOwn());
    // while it slides away another page opens over it: closing it leaves that one on top
    m_router->open(QStringLiteral("/b"));
    QQuickItem *b = page(2);
    m_stack->remove(own);
    QCOMPARE(m_stack->depth(), 2);
    QCOMPARE(m_stack->currentItem(), b);
    QCOMPARE(b->property("place").toInt(), 1);
    QTRY_VERIFY(!own);
    QVERIFY(b->isVisible());
    QVERIFY(!page(0)->isVisible());
}

WVN_TEST_MAIN(PageStackTest)
#include "page_stack_test.moc"
