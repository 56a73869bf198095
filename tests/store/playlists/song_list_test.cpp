// test-label: songlist
// The song list's decisions headless: which menu entries show, the song search,
// the kind tags, the cover a row shows, the history read from a real database and
// the search history's settings row.
#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "quillon/componets/global/search_history.h"
#include "quillon/util/settings_rows.h"
#include "store/playlists/song_list.h"
#include "store/playlists/song_list_rules.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

SongEntity_c song(qint64 sid, QString name, QString artist, std::optional<MySrcType_e> kind = MySrcType_e::Local)
{
    SongEntity_c s(sid, std::move(name), std::move(artist));
    if (kind)
        s.audio << SongAudioSrc_c(QStringLiteral("/m/%1.flac").arg(sid), std::make_shared<SongAudioSrcInfo_c>(*kind));
    return s;
}

QStringList names(const QList<SongEntity_c> &songs)
{
    QStringList out;
    for (const SongEntity_c &s : songs)
        out << s.name;
    return out;
}

QList<WvnSongItemEntry_e> entries(const QList<WvnSongMenuEntry_c> &list)
{
    QList<WvnSongItemEntry_e> out;
    for (const auto &e : list)
        out << e.entry;
    return out;
}

std::optional<QString> row(qint64 key)
{
    return wait(ISettingsRowsPort::get()->getRow(key));
}

} // namespace

class SongListTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void searchSongs_data();
    void searchSongs();
    void searchKeepsTheListWhenEmpty();
    void kindTags_data();
    void kindTags();
    void itemMenu_data();
    void itemMenu();
    void moreMenu();
    void coversAndTags();
    void lyricBindText();
    void historyLoader();
    void searchHistoryRoundTrip();
    void searchHistoryDamagedRow();
    void historyListHighlightsNothing();
    void cacheCleanDeletesCachedCopies();
};

void SongListTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

void SongListTest::searchSongs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // songs: "b" by "x"; "Night Drive" by "The ABC Band"; "晚风" by ""; "" by "abc"
    QTest::newRow("artist contains, any case") << "ABC" << QStringList{"b", "Night Drive", ""};
    QTest::newRow("text contains the name") << "night drive and more" << QStringList{"Night Drive"};
    QTest::newRow("chinese name") << "晚风吹" << QStringList{"晚风"};
    QTest::newRow("nothing") << "zzz" << QStringList{};
}

void SongListTest::searchSongs()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    const QList<SongEntity_c> songs = {song(1, "b", "x"), song(2, "Night Drive", "The ABC Band"), song(3, "晚风", ""),
        song(4, "", "abc")};
    // "ABC" contains the name "b" too; an empty name or artist never matches
    QCOMPARE(names(WvnSongListRules::searchSongs(songs, text)), found);
}

void SongListTest::searchKeepsTheListWhenEmpty()
{
    const QList<SongEntity_c> songs = {song(1, "a", "b"), song(2, "c", "d")};
    const QList<SongEntity_c> all = WvnSongListRules::searchSongs(songs, QString());
    QVERIFY(all.constData() == songs.constData()); // the same list, not a copy
}

void SongListTest::kindTags_data()
{
    QTest::addColumn<int>("kind"); // -1: no kind
    QTest::addColumn<QString>("tag");
    QTest::newRow("Bili") << int(MySrcType_e::Bili) << "Bili";
    QTest::newRow("AliDrive") << int(MySrcType_e::AliDrive) << "阿里";
    QTest::newRow("BaiduPan") << int(MySrcType_e::BaiduPan) << "百度";
    QTest::newRow("UrlLink") << int(MySrcType_e::UrlLink) << "链接";
    QTest::newRow("MyCos") << int(MySrcType_e::MyCos) << "链接";
    QTest::newRow("Local") << int(MySrcType_e::Local) << "本地";
    QTest::newRow("LocalCacheId") << int(MySrcType_e::LocalCacheId) << "本地";
    QTest::newRow("Asset") << int(MySrcType_e::Asset) << "本地";
    QTest::newRow("Webdav") << int(MySrcType_e::Webdav) << "WD";
    QTest::newRow("MyId") << int(MySrcType_e::MyId) << "云盘";
    QTest::newRow("Disable") << int(MySrcType_e::Disable) << "";
    QTest::newRow("none") << -1 << "";
}

