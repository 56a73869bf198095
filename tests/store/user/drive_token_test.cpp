// test-label: user
// The bound drive's token against the drive's strict exchange (a refresh token works
// once) and the account service's save (which can fail): what becomes of a renewal when
// its save fails, when the user unbinds, rebinds or signs out while it is out, when
// requests are refused together, and when the drive refuses it.
#include "support/user_fixture.h"

#include "fakes/fake_ali_drive.h"
#include "plugin/aliDrive/ali_drive_plugin.h"

namespace {

AliDriveToken_c boundToken(const QString &access, const QString &refresh, qint64 expires)
{
    AliDriveToken_c t;
    t.type = QStringLiteral("Bearer");
    t.accessToken = access;
    t.reflushToken = refresh;
    t.expires = expires;
    return t;
}

// The renewals go through the drive client's exchange on the maker's service, as the program's do.
class DriveExchangePort final : public IDriveTokenRefreshPort {
public:
    QCoro::Task<std::optional<AliDriveToken_c>> refreshAliDriveToken(QString refreshToken) override
    {
        auto asking = AliDrivePlugin_c::to().refreshAccessToken(std::nullopt, std::move(refreshToken));
        co_return co_await asking;
    }
    QCoro::Task<std::optional<BaiduPanToken_c>> refreshBaiduPanToken(QString) override { co_return std::nullopt; }
};

// The connection drops in the middle of the answer.
FakeReply droppedReply()
{
    FakeReply r = FakeReply::envelope(2000);
    r.cutAfter = 4;
    return r;
}

// A task's value, caught when it ends.
struct Caught {
    bool done = false;
    std::optional<QString> value;
};

void catchInto(QCoro::Task<std::optional<QString>> task, QObject *context, Caught &into)
{
    QCoro::connect(std::move(task), context, [&into](std::optional<QString> v) {
        into.value = std::move(v);
        into.done = true;
    });
}

} // namespace

class DriveTokenTest : public QObject {
    Q_OBJECT
    UserFixture f;
    std::unique_ptr<FakeAliDrive> ali;
    std::unique_ptr<ManualClock> clock;
    DriveExchangePort port;

    QString storedAccess() const
    {
        const QString text = f.account->user(7)->tokenAliDrive;
        return text.isEmpty() ? QString() : AliDriveToken_c::fromJsonStr(text).accessToken;
    }
    QString heldAccess() const
    {
        const auto &t = f.store->user().alidriveToken;
        return t ? t->accessToken : QString();
    }
    // Every save of the token so far has been answered and the record read after it.
    bool savesSettled() const
    {
        qsizetype lastSave = -1, lastRead = -1;
        const QList<FakeRequest> &all = f.http->requests();
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].path == u"/api/user/set/token_alidrive")
                lastSave = i;
            if (all[i].path == u"/api/user/get/info")
                lastRead = i;
        }
        return lastRead > lastSave;
    }
    int savesOf(const QString &access) const
    {
        int n = 0;
        for (const FakeRequest &r : f.http->requestsTo(QStringLiteral("/api/user/set/token_alidrive")))
            n += r.form().queryItemValue(QStringLiteral("token_alidrive"), QUrl::FullyDecoded).contains(access) ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase() { QVERIFY(UserFixture::openDatabase()); }
    void cleanupTestCase() { WvnDataBase::closeForTests(); }
    void init()
    {
        f.setUp();
        clock = std::make_unique<ManualClock>();
        Clock::install(clock.get());
        ali = std::make_unique<FakeAliDrive>(*f.http);
        AliDrivePlugin_c::resetForTests();
    }
    void cleanup()
    {
        f.http->release(QString::fromLatin1(FakeAliDrive::exchangePath));
        f.tearDown();
        ali.reset();
        AliDrivePlugin_c::resetForTests();
        Clock::install(nullptr);
        clock.reset();
    }

    void interleavings_data();
    void interleavings();
    void unsavedTokenOutlivesARestart();
};

void DriveTokenTest::interleavings_data()
{
    QTest::addColumn<QString>("during"); // what happens while the renewal is out
    QTest::addColumn<int>("saveFails");  // the first save: 0 taken, 1 refused (4011), 2 a 500, 3 dropped
    QTest::addColumn<QString>("result"); // what the request that renewed gets ("": none)
    QTest::addColumn<QString>("held");   // the store's token in the end ("": none)
    QTest::addColumn<QString>("stored"); // the service's
    QTest::newRow("renewed and saved") << "" << 0 << "access-2" << "access-2" << "access-2";
    QTest::newRow("save refused: kept, sent again") << "" << 1 << "access-2" << "access-2" << "access-2";
    QTest::newRow("save answered 500: kept, sent again") << "" << 2 << "access-2" << "access-2" << "access-2";
    QTest::newRow("save dropped: kept, sent again") << "" << 3 << "access-2" << "access-2" << "access-2";
    QTest::newRow("refused together: one renewal serves both") << "refused" << 0 << "access-2" << "access-2"
                                                               << "access-2";
    QTest::newRow("unbound meanwhile: the renewal is dropped") << "unbind" << 0 << "" << "" << "";
    QTest::newRow("bound anew meanwhile: the new binding stays") << "rebind" << 0 << "" << "access-qr" << "access-qr";
    QTest::newRow("signed out meanwhile: the renewal is dropped") << "signOut" << 0 << "" << "" << "access-1";
    QTest::newRow("the drive refuses: the newer token on the service is used")
        << "elsewhere" << 0 << "access-2" << "access-2" << "access-2";
}

