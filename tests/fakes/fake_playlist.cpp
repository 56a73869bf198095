/*
 * Answers playlist calls from memory, with list records in m_lists and each user's own order in
 * the created and starred hashes. Every request passes through a handler set up by install, which
 * takes the user from uidOf and the arguments from the query or the JSON body, then reads or
 * changes that state directly. Later requests therefore see earlier writes. The handlers capture
 * this, so the object must live as long as the FakeService can call them.
 */
#include "fakes/fake_playlist.h"

namespace {

FakeReply playlistOk(Json data = Json::object())
{
    return FakeReply::envelope(2000, std::move(data));
}

FakeReply playlistCode(int c)
{
    return FakeReply::envelope(c);
}

QString param(const FakeRequest &r, const QString &name)
{
    return r.query.queryItemValue(name, QUrl::FullyDecoded);
}

Json pidsJson(const QList<qint64> &pids)
{
    Json a = Json::array();
    for (qint64 p : pids)
        a.push_back(p);
    return a;
}

// Elements that are not integers are dropped, so [3, "x", 1] gives 3 and 1. A body that is no
// array gives an empty list, which the order calls refuse with 4010.
QList<qint64> pidsOf(const Json &body)
{
    QList<qint64> out;
    if (body.is_array())
        for (const Json &e : body)
            if (e.is_number_integer())
                out << e.get<qint64>();
    return out;
}

} // namespace

FakePlaylistService::FakePlaylistService(FakeService &http)
    : m_http(http)
{
    // The default reads the number after the four characters of "uid-": "uid-7" gives 7, while
    // "uid-x" and a missing header give -1. Handlers take a negative uid as no session.
    sessionUid = [](const QByteArray &jwt) -> qint64 {
        if (!jwt.startsWith("uid-"))
            return -1;
        bool ok = false;
        const qint64 uid = jwt.mid(4).toLongLong(&ok);
        return ok ? uid : -1;
    };
    install();
}

FakePlaylistService::List &FakePlaylistService::addList(qint64 pid, qint64 uid, const QString &name)
{
    List l;
    l.pid = pid;
    l.uid = uid;
    l.name = name;
    // A list already stored under this pid is replaced. The created order is not touched here, so
    // the caller adds the pid there if the user's catalogue should show it.
    m_lists.insert(pid, l);
    // The reference is to the stored record, so the caller can fill in its other fields in place.
    // It is void once the list is removed.
    return m_lists[pid];
}

Json FakePlaylistService::recordOf(const List &l)
{
    Json j = Json::object();
    j["pid"] = l.pid;
    j["uid"] = l.uid;
    j["name"] = l.name;
    j["icon"] = l.icon;
    j["state"] = l.state;
    j["access"] = l.access;
    j["type"] = l.type;
    j["passwd"] = l.passwd;
    j["depict"] = l.depict;
    j["listen"] = l.listen;
    j["song_num"] = qint64(l.songs.size());
    // The time follows from the pid, so it is the same in every run and differs between lists: pid
    // 2000000 gives 1700002000000.
    j["lasted_time"] = 1700000000000LL + l.pid;
    return j;
}

qint64 FakePlaylistService::uidOf(const FakeRequest &r) const
{
    return sessionUid(r.header("JwtUser"));
}