void SongListTest::kindTags()
{
    QFETCH(int, kind);
    QFETCH(QString, tag);
    QCOMPARE(WvnSongListRules::audioSrcTypeTag(kind < 0 ? std::nullopt : std::optional(MySrcType_e(kind))), tag);
}

void SongListTest::itemMenu_data()
{
    using E = WvnSongItemEntry_e;
    QTest::addColumn<int>("kind");          // -1: no audio source
    QTest::addColumn<bool>("canModify");
    QTest::addColumn<bool>("scriptPlugin");
    QTest::addColumn<bool>("edit");         // an edit hook is given
    QTest::addColumn<bool>("history");      // the history page's switches
    QTest::addColumn<QList<E>>("shown");
    const QList<E> localModifiable = {E::Play, E::AddToPlaylist, E::Edit, E::Info, E::Remove, E::ClearCache};
    QTest::newRow("local list of a local song") << int(MySrcType_e::Local) << true << false << true << false
                                                << localModifiable;
    QTest::newRow("another user's list") << int(MySrcType_e::Local) << false << false << true << false
                                         << QList<E>{E::Play, E::AddToPlaylist, E::Info, E::ClearCache};
    QTest::newRow("no source: no bili, info or download") << -1 << false << false << false << false
                                                          << QList<E>{E::Play, E::AddToPlaylist, E::ClearCache};
    QTest::newRow("video site song: no info, not downloadable") << int(MySrcType_e::Bili) << false << false << false << false
                                     << QList<E>{E::Play, E::GotoBili, E::AddToPlaylist, E::ClearCache};
    QTest::newRow("cloud song, binding and tasks on")
        << int(MySrcType_e::MyId) << true << true << false << false
        << QList<E>{E::BindLyric, E::Script, E::Play, E::AddToPlaylist, E::Info, E::Download, E::Remove, E::ClearCache};
    QTest::newRow("tasks without the plug-in") << int(MySrcType_e::MyId) << true << false << false << false
        << QList<E>{E::BindLyric, E::Play, E::AddToPlaylist, E::Info, E::Download, E::Remove, E::ClearCache};
    QTest::newRow("history list") << int(MySrcType_e::Local) << false << false << false << true
                                  << QList<E>{E::Play, E::AddToOther, E::AddToPlaylist, E::Info, E::ClearCache};
}

void SongListTest::itemMenu()
{
    QFETCH(int, kind);
    QFETCH(bool, canModify);
    QFETCH(bool, scriptPlugin);
    QFETCH(bool, edit);
    QFETCH(bool, history);
    QFETCH(QList<WvnSongItemEntry_e>, shown);
    WvnSongListSwitches_c sw;
    sw.enable_itemBind = scriptPlugin || kind == int(MySrcType_e::MyId);
    sw.enable_itemScript = true;
    sw.enable_download = true;
    sw.enable_addToOther = history;
    WvnSongMenuFacts_c facts;
    facts.canModify = canModify;
    facts.scriptPlugin = scriptPlugin;
    facts.hasEdit = edit;
    facts.hasRemove = true;
    const SongEntity_c s = song(1, "a", "b", kind < 0 ? std::nullopt : std::optional(MySrcType_e(kind)));
    QCOMPARE(entries(WvnSongListRules::itemMenuEntries(sw, facts, s)), shown);
}

void SongListTest::moreMenu()
{
    using E = WvnSongMoreEntry_e;
    WvnSongListSwitches_c sw;
    QCOMPARE(WvnSongListRules::moreMenuEntries(sw), (QList<E>{E::Search, E::AddToPlaylist, E::Download}));
    sw.enable_search = false;
    sw.enable_addToOther = true;
    sw.enable_menuEdit_sort = true;
    sw.enable_download = false;
    QCOMPARE(WvnSongListRules::moreMenuEntries(sw), (QList<E>{E::AddToOther, E::AddToPlaylist, E::Sort}));

    // a remove hook missing leaves the entry shown without action; an edit hook
    // given as Disable is shown without action too
    WvnSongMenuFacts_c facts;
    facts.canModify = true;
    facts.hasEdit = true;
    facts.editEnabled = false;
    const auto list = WvnSongListRules::itemMenuEntries({}, facts, song(1, "a", "b"));
    for (const auto &e : list)
        if (e.entry == WvnSongItemEntry_e::Remove || e.entry == WvnSongItemEntry_e::Edit)
            QVERIFY(!e.enabled);
    QCOMPARE(WvnSongListRules::entryTitle(WvnSongItemEntry_e::Remove), QStringLiteral("删除"));
    QCOMPARE(WvnSongListRules::entryTitle(WvnSongItemEntry_e::Remove, QStringLiteral("移出歌单")), QStringLiteral("移出歌单"));
}

