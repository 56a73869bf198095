/*
 * Serves the lyric API from a map of lyrics by id and, for each user, an ordered list of the ids
 * they created. The caller's uid comes from the JwtUser header through sessionUid, and a negative
 * uid means no session. Creating and removing through the API change both the map and the list,
 * which have to stay in step; reordering changes the list alone.
 */
#include "fakes/fake_lyric.h"

namespace {

FakeReply lyricOk(Json data = Json::object())
{
    return FakeReply::envelope(2000, std::move(data));
}

FakeReply lyricCode(int c)
{
    return FakeReply::envelope(c);
}

QString lyricParam(const QUrlQuery &q, const QString &name)
{
    return q.queryItemValue(name, QUrl::FullyDecoded);
}

Json idsJson(const QList<qint64> &ids)
{
    Json a = Json::array();
    for (qint64 id : ids)
        a.push_back(id);
    return a;
}

} // namespace

FakeLyricService::FakeLyricService(FakeService &http)
    : m_http(http)
{
    // The default session rule: "uid-42" is user 42, and anything without the prefix or a number
    // after it is -1. It is called anew for each request that needs a uid, so a replacement set
    // later takes effect at once.
    sessionUid = [](const QByteArray &jwt) -> qint64 {
        if (!jwt.startsWith("uid-"))
            return -1;
        bool ok = false;
        const qint64 uid = jwt.mid(4).toLongLong(&ok);
        return ok ? uid : -1;
    };
    install();
}

// Stores the lyric in the map only; a test that wants it among the user's created lyrics has to
// add the id to created as well. An id already present is replaced. The reference points into the
// map, so use it before lyrics are added or removed.
FakeLyricService::Lyric &FakeLyricService::addLyric(qint64 lrcid, qint64 uid, const QString &name, Json src)
{
    Lyric l;
    l.lrcid = lrcid;
    l.uid = uid;
    l.name = name;
    l.src = std::move(src);
    m_lyrics.insert(lrcid, l);
    return m_lyrics[lrcid];
}

// The public record, without the lyric's source. The time is derived from the id, so it is
// repeatable and differs between lyrics: id 5 gives 1700000000005.
Json FakeLyricService::recordOf(const Lyric &l)
{
    Json j = Json::object();
    j["lrcid"] = l.lrcid;
    j["uid"] = l.uid;
    j["name"] = l.name;
    j["artist"] = l.artist;
    j["depict"] = l.depict;
    j["copyright"] = l.copyright;
    j["access"] = l.access;
    j["state"] = l.state;
    j["type"] = 200;
    j["lasted_time"] = 1700000000000LL + l.lrcid;
    return j;
}

qint64 FakeLyricService::uidOf(const FakeRequest &r) const
{
    return sessionUid(r.header("JwtUser"));
}