void FakePlaylistService::install()
{
    FakeService &h = m_http;
    // the user's catalogue
    const auto userPids = [this](QHash<qint64, QList<qint64>> *of) {
        // The pointer is to a member hash that is read when a request arrives, so pids added after
        // construction are answered too. A user without an entry gets an empty array.
        return [this, of](const FakeRequest &r) {
            const qint64 uid = uidOf(r);
            return uid < 0 ? playlistCode(4000) : playlistOk(pidsJson(of->value(uid)));
        };
    };
    h.on("/api/playlist/get/create/list", userPids(&created));
    h.on("/api/playlist/get/star/list", userPids(&starred));
    h.on("/api/playlist/get/create/listInfo", [this](const FakeRequest &r) {
        const qint64 uid = uidOf(r);
        if (uid < 0)
            return playlistCode(4000);
        Json a = Json::array();
        // Walking m_lists answers in ascending pid order whatever the order in created. A pid in
        // created that has no record is left out.
        for (const List &l : std::as_const(m_lists))
            if (created.value(uid).contains(l.pid))
                a.push_back(recordOf(l));
        return playlistOk(a);
    });
    h.on("/api/playlist/get/favory/pid", [this](const FakeRequest &r) {
        const qint64 uid = uidOf(r);
        if (uid < 0)
            return playlistCode(4000);
        return favory.contains(uid) ? playlistOk(Json(favory.value(uid))) : playlistCode(5000);
    });
    h.on("/api/playlist/get/list/bypids", [this](const FakeRequest &r) {
        const QStringList pids = r.query.allQueryItemValues(QStringLiteral("pid"));
        if (pids.isEmpty())
            return playlistCode(4010);
        // Only the exact text "false" lifts the limit. With the parameter missing, lists whose
        // state is not 200 are left out.
        const bool limit = param(r, QStringLiteral("limit_state")) != QLatin1String("false");
        Json a = Json::array();
        // The loop runs over the stored lists, not the pids asked for: a pid given twice is
        // answered once, and an unknown one is left out without an error.
        for (const List &l : std::as_const(m_lists))
            if (pids.contains(QString::number(l.pid)) && (!limit || l.state == 200))
                a.push_back(recordOf(l));
        return playlistOk(a);
    });
    h.on("/api/playlist/get/list/songs", [this](const FakeRequest &r) {
        const QString pidText = param(r, QStringLiteral("pid"));
        if (pidText.isEmpty())
            return playlistCode(4010);
        const List *l = list(pidText.toLongLong());
        if (!l)
            return playlistCode(4012);
        if (l->state != 200)
            return playlistCode(4014);
        // The checks run from the list to the caller: unknown (4012), then state (4014), then
        // access. With access 100 the owner needs no password, and others must send the list's
        // own.
        if (l->access == 100 && l->uid != uidOf(r) && param(r, QStringLiteral("passwd")) != l->passwd)
            return playlistCode(4011);
        // The songs go out as one JSON string holding the array's text, so the client has to parse
        // data a second time.
        return playlistOk(Json(JsonHelper::toStd(JsonHelper::dump(l->songs))));
    });
    h.on("/api/search/list", [this](const FakeRequest &r) {
        const QString text = param(r, QStringLiteral("str"));
        if (text.isEmpty())
            return playlistCode(4010);
        Json a = Json::array();
        // The match is a case-sensitive substring of the name alone, and only pids are answered,
        // in ascending order.
        for (const List &l : std::as_const(m_lists))
            if (l.name.contains(text))
                a.push_back(l.pid);
        return playlistOk(a);
    });

    // writes
    h.on("/api/playlist/set/list/songs", [this](const FakeRequest &r) {
        List *l = list(param(r, QStringLiteral("pid")).toLongLong());
        if (!l || !r.json().is_array())
            return playlistCode(4010);
        // Another user's songs are refused with 4011, while the call below that edits a list's
        // details uses 4001.
        if (l->uid != uidOf(r))
            return playlistCode(4011);
        l->songs = r.json();
        return playlistOk();
    });
    h.on("/api/playlist/set/list", [this](const FakeRequest &r) {
        List *l = list(param(r, QStringLiteral("pid")).toLongLong());
        if (!l)
            return playlistCode(4010);
        if (l->uid != uidOf(r))
            return playlistCode(4001);
        // All five fields are overwritten from the query. A parameter left out clears its text,
        // and a missing access becomes 0, so a client has to send the full set.
        l->name = param(r, QStringLiteral("name"));
        l->depict = param(r, QStringLiteral("depict"));
        l->passwd = param(r, QStringLiteral("passwd"));
        l->access = param(r, QStringLiteral("access")).toLongLong();
        l->icon = param(r, QStringLiteral("icon"));
        return playlistOk();
    });
    h.on("/api/playlist/add/create/list", [this](const FakeRequest &r) {
        const qint64 uid = uidOf(r);
        if (uid < 0)
            return playlistCode(4000);
        if (param(r, QStringLiteral("name")).isEmpty())
            return playlistCode(4010);
        // The pid is taken from the counter before the record is made, so two new lists never
        // share one. Changing created below does not disturb the reference, which points into
        // m_lists.
        List &l = addList(m_nextPid++, uid, param(r, QStringLiteral("name")));
        l.access = param(r, QStringLiteral("access")).toLongLong();
        l.passwd = param(r, QStringLiteral("passwd"));
        l.depict = param(r, QStringLiteral("depict"));
        l.icon = param(r, QStringLiteral("icon"));
        // New lists go to the front of the user's order, as new stars do.
        created[uid].prepend(l.pid);
        return playlistOk(Json(l.pid));
    });
    h.on("/api/playlist/remove/create/list", [this](const FakeRequest &r) {
        const qint64 pid = param(r, QStringLiteral("pid")).toLongLong();
        const List *l = list(pid);
        if (!l)
            return playlistCode(4010);
        if (l->uid != uidOf(r))
            return playlistCode(4013);
        // This has to come before the record is removed, because l points into m_lists and its uid
        // is still needed here. The starred lists of users keep the pid.
        created[l->uid].removeAll(pid);
        m_lists.remove(pid);
        return playlistOk();
    });
    h.on("/api/playlist/add/star/list", [this](const FakeRequest &r) {
        const qint64 uid = uidOf(r);
        const qint64 pid = param(r, QStringLiteral("pid")).toLongLong();
        if (!list(pid))
            return playlistCode(4011);
        // A second star for the same list is refused, which keeps a pid from standing twice in the
        // order through this call.
        if (starred[uid].contains(pid))
            return playlistCode(4013);
        starred[uid].prepend(pid);
        return playlistOk();
    });
    h.on("/api/playlist/remove/star/list", [this](const FakeRequest &r) {
        const qint64 uid = uidOf(r);
        const qint64 pid = param(r, QStringLiteral("pid")).toLongLong();
        if (!starred[uid].contains(pid))
            return playlistCode(4013);
        starred[uid].removeAll(pid);
        return playlistOk();
    });
    // Both order calls replace the user's whole list with the pids sent; nothing is merged, so a
    // pid left out of the body is gone from the order.
    const auto order = [this](QHash<qint64, QList<qint64>> *of) {
        return [this, of](const FakeRequest &r) {
            const QList<qint64> pids = pidsOf(r.json());
            if (pids.isEmpty())
                return playlistCode(4010);
            (*of)[uidOf(r)] = pids;
            return playlistOk();
        };
    };
    h.on("/api/playlist/order/star/list", order(&starred));
    h.on("/api/playlist/order/create/list", order(&created));
    h.on("/api/playlist/add/listen/list", [this](const FakeRequest &r) {
        List *l = list(param(r, QStringLiteral("pid")).toLongLong());
        if (!l)
            return playlistCode(4010);
        // Listens are counted without asking for a user, so calls with no session count too.
        ++l->listen;
        return playlistOk();
    });
}
