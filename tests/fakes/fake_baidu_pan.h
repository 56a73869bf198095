#pragma once

#include "fakes/fake_service.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The second cloud drive's published API on a FakeService (point WAVENEST_BAIDUPAN_BASE
// at it with pointBaseHere): list with start and limit, search, file metas with
// download links, user info; with the maker's service calls for its token and the
// binding URL on the same port. A call whose access_token is not `accessToken` gets
// errno 111; `forceErrno` answers every call with that errno.
class FakeBaiduPan {
public:
    struct Item {
        QString path;
        bool dir = false;
        qint64 category = 2;
        qint64 fsid = 0;
        qint64 size = 100;
    };

    explicit FakeBaiduPan(FakeService &service);

    void pointBaseHere() const;
    static void clearBase();

    QString accessToken = QStringLiteral("baidu-access-1");
    std::optional<qint64> forceErrno;
    // A listing that answers from the folder's start whatever start it is asked for:
    // a full folder then gives full pages for ever.
    bool ignoresStart = false;
    QList<Item> items;
    // `count` audio files "<dir>/song NNN.mp3" under a folder
    void addSongs(const QString &dir, int count);
    QStringList listDirs;       // the "dir" of each list call, in order
    QList<qint64> listStarts;   // its "start"
    QList<qint64> listLimits;   // its "limit"
    QStringList searchKeys;
    QList<QByteArray> userAgents; // of every drive call

    Json user;
    QString bindUrl;
    int exchanges = 0;
    qint64 lifetimeS = 2592000; // of every token the exchange hands out

private:
    FakeService &m_service;
    QSet<QString> m_spent; // refresh tokens used once
};

#include "support/clock_drive.h"

#include <memory>

// The client pointed at a fresh fake, with the test clock, no network timeouts and
// the fake's token as the bound account's authorization (`token` may be changed).
struct FakeBaiduPanRig {
    std::unique_ptr<NoNetTimeouts> noTimeouts;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<FakeService> http;
    std::unique_ptr<FakeBaiduPan> pan;
    QString token;
    // a forced renewal gives the drive's token of now (else the same token again), and
    // records the token it was told was refused
    bool renew = true;
    QStringList renewals;

    void setUp();
    void tearDown();
};
