#pragma once

#include "fakes/fake_service.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// The maker's playlist service on a FakeService: lists with owners, states,
// passwords and songs; each user's created, starred and favourites lists; search;
// and every write of the playlist store. A request's user is read from its JwtUser
// header ("uid-7" is user 7 unless `sessionUid` says otherwise); a user's call
// without one answers 4000.
class FakePlaylistService {
public:
    struct List {
        qint64 pid = -1;
        qint64 uid = -1;
        QString name;
        qint64 state = 200;
        qint64 access = 200;
        qint64 type = 200;
        QString passwd;
        QString depict;
        QString icon;
        qint64 listen = 0;
        Json songs = Json::array();
    };

    explicit FakePlaylistService(FakeService &http);

    List &addList(qint64 pid, qint64 uid, const QString &name);
    List *list(qint64 pid) { return m_lists.contains(pid) ? &m_lists[pid] : nullptr; }
    static Json recordOf(const List &l);

    QHash<qint64, QList<qint64>> created; // uid -> pids in the user's order
    QHash<qint64, QList<qint64>> starred;
    QHash<qint64, qint64> favory;          // uid -> pid
    std::function<qint64(const QByteArray &jwt)> sessionUid;

private:
    void install();
    qint64 uidOf(const FakeRequest &r) const;

    FakeService &m_http;
    QMap<qint64, List> m_lists; // answers list records in pid order, not in a user's order
    qint64 m_nextPid = 2000000;
};
