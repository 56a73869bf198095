// test-label: cloudviews
#include "support/route_stack.h"
#include "support/test_support.h"
#include "support/wait.h"

#include "app/drives/drive_search_sheet.h"
#include "app/webdav/webdav_form.h"
#include "app/webdav/webdav_pages.h"
#include "database/manager/database.h"
#include "fakes/fake_service.h"
#include "manager/net_manager.h"
#include "plugin/webdav/webdav_folder_list.h"
#include "plugin/webdav/webdav_store.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/url.h"
#include "support/apache_dav.h"
#include "support/memory_settings_rows.h"
#include "support/page_state.h"

#include <QSignalSpy>

namespace {
// These paths key the scripted replies and the request counts alike. They must match what the
// store really asks for, or the checks that nothing was sent would pass without proving anything.
const QString kAddPath = QStringLiteral("/api/webdav/add/create/webdav");
const QString kListPath = QStringLiteral("/api/webdav/get/create/webdav");
const QString kRemovePath = QStringLiteral("/api/webdav/remove/create/webdav");

// Goes through the entity's own toJson, so the scripted list uses the field names of the entity
// itself. Link, user name and password keep their defaults, which is enough for tests that only
// look at the list.
Json connectionJson(qint64 id, const QString &name, qint64 access)
{
    WebdavEntity_c r;
    r.id = id;
    r.name = name;
    r.access = access;
    return r.toJson();
}
} // namespace

// Two kinds of server are involved: the fake HTTP service answers the account calls that add, list
// and remove connections, while Apache and rclone serve WebDAV for the connection checks. The
// servers live for the whole run; init gives each test a new store and an empty request log.
class WebdavViewsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void fieldChecks_data();
    void fieldChecks();
    void spacedLinkAsksAndCancelSendsNothing();
    void savedConnectionIsAdded();
    void checkSaysWhatIsWrong_data();
    void checkSaysWhatIsWrong();
    void folderPageSaysWhyAndSearches();
    void pingAnswerForAnEditedLinkIsDropped();
    void accessTagsAndNotes();
    void removalRefreshesEvenWhenRefused();

private:
    // A page's state as its route makes it from the test's stores, owned by `owner`.
    template <class State>
    State &made(const char *route, QObject *owner)
    {
        // The page gets only the WebDAV store. It belongs to the owner passed in, so the returned
        // reference is good for as long as that object lives.
        AppStores stores;
        stores.webdav = m_store.get();
        return *madeState<State>(webdavRoutes(), QString::fromLatin1(route), stores, owner);
    }

    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<MemorySettingsRows> m_rows;
    std::unique_ptr<WebdavStore> m_store;
    ApacheDav m_dav;
    RcloneDav m_rclone;
};

void WebdavViewsTest::initTestCase()
{
    QString error;
    QVERIFY2(wait(WvnDataBase::initDataBase(&error)), qPrintable(error));
    QVERIFY2(m_dav.start(&error), qPrintable(error));
    // TLS is turned on before the server starts, since the certificate rows need its https address
    // as well as the plain one.
    m_rclone.enableTls();
    QVERIFY2(m_rclone.start(&error), qPrintable(error));
    m_http = std::make_unique<FakeService>();
}

// The store goes while the HTTP service is still there. The URL prefix is global and points at
// that service, so it is put back to its default too.
void WebdavViewsTest::cleanupTestCase()
{
    m_store.reset();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    WvnDataBase::closeForTests();
}

void WebdavViewsTest::init()
{
    MyPopup::get().resetForTests();
    m_http->clearRequests();
    // The old rows are destroyed before the new ones are made; a plain assignment would build the
    // new object first and destroy the old one after it.
    m_rows.reset();
    m_rows = std::make_unique<MemorySettingsRows>();
    m_store = std::make_unique<WebdavStore>();
    // Fixed answers for a signed-in user who did not start offline. They are set on each new
    // store, because a fresh one starts without them.
    m_store->isSignedIn = [] { return true; };
    m_store->offlineStart = [] { return false; };
    MyUrl_e::myUrl_prefix = m_http->prefix();
    WvnNetManager_c::resetForTests();
}

