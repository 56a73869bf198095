/*
 * Orders, counts and filters the entries of a folder listing. Sorting works on indexes, with one
 * prepared name key per entry, and moves the entries only at the end; compare applies the same
 * rule to a single pair, so a change to one must be made in the other. The filters copy what
 * matches and keep the given order.
 */
#include "entity/dir_entity.h"

#include "quillon/util/global_util.h"

const QString MyDirEntity_c::rootName = QStringLiteral("根目录");

int MyDirEntity_c::compare(const MyDirEntity_c &a, const MyDirEntity_c &b)
{
    if (a.kind != b.kind)
        return int(a.kind) < int(b.kind) ? -1 : 1;
    return MyGlobalUtil_c::stringCompareToWithNum(a.name, b.name);
}

QList<MyDirEntity_c> MyDirEntity_c::sortList(QList<MyDirEntity_c> entries)
{
    // each name's key is made once: a folder of thousands of files sorts at once
    QList<MyNaturalKey> keys;
    keys.reserve(entries.size());
    QList<qsizetype> order;
    order.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        keys.push_back(MyGlobalUtil_c::naturalKey(entries[i].name));
        order.push_back(i);
    }
    const std::function<int(const qsizetype &, const qsizetype &)> cmp = [&](qsizetype a, qsizetype b) {
        if (entries[a].kind != entries[b].kind)
            return int(entries[a].kind) < int(entries[b].kind) ? -1 : 1;
        return MyGlobalUtil_c::compareNaturalKeys(keys[a], keys[b]);
    };
    const QList<qsizetype> sorted = MyGlobalUtil_c::mergeSort(order, cmp);
    QList<MyDirEntity_c> out;
    out.reserve(entries.size());
    // Each index occurs once in the sorted list, so no entry is moved from twice.
    for (qsizetype k : sorted)
        out.push_back(std::move(entries[k]));
    return out;
}

std::optional<QString> MyDirEntity_c::countTag() const
{
    if (!songs || !children)
        return std::nullopt;
    const qsizetype n = songs->size();
    const qsizetype m = children->size();
    // Three songs among five entries give "3/5"; five among five give "5".
    return n == m ? QString::number(n) : QStringLiteral("%1/%2").arg(n).arg(m);
}

QList<MyDirEntity_c> MyDirEntity_c::searchSongs(const QList<MyDirEntity_c> &entries, const QString &keyword)
{
    if (keyword.isEmpty())
        return entries;
    const auto matches = [&keyword](const QString &text) {
        // Without the empty test a song with no artist would match every keyword, since any text
        // contains the empty one.
        return !text.isEmpty()
            && (text.contains(keyword, Qt::CaseInsensitive) || keyword.contains(text, Qt::CaseInsensitive));
    };
    QList<MyDirEntity_c> out;
    for (const MyDirEntity_c &e : entries) {
        const bool hit = e.song ? matches(e.song->name) || matches(e.song->artist) : matches(e.name);
        if (hit)
            out << e;
    }
    return out;
}

QList<SongEntity_c> MyDirEntity_c::downloadable(const QList<MyDirEntity_c> &selected)
{
    QList<SongEntity_c> out;
    for (const MyDirEntity_c &e : selected) {
        if (!e.song || e.song->audio.isEmpty())
            continue;
        // Only the first audio source decides; the test above makes sure there is one.
        if (SongEntity_c::canDonwloadSrc(e.song->getAudioSrcType(0)))
            out << *e.song;
    }
    return out;
}