void FakeLyricService::install()
{
    FakeService &h = m_http;
    h.on(QStringLiteral("/api/lyric/get/src"), [this](const FakeRequest &r) {
        const QString id = lyricParam(r.query, QStringLiteral("lrcid"));
        if (id.isEmpty())
            return lyricCode(4010);
        const Lyric *l = lyric(id.toLongLong());
        if (!l)
            return lyricCode(4011);
        // The state is checked before access and ownership, so the owner too gets 4012 or 4014.
        // Access other than 200 leaves the lyric readable by its owner alone.
        if (l->state == 300)
            return lyricCode(4012);
        if (l->state == 400)
            return lyricCode(4014);
        if (l->access != 200 && l->uid != uidOf(r))
            return lyricCode(4001);
        // The source goes out as a string holding JSON text, not as nested JSON, so the client has
        // to parse it a second time. An empty source becomes an empty string.
        return lyricOk(l->src.empty() ? Json(std::string()) : Json(l->src.dump()));
    });
    h.on(QStringLiteral("/api/lyric/get/info/bylrcids"), [this](const FakeRequest &r) {
        const QStringList ids = r.query.allQueryItemValues(QStringLiteral("lrcid"));
        if (ids.isEmpty())
            return lyricCode(4010);
        if (lyricParam(r.query, QStringLiteral("load_all")) != QStringLiteral("false"))
            return lyricCode(4011);
        Json out = Json::array();
        // Walks the map and not the request, so unknown ids are left out without an error, an id
        // asked for twice appears once, and the order is the map's.
        for (const auto &[id, l] : m_lyrics.asKeyValueRange())
            if (ids.contains(QString::number(id)))
                out.push_back(recordOf(l));
        return lyricOk(out);
    });
    h.on(QStringLiteral("/api/search/lyric"), [this](const FakeRequest &r) {
        const QString text = lyricParam(r.query, QStringLiteral("str"));
        if (text.isEmpty())
            return lyricCode(4010);
        // Answers are looked up by the exact search text; a text with no prepared answer gives an
        // empty array.
        return lyricOk(searchAnswers.value(text, Json::array()));
    });
    h.on(QStringLiteral("/api/lyric/get/recommend"), [this](const FakeRequest &r) {
        if (r.method != "POST" || lyricParam(r.form(), QStringLiteral("info")).isEmpty())
            return lyricCode(4010);
        return lyricOk(recommendAnswer);
    });
    h.on(QStringLiteral("/api/lyric/get/create"), [this](const FakeRequest &r) {
        const qint64 uid = uidOf(r);
        return uid < 0 ? lyricCode(4000) : lyricOk(idsJson(created.value(uid)));
    });
    h.on(QStringLiteral("/api/lyric/get/create/info"), [this](const FakeRequest &r) {
        const qint64 uid = uidOf(r);
        if (uid < 0)
            return lyricCode(4000);
        Json out = Json::array();
        // The records come in the map's order, not the user's. The order the user chose is only in
        // the id list from /api/lyric/get/create.
        for (const Lyric &l : m_lyrics)
            if (created.value(uid).contains(l.lrcid))
                out.push_back(recordOf(l));
        return lyricOk(out);
    });
    h.on(QStringLiteral("/api/lyric/add/create"), [this](const FakeRequest &r) {
        const qint64 uid = uidOf(r);
        if (uid < 0)
            return lyricCode(4000);
        const QString name = lyricParam(r.query, QStringLiteral("name"));
        const Json body = r.json();
        if (name.isEmpty())
            return lyricCode(4010);
        if (!body.is_object())
            return lyricCode(4011);
        Lyric &l = addLyric(m_nextId++, uid, name, body);
        l.artist = lyricParam(r.query, QStringLiteral("artist"));
        l.depict = lyricParam(r.query, QStringLiteral("depict"));
        // Newest first: a list of 5 becomes 6, 5 when lyric 6 is created.
        created[uid].prepend(l.lrcid);
        return lyricOk(l.lrcid);
    });
    // the writes on a user's own lyric: its id, then the owner's check
    auto owned = [this](const FakeRequest &r, const QString &id, auto &&apply) {
        // An unknown lyric and someone else's both get 4001, so the answer does not tell them
        // apart. apply runs only after all the checks have passed, with a reference into the map.
        const qint64 uid = uidOf(r);
        if (uid < 0)
            return lyricCode(4000);
        if (id.isEmpty())
            return lyricCode(4010);
        Lyric *l = lyric(id.toLongLong());
        if (!l || l->uid != uid)
            return lyricCode(4001);
        return apply(*l);
    };
    // The helper is a local of install(), so the handlers take a copy of it; a reference would
    // dangle once install() returns.
    h.on(QStringLiteral("/api/lyric/remove/create"), [this, owned](const FakeRequest &r) {
        return owned(r, lyricParam(r.query, QStringLiteral("lrcid")), [&](Lyric &l) {
            // The list is updated first because l lives in the map and is gone after the removal
            // from it.
            created[l.uid].removeAll(l.lrcid);
            m_lyrics.remove(l.lrcid);
            return lyricOk();
        });
    });
    h.on(QStringLiteral("/api/lyric/set/create/info"), [this, owned](const FakeRequest &r) {
        const QUrlQuery form = r.form();
        return owned(r, lyricParam(form, QStringLiteral("lrcid")), [&](Lyric &l) {
            // All three fields are overwritten, so one missing from the form is cleared, not kept.
            l.name = lyricParam(form, QStringLiteral("name"));
            l.artist = lyricParam(form, QStringLiteral("artist"));
            l.depict = lyricParam(form, QStringLiteral("depict"));
            return lyricOk();
        });
    });
    h.on(QStringLiteral("/api/lyric/set/create/src"), [owned](const FakeRequest &r) {
        return owned(r, lyricParam(r.query, QStringLiteral("lrcid")), [&](Lyric &l) {
            if (!r.json().is_object())
                return lyricCode(4011);
            l.src = r.json();
            return lyricOk();
        });
    });
    h.on(QStringLiteral("/api/lyric/order/create"), [this](const FakeRequest &r) {
        const qint64 uid = uidOf(r);
        if (uid < 0)
            return lyricCode(4000);
        const Json body = r.json();
        if (!body.is_array() || body.empty())
            return lyricCode(4010);
        QList<qint64> ids;
        for (const Json &e : body)
            if (e.is_number_integer())
                ids << e.get<qint64>();
        QList<qint64> mine = created.value(uid);
        // Sorted copies are compared, so the new order must hold exactly the user's ids: for 1, 2,
        // 3 the body 3, 1, 2 is accepted, while 1, 2 or 1, 1, 2, 3 gets 4011. ids itself stays
        // unsorted because it is what gets stored.
        std::sort(mine.begin(), mine.end());
        QList<qint64> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        if (sorted != mine)
            return lyricCode(4011);
        created[uid] = ids;
        return lyricOk();
    });
    h.on(QStringLiteral("/api/lyric/add/use"), [this](const FakeRequest &r) {
        const QUrlQuery form = r.form();
        Json use = Json::object();
        for (const auto &[k, v] : form.queryItems(QUrl::FullyDecoded))
            use[k.toStdString()] = v.toStdString();
        // The query is read after the form, so its value wins when both carry the same key. Values
        // are recorded as strings, and no session is asked for.
        for (const auto &[k, v] : r.query.queryItems(QUrl::FullyDecoded))
            use[k.toStdString()] = v.toStdString();
        uses << use;
        return lyricOk();
    });
}