// Lengths sit on both sides of a limit: a name of 2000 passes and one of 2001 fails. The name is
// the only field here with a lower bound; the others are tested just past their upper one.
void WebdavViewsTest::fieldChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("toast"); // empty: passes
    QTest::newRow("empty name") << "name" << 0 << "『连接名称』不符合要求, 限制1 ~ 2000个字符";
    QTest::newRow("name of 2001") << "name" << 2001 << "『连接名称』不符合要求, 限制1 ~ 2000个字符";
    QTest::newRow("name of 2000") << "name" << 2000 << "";
    QTest::newRow("link of 5001") << "link" << 5001 << "『服务器链接』不符合要求, 限制在5000个字符以内";
    QTest::newRow("user of 1001") << "username" << 1001 << "『连接用户名』不符合要求, 限制在1000个字符以内";
    QTest::newRow("password of 1001") << "passwd" << 1001 << "『连接密码』不符合要求, 限制在1000个字符以内";
    QTest::newRow("certificate of 5001") << "pem" << 5001 << "『自签名证书』不符合要求, 限制在5000个字符以内";
}

void WebdavViewsTest::fieldChecks()
{
    QFETCH(QString, field);
    QFETCH(int, length);
    QFETCH(QString, toast);
    QObject formOwner;
    auto &form = made<WvnWebdavForm>("/webdav/addwebdav", &formOwner);
    // A valid name comes first, so that a row about another field is stopped by that field and not
    // by an empty name. In the name rows the next line overwrites it.
    form.setProperty("name", QStringLiteral("ok"));
    // The property is found by name at run time. A misspelt field would only add a dynamic
    // property to the object and leave the form as it was.
    form.setProperty(field.toLatin1().constData(), QString(length, 'a'));
    QCOMPARE(form.firstBadField().value_or(QString()), toast);
    // The passing row stops at the check itself; saving is tried only for bad fields, where it
    // must end with one toast and no request.
    if (!toast.isEmpty()) {
        QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
        QVERIFY(!wait(form.save()));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), toast);
        QCOMPARE(m_http->count(kAddPath), 0);
    }
}

void WebdavViewsTest::spacedLinkAsksAndCancelSendsNothing()
{
    QObject formOwner;
    auto &form = made<WvnWebdavForm>("/webdav/addwebdav", &formOwner);
    form.setProperty("name", QStringLiteral("家"));
    form.setLink(m_dav.davUrl() + " ");
    // The password has a space as well, which would be worth a second question if the first were
    // answered with yes.
    form.setProperty("passwd", QStringLiteral("a b"));
    QStringList asked;
    // A coroutine lambda keeps its captures in the lambda object and not in the coroutine's frame,
    // so it has to stay stored in form.ask until the answer is given.
    form.ask = [&asked](QString title, QString text) -> QCoro::Task<bool> {
        asked << title + "|" + text;
        co_return false;
    };
    QSignalSpy finished(&form, &WvnWebdavForm::finished);
    QVERIFY(!wait(form.save()));
    // only the first question is asked: cancelling stops the save
    QCOMPARE(asked, QStringList{"包含空格提示|您输入的『服务器链接』包含空格，是否继续？"});
    QCOMPARE(m_http->count(kAddPath), 0);
    QVERIFY(finished.isEmpty());
    // A cancelled save must also release the form, or the user could not try again.
    QVERIFY(!form.busy());
}

void WebdavViewsTest::savedConnectionIsAdded()
{
    m_http->on(kAddPath, FakeReply::envelope(2000, 1));
    // The reply to the add holds no connection, only a 1. The list reply is scripted as well, so
    // that a reload after the add finds the new entry.
    m_http->on(kListPath, FakeReply::envelope(2000, Json::array({connectionJson(5, "家", 0)})));
    RouteStack stack({"/webdav", "/webdav/add", "/other"}, {"/webdav", "/webdav/add"});
    MyRoute_c &nav = stack.nav;
    QObject formOwner;
    auto &form = made<WvnWebdavForm>("/webdav/addwebdav", &formOwner);
    form.setNavigator(&nav);
    form.setProperty("name", QStringLiteral("家"));
    form.setLink(m_dav.davUrl());
    // The space in the user name is the one thing that raises a question here, which is why
    // exactly one is counted.
    form.setProperty("username", QStringLiteral("a b"));
    int asks = 0;
    // while the question is open the user goes on to another page: it stays on top
    form.ask = [&asks, &nav](QString, QString) -> QCoro::Task<bool> {
        // Only the first question moves to the other page. The second save asks again, and by then
        // the count is 2, so the stack is left alone.
        if (++asks == 1)
            nav.open(QStringLiteral("/other"));
        co_return true;
    };
    QSignalSpy finished(&form, &WvnWebdavForm::finished);
    QVERIFY(wait(form.save()));
    QCOMPARE(asks, 1);
    QCOMPARE(finished.size(), 1);
    // The save finished under another page, so nothing was closed: closing the top would have
    // taken away the page the user had moved to.
    QCOMPARE(nav.stackNames(), (QStringList{"/webdav", "/webdav/add", "/other"}));
    const Json sent = m_http->requestsTo(kAddPath).first().json();
    // The space the user agreed to is sent as typed, neither trimmed nor encoded in the body.
    QCOMPARE(QString::fromStdString(sent.dump()).contains("a b"), true);
    QCOMPARE(m_store->list_my().size(), 1);
    // saved with its page on top: that page closes
    nav.back();
    QVERIFY(wait(form.save()));
    QCOMPARE(nav.stackNames(), QStringList{"/webdav"});
}

