#pragma once

#include "fakes/fake_service.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// The maker's lyric service on a FakeService: lyric records with their texts and
// owners, each user's created lyrics in the user's order, search, recommendations,
// and every write of the lyric store. A request's user is read from its JwtUser
// header ("uid-7" is user 7 unless `sessionUid` says otherwise); a user's call
// without one answers 4000. Writes on another user's lyric answer 4001.
class FakeLyricService {
public:
    struct Lyric {
        qint64 lrcid = -1;
        qint64 uid = -1;
        QString name;
        QString artist;
        QString depict;
        qint64 copyright = 20;
        qint64 access = 200;
        qint64 state = 200; // 300: deleted (4012), 400: locked (4014)
        Json src = Json::object(); // the text as a LyricSrcEntity_c object
    };

    explicit FakeLyricService(FakeService &http);

    Lyric &addLyric(qint64 lrcid, qint64 uid, const QString &name, Json src = Json::object());
    Lyric *lyric(qint64 lrcid) { return m_lyrics.contains(lrcid) ? &m_lyrics[lrcid] : nullptr; }
    static Json recordOf(const Lyric &l);

    QHash<qint64, QList<qint64>> created;    // uid -> lrcids in the user's order
    QHash<QString, Json> searchAnswers;      // search text -> the ids answered (any JSON)
    Json recommendAnswer = Json::array();    // the ids every recommendation answers
    QList<Json> uses;                        // the form of each use report
    std::function<qint64(const QByteArray &jwt)> sessionUid;

private:
    void install();
    qint64 uidOf(const FakeRequest &r) const;

    FakeService &m_http;
    QMap<qint64, Lyric> m_lyrics; // answers records in id order, not in a user's order
    qint64 m_nextId = 5000;
};