void DriveTokenTest::interleavings()
{
    QFETCH(QString, during);
    QFETCH(int, saveFails);
    QFETCH(QString, result);
    QFETCH(QString, held);
    QFETCH(QString, stored);
    const qint64 now = clock->nowMs() / 1000;
    // due: it ends within the minute
    f.account->user(7)->tokenAliDrive = JsonHelper::dump(boundToken("access-1", "refresh-1", now + 5).toJson());
    QVERIFY(f.signInAlice());
    f.store->ports.drives = &port;
    if (during == u"elsewhere") {
        // another computer renewed it first and saved what it got
        const auto other = QCoro::waitFor(AliDrivePlugin_c::to().refreshAccessToken(std::nullopt, "refresh-1"));
        QVERIFY(other);
        f.account->user(7)->tokenAliDrive = JsonHelper::dump(other->toJson());
    }
    const QList<FakeReply> failures{FakeReply::envelope(4011), FakeReply::html(500, "busy"), droppedReply()};
    if (saveFails > 0)
        f.account->tokenSaveFailures << failures.at(saveFails - 1);

    const QString exchange = QString::fromLatin1(FakeAliDrive::exchangePath);
    f.http->hold(exchange);
    Caught first, second;
    catchInto(f.store->getAliDriveAuthorization(false), this, first);
    QTRY_COMPARE(f.http->heldCount(exchange), 1);
    if (during == u"refused")
        catchInto(f.store->getAliDriveAuthorization(true, QStringLiteral("Bearer access-1")), this, second);
    else if (during == u"unbind")
        QVERIFY(QCoro::waitFor(f.store->post_setAliDriveToken(std::nullopt)));
    else if (during == u"rebind")
        QVERIFY(QCoro::waitFor(f.store->post_setAliDriveToken(boundToken("access-qr", "refresh-qr", now + 7200))));
    else if (during == u"signOut")
        QCoro::waitFor(f.store->signOut_todo());
    f.http->release(exchange);
    QTRY_VERIFY(first.done);
    QCOMPARE(first.value.value_or(QString()), result.isEmpty() ? QString() : QStringLiteral("Bearer ") + result);
    if (during == u"refused") {
        QTRY_VERIFY(second.done);
        QCOMPARE(second.value, first.value);
    }
    if (!result.isEmpty() && during != u"elsewhere")
        QTRY_VERIFY(savesOf(QStringLiteral("access-2")) >= 1);
    QTRY_VERIFY(savesSettled());
    // a spent refresh token was never sent twice
    QVERIFY(!ali->refusedExchanges.contains(QStringLiteral("refresh-2")));
    QCOMPARE(ali->exchangedRefreshTokens.count(QStringLiteral("refresh-1")), during == u"elsewhere" ? 2 : 1);
    if (result.isEmpty())
        QCOMPARE(savesOf(QStringLiteral("access-2")), 0);

    if (saveFails > 0) {
        // the service still has the spent token; reading the record again keeps the new one
        QCOMPARE(storedAccess(), QStringLiteral("access-1"));
        QVERIFY(QCoro::waitFor(f.store->getUserInfo(MyLoadPlain_e::NetOrCache, false)));
        QCOMPARE(heldAccess(), QStringLiteral("access-2"));
        // the next request sends it again
        QCOMPARE(QCoro::waitFor(f.store->getAliDriveAuthorization(false)), std::optional<QString>("Bearer access-2"));
        QTRY_COMPARE(storedAccess(), QStringLiteral("access-2"));
        QTRY_VERIFY(savesSettled());
    }
    QCOMPARE(heldAccess(), held);
    QCOMPARE(storedAccess(), stored);
    QCOMPARE(ali->exchanges, 1);
    // nothing is left waiting for a save
    QTRY_VERIFY(!f.row(WvnSettingKey::UserDriveTokens).has_value());
}

// A renewed token whose save failed survives a restart: the record the service still
// gives with the spent token does not replace it, and it is sent again.
void DriveTokenTest::unsavedTokenOutlivesARestart()
{
    const qint64 now = clock->nowMs() / 1000;
    f.account->user(7)->tokenAliDrive = JsonHelper::dump(boundToken("access-1", "refresh-1", now + 5).toJson());
    QVERIFY(f.signInAlice());
    f.store->ports.drives = &port;
    f.account->tokenSaveFailures << droppedReply();
    QCOMPARE(QCoro::waitFor(f.store->getAliDriveAuthorization(false)), std::optional<QString>("Bearer access-2"));
    QTRY_VERIFY(savesSettled());
    QCOMPARE(storedAccess(), QStringLiteral("access-1"));
    // kept in its protected row until the service holds it
    QVERIFY(f.row(WvnSettingKey::UserDriveTokens).has_value());

    // the program starts again on its stored session
    f.store = std::make_unique<UserStore>();
    f.store->ports.settings = &f.settings;
    f.store->ports.drives = &port;
    QCoro::waitFor(f.store->initDo());
    QCOMPARE(heldAccess(), QStringLiteral("access-2"));
    QCOMPARE(QCoro::waitFor(f.store->getAliDriveAuthorization(false)), std::optional<QString>("Bearer access-2"));
    QTRY_COMPARE(storedAccess(), QStringLiteral("access-2"));
    QTRY_VERIFY(!f.row(WvnSettingKey::UserDriveTokens).has_value());
    QCOMPARE(ali->exchanges, 1);
}

WVN_TEST_MAIN(DriveTokenTest)
#include "drive_token_test.moc"