// "share", "tls" and "cert" are markers that the test replaces with the chosen server's plain
// address, https address and certificate. Any other link is used as it stands. The loop gives four
// rows, two for each server, and three more follow.
void WebdavViewsTest::checkSaysWhatIsWrong_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("passwd");
    QTest::addColumn<QString>("pem");
    QTest::addColumn<QString>("status");
    const QString ok = QStringLiteral("webdav服务器正常可用");
    // A loopback port on which no server is expected to listen, so the connection is refused at
    // once.
    const QString stopped = QStringLiteral("http://127.0.0.1:1/dav/");
    for (const QString kind : {"apache", "rclone"}) {
        const QByteArray k = kind.toLatin1();
        QTest::newRow(k + ", right") << kind << "share" << DavServer::password << "" << ok;
        QTest::newRow(k + ", wrong password") << kind << "share" << "wrong" << "" << "用户名或密码错误";
    }
    QTest::newRow("stopped server") << "apache" << stopped << DavServer::password << "" << "无法连通webdav服务器";
    QTest::newRow("rclone https, not trusted") << "rclone" << "tls" << DavServer::password << ""
                                               << "服务器的证书不受信任：若是您自己的服务器，请把它的证书（PEM）填入“自签名证书”";
    QTest::newRow("rclone https, pinned") << "rclone" << "tls" << DavServer::password << "cert" << ok;
}

// The check proves the password where OPTIONS is answered to anyone (rclone), and says
// what is wrong: the password, the server, its certificate.
void WebdavViewsTest::checkSaysWhatIsWrong()
{
    QFETCH(QString, kind);
    QFETCH(QString, link);
    QFETCH(QString, passwd);
    QFETCH(QString, pem);
    QFETCH(QString, status);
    // The cast gives both branches the common base type; the two server classes would not convert
    // to one another.
    DavServer &dav = kind == u"rclone" ? static_cast<DavServer &>(m_rclone) : m_dav;
    QObject formOwner;
    auto &form = made<WvnWebdavForm>("/webdav/addwebdav", &formOwner);
    form.setLink(link == u"share" ? dav.davUrl() : link == u"tls" ? dav.tlsDavUrl() : link);
    form.setProperty("username", DavServer::user);
    form.setProperty("passwd", passwd);
    form.setProperty("pem", pem == u"cert" ? QString::fromLatin1(dav.certPem()) : QString());
    wait(form.testDo());
    // The form remembers which link the status belongs to, and with no edit in between it is the
    // current one.
    QCOMPARE(form.testedLink(), form.link());
    QCOMPARE(form.testStatus(), status);
}

// The folder page says why a connection has no client; "更多 → 搜索" opens the search sheet
// over the open folder, which filters its entries.
void WebdavViewsTest::folderPageSaysWhyAndSearches()
{
    // Two files in one folder, of which only one has the searched character in its name, so
    // filtering must take the count from 2 to 1.
    QVERIFY(m_rclone.putFile(QStringLiteral("查/晴天.mp3"), "a"));
    QVERIFY(m_rclone.putFile(QStringLiteral("查/夜曲.mp3"), "b"));
    WebdavEntity_c own;
    own.id = 31;
    own.name = QStringLiteral("家");
    own.link = m_rclone.davUrl();
    own.username = DavServer::user;
    own.passwd = QStringLiteral("wrong");
    m_store->set_list_my({own});
    {
        // The block ends the failed page before a second one is made for the same connection.
        QObject pageOwner;
        auto &page = made<WvnWebdavFolders>("/webdav/folders", &pageOwner);
        page.setRecord(own);
        QVERIFY(!wait(page.initDo()));
        QCOMPARE(MyPopup::get().slotText(), QStringLiteral("webdav连接失败：用户名或密码错误"));
    }
    own.passwd = DavServer::password;
    // The store holds its own copy of the record, so the corrected password has to be written
    // there as well as handed to the page.
    m_store->set_list_my({own});
    QObject pageOwner;
    auto &page = made<WvnWebdavFolders>("/webdav/folders", &pageOwner);
    page.setRecord(own);
    QVERIFY(wait(page.initDo()));
    // The row is looked up by name, because the server's root may list other entries and their
    // order isn't fixed here. It stays -1 if the folder is not found.
    int row = -1;
    for (int i = 0; i < page.browser()->store().count(); ++i)
        if (page.browser()->store().list()[i].name == QStringLiteral("查"))
            row = i;
    QVERIFY(wait(page.browser()->openFolder(row)));
    // The search operation is a callable that may be empty, so it is checked before the call
    // below.
    QVERIFY(page.browser()->ops().search);
    MySheets::get().setOverlayReady(true);
    page.browser()->ops().search();
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("搜索歌曲"));
    auto *sheet = MySheets::get().top()->contentProperties().value("sheet").value<DriveSearchSheet *>();
    QVERIFY(sheet);
    QCOMPARE(sheet->files()->store().count(), 2);
    wait(sheet->searchDo(QStringLiteral("晴")));
    QCOMPARE(sheet->files()->store().count(), 1);
    QCOMPARE(sheet->files()->store().list().first().name, QStringLiteral("晴天.mp3"));
    // The sheet shows the page's open folder, so it is closed while the page still exists. The
    // init of this class resets popups but not sheets, which leaves the clearing to this test.
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(false);
}

