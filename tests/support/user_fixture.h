/*
 * Builds a signed-out world for user store tests and takes it down again. setUp() starts the fake
 * services, points the program's URLs at them and wires the store's ports to the doubles held
 * here; tearDown() undoes this in an order that leaves no pointer to a destroyed object. The
 * static helpers read and write database rows directly, beside the store, and the sign-in helpers
 * wait until the background steps have shown their effects.
 */
#pragma once

#include "support/test_support.h"
#include "support/user_doubles.h"

#include "database/manager/database.h"
#include "database/sql/singletion.h"
#include "entity/user_private_entity.h"
#include "fakes/fake_account.h"
#include "manager/view_str.h"
#include "quillon/util/url.h"
#include "store/user/user_store.h"
#include "quillon/util/setting_keys/user.h"

#include <QTest>

#include <memory>

// A user store on a real database, talking to the fake account service through the
// program's network client, with recording hooks in every port. Alice (uid 7) and
// Bob (uid 8) have accounts.
struct UserFixture {
    static inline const QString alicePw = QStringLiteral("Alice.pw2024");
    static inline const QString bobPw = QStringLiteral("bob_secret9");

    std::unique_ptr<FakeService> http;
    std::unique_ptr<FakeAccountService> account;
    std::unique_ptr<UserStore> store;
    // Must stay declared above the three hooks: members are initialised in this order, and each
    // hook takes its share of the list from here.
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
    RecordingSessionHooks playlist{QStringLiteral("playlist"), calls};
    RecordingSessionHooks lyric{QStringLiteral("lyric"), calls};
    RecordingSessionHooks webdav{QStringLiteral("webdav"), calls};
    FixedUserSettings settings;
    ScriptedDriveRefresh drives;

    // setUp() does not call this, while row(), putRow() and tearDown() all go through the
    // database, so a test opens it first.
    static bool openDatabase() { return QCoro::waitFor(WvnDataBase::initDataBase()); }

    void setUp()
    {
        WvnTranslations::get().setTables(MyViewStr_c::keys());
        WvnTranslations::get().setLocale(QLocale(QStringLiteral("zh_CN")));
        http = std::make_unique<FakeService>();
        account = std::make_unique<FakeAccountService>(*http);
        account->addUser(7, QStringLiteral("alice"), QStringLiteral("alice@mail.test"), alicePw);
        account->addUser(8, QStringLiteral("bob"), QStringLiteral("bob@mail.test"), bobPw);
        MyUrl_e::myUrl_prefix = http->prefix();
        WvnNetManager_c::resetForTests();
        store = std::make_unique<UserStore>();
        // The ports hold plain addresses of members of this fixture, so the fixture must neither
        // move nor go away while the store lives.
        store->ports.playlist = &playlist;
        store->ports.lyric = &lyric;
        store->ports.webdav = &webdav;
        store->ports.settings = &settings;
        store->ports.drives = &drives;
        MyNet_c::setSignInPort(store.get());
        // Emptied in place: the hooks share this very list, and a new one would leave them writing
        // to the old.
        calls->clear();
        // Assigning over the doubles restores their defaults and keeps the addresses already given
        // to the ports.
        settings = FixedUserSettings();
        drives = ScriptedDriveRefresh();
    }

    void tearDown()
    {
        // The network layer lets go of the store before it is destroyed; the account service goes
        // before the HTTP service it was built on.
        MyNet_c::setSignInPort(nullptr);
        store.reset();
        WvnNetManager_c::resetForTests();
        MyUrl_e::resetToDefaults();
        QCoro::waitFor(WvnDataBase::singletion().clear());
        account.reset();
        http.reset();
    }

    static std::optional<QString> row(qint64 key)
    {
        // A failed read, an empty answer and an absent row all come back as nullopt, so a caller
        // cannot tell them apart.
        const auto rows = QCoro::waitFor(WvnDataBase::singletion().gets({key}));
        if (!rows || rows->isEmpty() || !rows->first())
            return std::nullopt;
        return rows->first()->info.data;
    }
    static void putRow(qint64 key, const QString &value)
    {
        QCoro::waitFor(WvnDataBase::singletion().sets({SingletionEntityDB::fromCreate(value, key)}));
    }

    QString jwt() const { return WvnNetManager_c::to().jwtUser(); }

    // A password sign-in of Alice, waited for to its end: cookie stored, information
    // loaded, the other stores' sign-in steps run.
    bool signInAlice()
    {
        // Counted before signing in, so requests of earlier sign-ins are not taken for this one:
        // after 2 of them, settle() waits for the third.
        const int cookies = http->count(QStringLiteral("/api/user/login/set/auto_signin"));
        if (!QCoro::waitFor(store->signIn(alicePw, 7)))
            return false;
        return settle(cookies + 1);
    }
    // Waits for a sign-in's background steps (its cookie request answered, the hooks run).
    bool settle(int cookieRequests)
    {
        // Keeps the event loop running until all three conditions hold, and returns false if
        // QTest's default limit passes first. The list is matched by whole entries, so a
        // "webdav.in(init)" from an app start does not count.
        return QTest::qWaitFor([&] {
            return http->count(QStringLiteral("/api/user/login/set/auto_signin")) >= cookieRequests
                   && calls->contains(QStringLiteral("webdav.in")) && row(WvnSettingKey::UserCookie).has_value();
        });
    }
};