void SongListTest::coversAndTags()
{
    // a drive song without a cover shows the cover cached from its audio
    SongEntity_c drive = song(1, "a", "b", MySrcType_e::Webdav);
    const MySrcPlain_c cached = WvnSongListRules::cover(drive);
    QCOMPARE(cached.info->type, MySrcType_e::LocalCacheId);
    QVERIFY(!cached.src.isEmpty());
    // its own cover wins; a local song without one has none (the default picture)
    drive.icon = MySrcPlain_c(QStringLiteral("https://img.example/c.jpg"), MySrcInfo_c(MySrcType_e::UrlLink));
    QCOMPARE(WvnSongListRules::cover(drive).src, QStringLiteral("https://img.example/c.jpg"));
    QVERIFY(WvnSongListRules::cover(song(2, "a", "b")).src.isEmpty());

    // transition keys: none without a key; one key over two pictures gives two keys
    const MySrcPlain_c p1(QStringLiteral("/a.png"), MySrcInfo_c(MySrcType_e::Local));
    const MySrcPlain_c p2(QStringLiteral("/b.png"), MySrcInfo_c(MySrcType_e::Local));
    QVERIFY(!WvnSongListRules::songIconTag(std::nullopt, p1));
    QVERIFY(WvnSongListRules::songIconTag(QStringLiteral("k"), p1) != WvnSongListRules::songIconTag(QStringLiteral("k"), p2));
    QVERIFY(WvnSongListRules::songIconTag(QStringLiteral("k"), p1)->startsWith(QStringLiteral("song_icon_k")));
    QVERIFY(WvnSongListRules::listIconTag(QStringLiteral("k"), p1)->startsWith(QStringLiteral("playlist_icon_k")));

    // the linked flag follows a digest on the first source
    SongEntity_c hashed = song(3, "a", "b");
    QVERIFY(!WvnSongListRules::hasHash(hashed));
    hashed.audio[0].info->hash_sha1 = QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709");
    QVERIFY(WvnSongListRules::hasHash(hashed));
}

void SongListTest::lyricBindText()
{
    SongLyricSrc_c lyric(QStringLiteral("/lyrics/a.lrc"), std::make_shared<SongAppendLyricInfo_c>(MySrcType_e::Local));
    QCOMPARE(WvnSongListRules::lyricBindText(lyric), QStringLiteral("未绑定")); // a file, not a cloud id
    lyric.src = QStringLiteral("42");
    QCOMPARE(WvnSongListRules::lyricBindText(lyric), QStringLiteral("42"));
    lyric.src = QStringLiteral("0");
    QCOMPARE(WvnSongListRules::lyricBindText(lyric), QStringLiteral("未绑定"));
    lyric.info->type = MySrcType_e::Disable;
    QCOMPARE(WvnSongListRules::lyricBindText(lyric), QStringLiteral("禁用歌词"));

    // a pick in the picker: (lyric's lrcid, type, source kind) → the binding's text and kind, or kept
    struct Pick {
        qint64 lrcid, type;
        MySrcType_e kind;
        std::optional<std::pair<QString, MySrcType_e>> binding;
    };
    const QList<Pick> picks{
        {-1, -1, MySrcType_e::Disable, std::pair(QStringLiteral("-1"), MySrcType_e::Disable)}, // "禁用歌词"
        {-1, -1, MySrcType_e::MyId, std::pair(QString(), MySrcType_e::Undefined)},            // no choice
        {42, 200, MySrcType_e::MyId, std::pair(QStringLiteral("-1"), MySrcType_e::MyId)},     // a cloud lyric
        {42, -1, MySrcType_e::Local, std::pair(QStringLiteral("-1"), MySrcType_e::Local)},    // unset kind
        {42, 100, MySrcType_e::MyId, std::nullopt},                                           // another kind keeps it
    };
    for (const Pick &p : picks) {
        LyricEntity_c record;
        record.lrcid = p.lrcid;
        record.type = p.type;
        const SongLyricSrc_c source(QStringLiteral("-1"), std::make_shared<SongAppendLyricInfo_c>(p.kind));
        const auto got = WvnSongListRules::pickedLyricBinding(record, source);
        QCOMPARE(got.has_value(), p.binding.has_value());
        if (got) {
            QCOMPARE(got->src, p.binding->first);
            QCOMPARE(got->info->type, p.binding->second);
        }
    }
}