// The link is edited while its test runs: the answer for the old link is dropped.
void WebdavViewsTest::pingAnswerForAnEditedLinkIsDropped()
{
    QObject formOwner;
    auto &form = made<WvnWebdavForm>("/webdav/addwebdav", &formOwner);
    form.setLink(m_dav.davUrl());
    form.setProperty("username", ApacheDav::user);
    form.setProperty("passwd", ApacheDav::password);
    // The task is started but not awaited. It runs up to its first suspension, so the status
    // already says that a check is under way.
    auto testing = form.testDo();
    QCOMPARE(form.testStatus(), QStringLiteral("正在检测中..."));
    form.setLink(m_dav.openUrl());
    wait(std::move(testing));
    // The dropped answer changes nothing: the status stays as it was when the check began, and
    // testedLink still names the old address, which no longer equals the form's link.
    QCOMPARE(form.testStatus(), QStringLiteral("正在检测中..."));
    QCOMPARE(form.testedLink(), m_dav.davUrl());
}

void WebdavViewsTest::accessTagsAndNotes()
{
    QCOMPARE(WvnWebdavForm::accessTag(200), QStringLiteral("公开"));
    QCOMPARE(WvnWebdavForm::accessTag(0), QStringLiteral("私有"));
    // Only 200 and 0 have a tag. Any other value, such as 7, gives an empty tag and an empty note
    // instead of a guess.
    QVERIFY(WvnWebdavForm::accessTag(7).isEmpty());
    QVERIFY(WvnWebdavForm::accessNoteOf(7).isEmpty());
    QVERIFY(WvnWebdavForm::accessNoteOf(0).startsWith(QStringLiteral("• 仅自己")));
    QObject addOwner;
    auto &add = made<WvnWebdavForm>("/webdav/addwebdav", &addOwner);
    // A new form starts as private, the 0 of the tags above.
    QCOMPARE(add.access(), 0);
    QCOMPARE(add.title(), QStringLiteral("添加Webdav"));
}

void WebdavViewsTest::removalRefreshesEvenWhenRefused()
{
    m_http->on(kListPath, FakeReply::envelope(2000, Json::array({connectionJson(1, "一", 200), connectionJson(2, "二", 0)})));
    QVERIFY(wait(m_store->load_createListInfo(MyLoadPlain_e::NetOrCache)));
    QObject listOwner;
    auto &list = made<WvnWebdavList>("/webdav", &listOwner);
    QCOMPARE(list.items().size(), 2);
    // The removal is refused, yet the list reply that follows no longer has connection 1, as if it
    // had gone in some other way. The page should show what the service lists now.
    m_http->on(kRemovePath, FakeReply::envelope(5000));
    m_http->on(kListPath, FakeReply::envelope(2000, Json::array({connectionJson(2, "二", 0)})));
    // The argument is a row, not an id: row 0 is the connection with id 1.
    wait(list.onRemoveDo({0}));
    QCOMPARE(m_http->count(kRemovePath), 1);
    QCOMPARE(list.items().size(), 1);
    QCOMPARE(list.items().first().name, QStringLiteral("二"));
}

WVN_TEST_MAIN(WebdavViewsTest)
#include "webdav_views_test.moc"
