// test-label: shell
// test-timeout: 600
// Text from outside is shown as it is written. A name that starts with a tag, here a
// picture on a loopback port, goes through each of the kit's text elements and through
// the pages that show the service's and the files' texts (the plug-in manager's rows,
// a task's notification in a snack bar and in the task sheet, a list's songs page, the
// user's page): no request reaches the port, and every text item holding it shows the
// characters themselves. A text that is asked for as markup (the last check) does load
// its picture, so the port and the wait are known to work.
#include "app/plugins/script_views.h"
#include "app/shell/route_table.h"
#include "app/user/user_info_page.h"
#include "database/manager/database.h"
#include "fakes/fake_service.h"
#include "manager/net_manager.h"
#include "quillon/componets/global/scale.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/url.h"
#include "store/plugins/plugins_store.h"
#include "store/plugins/script_manager.h"
#include "support/player_doubles.h"
#include "support/shell_window.h"
#include "support/test_support.h"
#include "support/user_fixture.h"
#include "support/wait.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Every request line that reaches the port ("GET /x.png"), each answered with a picture.
class PictureServer : public QTcpServer {
public:
    QStringList requests;
    PictureServer()
    {
        QImage dot(1, 1, QImage::Format_ARGB32);
        dot.fill(Qt::red);
        QBuffer png(&m_png);
        png.open(QIODevice::WriteOnly);
        dot.save(&png, "PNG");
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                requests << QStringLiteral("<connected>");
                const qsizetype at = requests.size() - 1;
                connect(s, &QTcpSocket::readyRead, s, [this, s, at] {
                    if (!s->canReadLine() || requests.at(at) != QStringLiteral("<connected>"))
                        return;
                    requests[at] = QString::fromLatin1(s->readLine().trimmed());
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(m_png.size()) + "\r\n\r\n" + m_png);
                    s->disconnectFromHost();
                });
            }
        });
    }

private:
    QByteArray m_png;
};

// The visible text items under an item (the window's: its pages, sheets and popups) that hold the text.
QList<QQuickItem *> textItemsHolding(QQuickItem *root, const QString &text)
{
    QList<QQuickItem *> out;
    QList<QQuickItem *> items{root};
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        if (item->isVisible() && item->inherits("QQuickText") && item->property("text").toString().contains(text))
            out << item;
        items << item->childItems();
    }
    return out;
}

} // namespace

class PlainTextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void kitTextElements();
    void pluginRows();
    void taskNotification();
    void songsPage();
    void userPage();
    void markupAskedForLoadsItsPicture();

private:
    // A name that is a picture on the port, as text from outside may be.
    QString evil(const QString &name) const;
    // Each text item holding the text shows its characters: plain, as wide as the text itself.
    void shownAsWritten(const QString &text, QQuickItem *under = nullptr);
    QQuickItem *openPage(const QString &route, const QVariant &argument = {});
    void backToTheFirstPage();

    PictureServer m_pictures;
    std::unique_ptr<ShellWindow> m_shell;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_stack = nullptr;
};

QString PlainTextTest::evil(const QString &name) const
{
    return QStringLiteral("<img src=\"http://127.0.0.1:%1/%2.png\">").arg(m_pictures.serverPort()).arg(name);
}

void PlainTextTest::initTestCase()
{
    QVERIFY(m_pictures.listen(QHostAddress::LocalHost));
    QVERIFY(wait(WvnDataBase::initDataBase()));
    m_shell = std::make_unique<ShellWindow>();
    QVERIFY2(m_shell->open(), qPrintable(m_shell->failure));
    m_engine = m_shell->engine();
    m_window = m_shell->window();
    m_stack = m_shell->stack();
}

void PlainTextTest::cleanupTestCase()
{
    const QStringList warnings = m_shell->warnings;
    m_shell.reset();
    settleDatabase();
    WvnDataBase::closeForTests();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

void PlainTextTest::shownAsWritten(const QString &text, QQuickItem *under)
{
    QList<QQuickItem *> items;
    QTRY_VERIFY2_WITH_TIMEOUT(!(items = textItemsHolding(under ? under : m_window->contentItem(), text)).isEmpty(),
                              qPrintable(text), 30000);
    for (QQuickItem *item : std::as_const(items)) {
        // markup would draw a picture's box in place of the characters
        QCOMPARE(item->property("textFormat").toInt(), 0); // Text.PlainText
        const QString shown = item->property("text").toString();
        const QFontMetricsF metrics(item->property("font").value<QFont>());
        QVERIFY2(item->implicitWidth() >= 0.9 * metrics.horizontalAdvance(shown.section(u'\n', 0, 0)),
                 qPrintable(QStringLiteral("%1: %2 < %3").arg(shown).arg(item->implicitWidth())
                                .arg(metrics.horizontalAdvance(shown))));
    }
}

QQuickItem *PlainTextTest::openPage(const QString &route, const QVariant &argument)
{
    WvnRoute_c::to().open(route, argument);
    QQuickItem *page = nullptr;
    const bool opened = QTest::qWaitFor([&] {
        if (m_stack->property("depth").toInt() != 2 || m_stack->property("busy").toBool())
            return false;
        page = m_stack->property("currentItem").value<QQuickItem *>();
        return page && page->property("routeName").toString() == route;
    }, 30000);
    return opened ? page : nullptr;
}

void PlainTextTest::backToTheFirstPage()
{
    WvnRoute_c::to().back();
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->property("depth").toInt(), 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_stack->property("busy").toBool(), 30000);
}