void SongListTest::historyLoader()
{
    auto &history = WvnDataBase::historySong();
    QVERIFY(wait(history.clear()));
    QVERIFY(WvnSongListRules::historySongs({}).isEmpty());

    // 103 rows, oldest first: one song played three times, a row without a song
    QList<HistorySongEntityDB> rows;
    for (int i = 0; i < 103; ++i) {
        HistorySongEntityDB h;
        if (i != 101) // the second newest has no song
            h.updateData(song(1000 + i, QStringLiteral("歌%1").arg(i), "x"));
        rows << h;
    }
    for (int i = 0; i < 3; ++i) {
        HistorySongEntityDB again;
        again.updateData(song(7, QStringLiteral("重复"), "y"));
        rows << again;
    }
    QVERIFY(wait(history.sets(rows)));

    const auto read = wait(HistorySongEntityDB::findNewestFirst(WvnSongListRules::historyLimit)).value();
    QCOMPARE(read.size(), 100);
    const QList<SongEntity_c> songs = WvnSongListRules::historySongs(read);
    QCOMPARE(songs.size(), 99); // one of the hundred rows has no song
    // the same song three times, each with its own position
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(songs[i].name, QStringLiteral("重复"));
        QCOMPARE(songs[i].sid, qint64(i));
    }
    QCOMPARE(songs[3].name, QStringLiteral("歌102"));
    QCOMPARE(songs[3].sid, 3);
    // row 4 (the songless one) is skipped; the next song keeps counting it
    QCOMPARE(songs[4].name, QStringLiteral("歌100"));
    QCOMPARE(songs[4].sid, 5);
    QCOMPARE(songs.last().sid, 99);
    QCOMPARE(songs.last().name, QStringLiteral("歌6")); // the oldest three are past the limit

    const PlaylistEntity_c list = WvnSongListRules::historyList();
    QCOMPARE(list.pid, 102);
    QCOMPARE(list.name, QStringLiteral("最近播放歌曲"));
    QCOMPARE(list.uid, -1);
    QVERIFY(!WvnSongListRules::canModify(list, true, 7));
}

void SongListTest::searchHistoryRoundTrip()
{
    const qint64 key = 1120004;
    QVERIFY(wait(ISettingsRowsPort::get()->setRow(key, std::nullopt)));
    MySearchHistory h(key);
    wait(h.loadHistorySearchList());
    QVERIFY(h.list().isEmpty());

    QVERIFY(!wait(h.addDo(QString()))); // never stored
    QVERIFY(!row(key));
    QVERIFY(wait(h.addDo("a")));
    QVERIFY(wait(h.addDo("b")));
    QVERIFY(!wait(h.addDo("b"))); // the most recent again writes nothing
    QVERIFY(wait(h.addDo("a")));  // moves to the front of the chips
    QCOMPARE(h.chips(), (QStringList{"a", "b"}));
    QCOMPARE(*row(key), QStringLiteral("[\"b\",\"a\"]"));

    // twelve stored texts: the ten most recent load; the next add drops the two oldest
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("t%1").arg(i);
    QVERIFY(wait(ISettingsRowsPort::get()->setRow(key,
        QStringLiteral("[\"") + twelve.join(QStringLiteral("\",\"")) + QStringLiteral("\"]"))));
    MySearchHistory again(key);
    wait(again.loadHistorySearchList());
    QCOMPARE(again.list(), twelve.mid(2));
    QCOMPARE(again.chips().first(), QStringLiteral("t12"));
    QVERIFY(wait(again.addDo("new")));
    QVERIFY(!row(key)->contains(QStringLiteral("\"t1\"")));
    QVERIFY(!row(key)->contains(QStringLiteral("\"t2\"")));

    // the clear button of another place leaves this row alone
    MySearchHistory page(1300007);
    QVERIFY(wait(page.addDo("x")));
    QVERIFY(wait(page.clearDo()));
    QVERIFY(!row(1300007));
    QVERIFY(row(key));
}

