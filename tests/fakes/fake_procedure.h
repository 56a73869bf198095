#pragma once

#include "fakes/fake_account.h"

#include <QList>

// The service's version, notice and download calls on a FakeService. Each answer is
// a JSON value set by the test (null: the call fails with code 4011). Adding a
// version needs the administrator's live session, as the service checks it; other
// sessions get 4030 and no session 4000.
class FakeProcedureService {
public:
    static constexpr qint64 adminUid = 1000000;

    FakeProcedureService(FakeService &http, FakeAccountService &account);

    Json lastVersion;          // an object
    Json lowestVersion;        // an object
    Json versionLog = Json::array();
    Json lastNotice;           // an object
    Json downloadList = Json::array();
    // the versions added, as their query and form fields
    QList<QUrlQuery> added;

    // A version record as the service writes it.
    static Json version(qint64 version, const QString &text, qint64 important = 200, qint64 necessary = 200,
                        const QString &branch = QStringLiteral("Main"), qint64 created = -1);
    static Json notice(qint64 id, const QString &title, const QString &content);

private:
    FakeService &m_http;
    FakeAccountService &m_account;
};