void PlainTextTest::kitTextElements()
{
    const QString t = evil(QStringLiteral("kit"));
    const QStringList elements{
        QStringLiteral("MyTextMain { text: t }"),
        QStringLiteral("MyTextCross { text: t }"),
        QStringLiteral("MyTextMarquee { width: 300; text: t }"),
        QStringLiteral("MyTextInnerLine { width: 800; text: t }"),
        QStringLiteral("MyTag { text: t }"),
        QStringLiteral("MySelectTextItem { text: t }"),
        QStringLiteral("MySelectTextLine { width: 800; text: t }"),
        QStringLiteral("MyBtn { text: t }"),
        QStringLiteral("MyFullBtn { width: 800; text: t }"),
        QStringLiteral("MySettingTitleContentBlock { width: 800; title: t; explain: t }"),
        QStringLiteral("MySwitchText { width: 800; height: 100; values: [1, 2]; texts: [t, t]; value: 1 }"),
        QStringLiteral("MyPopupBox { text: t }"),
        QStringLiteral("MyInput { width: 800; labelText: t }"),
    };
    std::vector<std::unique_ptr<QObject>> made;
    for (const QString &body : elements) {
        QQmlComponent component(m_engine);
        component.setData(QStringLiteral("import QtQuick\nimport Quillon\nItem { property string t\n %1 }").arg(body).toUtf8(),
                          QUrl(QStringLiteral("qrc:/plain/Element.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> o(component.createWithInitialProperties({{QStringLiteral("t"), t}}));
        QVERIFY2(o, qPrintable(body));
        auto *item = qobject_cast<QQuickItem *>(o.get());
        item->setParentItem(m_window->contentItem());
        item->setZ(1000);
        QVERIFY(!m_window->grabWindow().isNull());
        shownAsWritten(t, item);
        if (QTest::currentTestFailed())
            return;
        made.push_back(std::move(o));
    }
    // what is typed into an input shows as typed too, in one line and in several
    for (const QString body : {QStringLiteral("MyInput { width: 800; textObj: MyTextBox { value: t } }"),
                               QStringLiteral("MyInput { width: 800; maxLines: 3; textObj: MyTextBox { value: t } }")}) {
        QQmlComponent component(m_engine);
        component.setData(QStringLiteral("import QtQuick\nimport Quillon\nItem { property string t\n %1 }").arg(body).toUtf8(),
                          QUrl(QStringLiteral("qrc:/plain/Input.qml")));
        std::unique_ptr<QObject> o(component.createWithInitialProperties({{QStringLiteral("t"), t}}));
        QVERIFY2(o, qPrintable(component.errorString()));
        qobject_cast<QQuickItem *>(o.get())->setParentItem(m_window->contentItem());
        QVERIFY(!m_window->grabWindow().isNull());
        QQuickItem *field = nullptr;
        QList<QQuickItem *> items{qobject_cast<QQuickItem *>(o.get())};
        while (!items.isEmpty() && !field) {
            QQuickItem *i = items.takeFirst();
            if (i->isVisible() && (i->inherits("QQuickTextEdit") || i->inherits("QQuickTextInput"))
                && i->property("text").toString() == t)
                field = i;
            items << i->childItems();
        }
        QVERIFY2(field, qPrintable(body));
        if (field->inherits("QQuickTextEdit"))
            QCOMPARE(field->property("textFormat").toInt(), 0);
        made.push_back(std::move(o));
    }
}

void PlainTextTest::pluginRows()
{
    // the catalogue's descriptors come from the service: a name and an info of the maker's choosing
    FakeService service;
    MyUrl_e::myUrl_prefix = service.prefix();
    WvnNetManager_c::resetForTests();
    const QString name = evil(QStringLiteral("pluginName"));
    const QString info = evil(QStringLiteral("pluginInfo"));
    service.on("/api/plugins/get/pluginList",
               FakeReply::envelope(2000, Json::array({Json{{"tag", 1}, {"name", JsonHelper::toStd(name)},
                                                           {"info", JsonHelper::toStd(info)}, {"depict", ""}, {"version", 2}}})));
    PluginsStore plugins;
    // the page's state is made from the navigator's stores
    AppStores stores;
    stores.plugins = &plugins;
    WvnRoute_c::to().setContext(&stores);
    const auto noStores = qScopeGuard([] { WvnRoute_c::to().setContext(nullptr); });
    QVERIFY(openPage(QStringLiteral("/plugins/manager")));
    shownAsWritten(name);
    shownAsWritten(info);
    QVERIFY(!m_window->grabWindow().isNull());
    backToTheFirstPage();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
}

void PlainTextTest::taskNotification()
{
    // a task of someone else's list: its text in the sheet's row and, run, in a snack bar
    const QString text = evil(QStringLiteral("notify"));
    Json data = Json::object();
    data["sendAppNotify"] = JsonHelper::toStd(text);
    PlaylistEntity_c list;
    list.pid = 1000077;
    list.uid = 8; // nobody is signed in
    ScriptItem_c task;
    task.type = ScriptType_e::Playlist;
    task.conditionlist = {ScriptCondition_c{ScriptConditionType_e::Init, Json::object(), {}}};
    task.worklist = {ScriptWork_c{ScriptWorkType_e::SendAppNotify, data}};
    ScriptEntity_c tasks;
    tasks.list = QList<ScriptItem_c>{task};
    WvnScriptManager manager;
    bool done = false;
    AppStores stores;
    stores.scripts = &manager;
    stores.navigator = &WvnRoute_c::to();
    auto showing = [](AppStores s, ScriptEntity_c t, PlaylistEntity_c l, bool &d) -> QCoro::Task<> {
        auto opening = WvnScriptSheet::showForPlaylist(s, std::move(t), std::move(l));
        co_await opening;
        d = true;
    }(stores, tasks, list, done);
    QTRY_VERIFY(MySheets::get().top() && MySheets::get().top()->title() == QStringLiteral("自动任务"));
    shownAsWritten(text);
    QVERIFY(!m_window->grabWindow().isNull());
    MySheets::get().top()->confirm();
    QTRY_VERIFY(done);

    manager.initDo();
    manager.runWork({ScriptWorkType_e::SendAppNotify, data});
    shownAsWritten(text);
    QVERIFY(!m_window->grabWindow().isNull());
    MyPopup::get().resetForTests();
}

void PlainTextTest::songsPage()
{
    // a list from the service with its songs, as the songs page shows it
    PlaylistEntity_c list;
    list.pid = 1000078;
    list.uid = 8;
    list.type = 200;
    list.state = 200;
    list.access = 200;
    list.name = evil(QStringLiteral("listName"));
    list.depict = evil(QStringLiteral("listDepict"));
    list.setSongs(QList<SongEntity_c>{SongEntity_c(1, evil(QStringLiteral("songName")), evil(QStringLiteral("artist")))});
    list.songAvailable = true;
    QVERIFY(openPage(QStringLiteral("/songs"), QVariant::fromValue(list)));
    shownAsWritten(list.name);
    shownAsWritten(list.song.first().name);
    shownAsWritten(list.song.first().artist);
    QVERIFY(!m_window->grabWindow().isNull());
    backToTheFirstPage();
}

void PlainTextTest::userPage()
{
    // the signed-in user's name, as the service keeps it
    UserFixture user;
    user.setUp();
    const QString name = evil(QStringLiteral("userName"));
    user.account->addUser(9, name, QStringLiteral("carol@mail.test"), UserFixture::alicePw);
    QVERIFY(QCoro::waitFor(user.store->signIn(UserFixture::alicePw, 9)));
    QTRY_COMPARE_WITH_TIMEOUT(user.store->user().name, name, 30000);
    AppStores stores;
    stores.user = user.store.get();
    WvnRoute_c::to().setContext(&stores);
    UserInfoMiddleware_c::setSignedIn([&user] { return user.store->isLogin(); }); // as the root sets it
    const auto noStores = qScopeGuard([] {
        WvnRoute_c::to().setContext(nullptr);
        UserInfoMiddleware_c::setSignedIn({});
    });
    QVERIFY(openPage(QStringLiteral("/user/info")));
    shownAsWritten(name);
    QVERIFY(!m_window->grabWindow().isNull());
    backToTheFirstPage();
    user.tearDown();
}

void PlainTextTest::markupAskedForLoadsItsPicture()
{
    // nothing so far has asked the port for anything
    QTest::qWait(200);
    QVERIFY2(m_pictures.requests.isEmpty(), qPrintable(m_pictures.requests.join(u'|')));
    // a text asked for as markup loads its picture in this window: the port and the wait work
    QQmlComponent component(m_engine);
    component.setData(QStringLiteral("import QtQuick\nText { textFormat: Text.RichText }").toUtf8(),
                      QUrl(QStringLiteral("qrc:/plain/Markup.qml")));
    std::unique_ptr<QObject> o(component.createWithInitialProperties({{QStringLiteral("text"), evil(QStringLiteral("control"))}}));
    QVERIFY(o);
    qobject_cast<QQuickItem *>(o.get())->setParentItem(m_window->contentItem());
    QTRY_VERIFY_WITH_TIMEOUT(m_pictures.requests.contains(QStringLiteral("GET /control.png HTTP/1.1")), 30000);
    QTest::qWait(200);
    m_pictures.requests.removeDuplicates();
    QCOMPARE(m_pictures.requests, QStringList{QStringLiteral("GET /control.png HTTP/1.1")});
}

WVN_TEST_MAIN(PlainTextTest)
#include "plain_text_test.moc"