void SongListTest::searchHistoryDamagedRow()
{
    const qint64 key = 1120004;
    MySearchHistory h(key);
    QVERIFY(wait(h.addDo("kept")));
    QVERIFY(wait(ISettingsRowsPort::get()->setRow(key, QStringLiteral("[not json"))));
    LogCapture logs;
    wait(h.loadHistorySearchList());
    QCOMPARE(h.list(), QStringList{"kept"}); // left as it was
    QVERIFY(logs.containsText(QStringLiteral("json 解析错误")));
    QVERIFY(wait(h.addDo("next"))); // overwrites the damaged row
    QCOMPARE(*row(key), QStringLiteral("[\"kept\",\"next\"]"));
    // a value that is not a list empties the history
    QVERIFY(wait(ISettingsRowsPort::get()->setRow(key, QStringLiteral("{\"a\":1}"))));
    wait(h.loadHistorySearchList());
    QVERIFY(h.list().isEmpty());
}

void SongListTest::historyListHighlightsNothing()
{
    WvnPlaylistSongs::Options opt;
    opt.selected = [](const SongEntity_c &, int) { return false; };
    auto ctl = WvnPlaylistSongs::makeController({song(1, "a", "b"), song(2, "c", "d")});
    WvnPlaylistSongs songs(ctl.get(), WvnSongListRules::historyList(), opt);
    QVERIFY(!songs.selected(0));
    QVERIFY(!songs.selected(1));
    QCOMPARE(songs.hooks().onReflush, MyListEventState_e::Enable);
    // searching through the view: an empty text shows every song
    const QList<SongEntity_c> all = ctl->list();
    songs.showSearch(all, QStringLiteral("C"));
    QCOMPARE(names(ctl->list()), QStringList{"c"});
    songs.showSearch(all, QString());
    QCOMPARE(ctl->count(), 2);
    ctl->setAdapter(nullptr);
}

void SongListTest::cacheCleanDeletesCachedCopies()
{
    QTemporaryDir dir;
    const auto file = [&dir](const QString &name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return path;
    };
    const auto audioOf = [](const QString &path, MySrcType_e kind) {
        return std::optional(SongAudioSrc_c(path, SongAudioSrcInfo_c(kind)));
    };
    const auto videoOf = [](const QString &path) {
        return std::optional(SongVideoSrc_c(path, SongVideoSrcInfo_c(MySrcType_e::LocalCache)));
    };
    // nothing cached: the source itself is no copy
    QCOMPARE(WvnPlaylistSongs::deleteCachedCopies(std::nullopt, std::nullopt), QStringList{"还未缓存这首歌曲"});
    const QString own = file(QStringLiteral("own.flac"));
    QCOMPARE(WvnPlaylistSongs::deleteCachedCopies(audioOf(own, MySrcType_e::Local), std::nullopt),
             QStringList{"还未缓存这首歌曲"});
    QVERIFY(QFileInfo::exists(own));

    // both copies go
    const QString audio = file(QStringLiteral("audio-1.m4a"));
    const QString video = file(QStringLiteral("video-1.mp4"));
    QVERIFY(WvnPlaylistSongs::deleteCachedCopies(audioOf(audio, MySrcType_e::LocalCache), videoOf(video)).isEmpty());
    QVERIFY(!QFileInfo::exists(audio) && !QFileInfo::exists(video));

    // an audio copy that cannot be deleted (a non-empty folder) is reported; the video still goes
    const QString stuck = dir.filePath(QStringLiteral("audio-2"));
    QVERIFY(QDir().mkpath(stuck + "/inner"));
    const QString video2 = file(QStringLiteral("video-2.mp4"));
    QCOMPARE(WvnPlaylistSongs::deleteCachedCopies(audioOf(stuck, MySrcType_e::LocalCache), videoOf(video2)),
             QStringList{"音频缓存删除失败"});
    QVERIFY(!QFileInfo::exists(video2));
}

WVN_TEST_MAIN(SongListTest)
#include "song_list_test.moc"
