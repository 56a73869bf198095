// test-label: cloudviews
#include "app/cloud/edit_music_cloud_song.h"
#include "app/cloud/music_cloud_choice.h"
#include "app/cloud/music_cloud_list.h"
#include "app/cloud/music_cloud_picker.h"
#include "fakes/fake_music_cloud.h"
#include "manager/net_manager.h"
#include "plugin/cloud/music_cloud_store.h"
#include "quillon/manager/popup.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "store/shell/image_picker.h"
#include "support/route_stack.h"
#include "support/page_state.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

namespace {

// A file row has its entity set and its text empty. The directory row in pickerRules is the other
// way round, so helpers that read r.file-> work only on rows made here.
MusicCloudListItem_c cloudRow(const QString &id, const QString &name, const QString &artist = {}, qint64 size = 10)
{
    MusicCloudFileEntity_c f;
    f.fileNameId = id;
    f.info.name = name;
    f.info.artist = artist;
    f.size = size;
    return MusicCloudListItem_c{MusicCloudListItemType_e::FileItem, f, QString()};
}

// The src of the first audio source serves as the song's id: toSong() puts the row's file id
// there. Each song must have at least one audio source, since first() is read without a check.
QStringList idsOf(const QList<SongEntity_c> &songs)
{
    QStringList out;
    for (const SongEntity_c &s : songs)
        out << s.audio.first().src;
    return out;
}

QStringList titlesOf(const QList<MyListMenuItem_c> &entries)
{
    QStringList out;
    for (const MyListMenuItem_c &e : entries)
        out << e.title;
    return out;
}

// The directory's "files" field holds its list as JSON text, not as a nested array, so this
// returns a dumped string that can be put there or compared with what was saved. Each row must be
// a file row.
QString cloudFiles(const QList<MusicCloudListItem_c> &rows)
{
    Json a = Json::array();
    for (const auto &r : rows)
        a.push_back(r.file->toJson());
    return JsonHelper::dump(a);
}

} // namespace

// Each test puts a directory into m_cloud->dir or hands rows straight to a list, drives the store,
// list, picker or editor over it, and then checks both the state on this side and what the fake
// cloud holds afterwards. Nothing is carried from one test to the next, because the fakes and the
// store are built anew in init.
class CloudViewsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around every test function, and around each row of a
    // data-driven one.
    void init();
    void cleanup();
    // Qt Test pairs a slot with the "_data" slot of the same name, which fills the table that
    // QFETCH reads. Renaming one means renaming the other.
    void pickerRules_data();
    void pickerRules();
    void selectAllAndSearch();
    void searchMatcher_data();
    void searchMatcher();
    void songEditorChecks_data();
    void songEditorChecks();
    void editSavesDirectory();
    void removalLowersSizeAndSavesOrder();
    void removalWhileRowsMove();
    void searchSheetAndMenus();
    void chosenSheetDropsSongs();
    void coverPicker();

private:
    // The song editor's state as its route makes it over the test's cloud store.
    WvnEditMusicCloudSong &editor(QObject *owner, MyRoute_c *navigator = nullptr)
    {
        // The route maker gets the store as a raw pointer, and the fixture keeps ownership.
        // Callers declare owner before they take the page reference, so it lives until the test
        // ends.
        AppStores stores;
        stores.musicCloud = m_store.get();
        stores.navigator = navigator;
        return *madeState<WvnEditMusicCloudSong>(cloudRoutes(), QStringLiteral("/plugins/cloud/editSong"), stores, owner);
    }

    // The order of these members matters: the fake cloud is built over the service, so the service
    // is declared first and destroyed last.
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<FakeMusicCloud> m_cloud;
    std::unique_ptr<MusicCloudStore> m_store;
};

void CloudViewsTest::init()
{
    MyPopup::get().resetForTests();
    m_service = std::make_unique<FakeService>();
    m_cloud = std::make_unique<FakeMusicCloud>(*m_service);
    MyUrl_e::resetToDefaults();
    // The prefix has to be set after resetToDefaults, which would otherwise undo it, and before
    // anything sends a request, so that all calls go to the fake service.
    MyUrl_e::myUrl_prefix = m_service->prefix();
    WvnNetManager_c::resetForTests();
    // This blocks until the coroutine is done, so the device info is in place before the store is
    // created.
    QCoro::waitFor(WvnGlobalUtil_c::initDeviceInfo());
    m_store = std::make_unique<MusicCloudStore>();
}

// Teardown runs against the order of init: the store goes while the service it talks to still
// exists, and the fake cloud goes before the service it was built over.
void CloudViewsTest::cleanup()
{
    m_store.reset();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    m_cloud.reset();
    m_service.reset();
}

// taps: a comma-separated list of row ids ("x" is a directory row)
void CloudViewsTest::pickerRules_data()
{
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("taps");
    QTest::addColumn<QStringList>("chosen"); // empty: "确定" gives none
    QTest::addColumn<QString>("marked");
    QTest::newRow("start song marked, confirmed untouched") << false << "a" << "" << QStringList{"a"} << "a";
    QTest::newRow("one: a second song replaces the first") << false << "" << "a,b" << QStringList{"b"} << "b";
    // In single mode a second tap on the marked row leaves nothing chosen, so confirm has no song
    // to give.
    QTest::newRow("one: tapping the marked row clears") << false << "a" << "a" << QStringList{} << "";
    // The choice goes [a], [a,b], [b], [b,a]. The marked column still reads "a,b" because
    // pickerRules asks for the marks in that fixed order, not in the order of choice.
    QTest::newRow("several: unmark then mark goes to the end") << true << "" << "a,b,a,a" << QStringList{"b", "a"} << "a,b";
    QTest::newRow("several: a start song is unmarked by its id") << true << "a" << "b,a" << QStringList{"b"} << "b";
    QTest::newRow("a directory row is not chosen") << true << "" << "x" << QStringList{} << "";
}

void CloudViewsTest::pickerRules()
{
    QFETCH(bool, multiple);
    QFETCH(QString, start);
    QFETCH(QString, taps);
    QFETCH(QStringList, chosen);
    QFETCH(QString, marked);
    QList<SongEntity_c> startSongs;
    if (!start.isEmpty()) {
        // a start song as a caller holds it: same id, other details than the row's
        SongEntity_c s = cloudRow(start, "start").file->toSong();
        // The name "start" and this duration make the song differ from the row that a tap on "a"
        // passes in. If songs were matched as a whole, the case "b,a" would end with a second "a"
        // instead of unmarking the first.
        s.audio.first().info->duration = 1234;
        startSongs << s;
    }
    MusicCloudChoice choice(multiple, startSongs);
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    // Without SkipEmptyParts an empty taps column would split into one empty id and tap a row that
    // the case does not mean.
    for (const QString &id : taps.split(',', Qt::SkipEmptyParts)) {
        if (id == "x") {
            // tap answers with a message when it refuses a row and with no value when it accepts
            // one.
            QCOMPARE(choice.tap(MusicCloudListItem_c{MusicCloudListItemType_e::DirItem, std::nullopt, "dir"}),
                     std::optional<QString>(QStringLiteral("不可选择这一项")));
            continue;
        }
        QVERIFY(!choice.tap(cloudRow(id, id)));
    }
    const auto result = choice.confirm();
    // A confirm without a value is compared as an empty list, which is what an empty chosen column
    // stands for.
    QCOMPARE(result ? idsOf(*result) : QStringList(), chosen);
    QStringList marks;
    for (const char *id : {"a", "b"})
        if (choice.isMarked(id))
            marks << id;
    QCOMPARE(marks.join(','), marked);
}

void CloudViewsTest::selectAllAndSearch()
{
    QList<MusicCloudListItem_c> rows;
    for (int i = 0; i < 5; ++i)
        rows << cloudRow(QString::number(i), QStringLiteral("歌%1").arg(i));
    MusicCloudChoice choice(true, {});
    QCOMPARE(choice.allButtonText(5), QStringLiteral(" 全选 "));
    // Nothing is chosen yet, so this marks all five rows. The button's text then depends on the
    // count passed in: 5 shown against 5 chosen offers to cancel.
    choice.toggleAll(rows);
    QCOMPARE(choice.chosen().size(), 5);
    QCOMPARE(choice.countText(), QStringLiteral("已选『5』"));
    QCOMPARE(choice.allButtonText(5), QStringLiteral("取消全选"));
    // a search showing fewer rows than are chosen offers select all again
    QCOMPARE(choice.allButtonText(2), QStringLiteral(" 全选 "));
    // With all five already chosen the same call clears them, which is why confirm has nothing to
    // return.
    choice.toggleAll(rows);
    QVERIFY(!choice.confirm());
}

void CloudViewsTest::searchMatcher_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    // the rule holds both ways: a field held by the search text matches too
    QTest::newRow("ab: AB-side and a") << "ab" << "AB-side,a";
    // The expected text ends in a comma because the fourth row matches too and its name is empty.
    QTest::newRow("empty: every row") << "" << "AB-side,a,晴天,";
    QTest::newRow("by artist") << "周" << "晴天";
    QTest::newRow("nothing") << "zzz" << "";
}

void CloudViewsTest::searchMatcher()
{
    QFETCH(QString, text);
    QFETCH(QString, found);
    // Three rows have no artist and the last has no name either. An empty string is contained in
    // any text, so the reverse rule must pass over empty fields, or a search for "周" would return
    // all four rows.
    const QList<MusicCloudListItem_c> rows{cloudRow("1", "AB-side"), cloudRow("2", "a"), cloudRow("3", "晴天", "周杰伦"),
                                           cloudRow("4", "")};
    QStringList names;
    for (const auto &r : MusicCloudChoice::searchSongs(rows, text))
        names << r.file->info.name;
    QCOMPARE(names.join(','), found);
}

void CloudViewsTest::songEditorChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("toast");
    QTest::newRow("empty name") << "" << "x" << "歌曲名称 不符合要求, 限制1 ~ 1000个字符";
    QTest::newRow("1001 units") << QString(1001, 'a') << "" << "歌曲名称 不符合要求, 限制1 ~ 1000个字符";
    // An empty toast means that both checks accept. This is the upper limit for the name and the
    // lower one for the artist, which may be empty while the name may not.
    QTest::newRow("1000 units, empty artist") << QString(1000, 'a') << "" << "";
    QTest::newRow("artist of 1001") << "a" << QString(1001, 'b') << "艺术家 不符合要求, 限制0 ~ 1000个字符";
}

void CloudViewsTest::songEditorChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, artist);
    QFETCH(QString, toast);
    // The name is checked first, and the artist's message is reached only when the name is
    // accepted. That is why the case for a long artist uses the valid name "a".
    const auto bad = WvnEditMusicCloudSong::checkName(name) ? WvnEditMusicCloudSong::checkName(name)
                                                            : WvnEditMusicCloudSong::checkArtist(artist);
    QCOMPARE(bad.value_or(QString()), toast);
}

// The editor works on a copy; its button saves the whole directory at once.
void CloudViewsTest::editSavesDirectory()
{
    m_cloud->dir["files"] = cloudFiles({cloudRow("a", "旧名", "旧人")});
    // The store must have loaded the directory before the editor gets its argument, since the file
    // id "a" is looked up there to fill in the name.
    QVERIFY(wait(m_store->cloud_netGetRootDir()));
    const QStringList pages{"/plugins/musicCloud", "/plugins/musicCloud/edit"};
    RouteStack stack(pages, pages);
    QObject owner;
    WvnEditMusicCloudSong &page = editor(&owner, &stack.nav);
    page.setRouteArgument(QStringLiteral("a"));
    QCOMPARE(page.name(), QStringLiteral("旧名"));
    QSignalSpy finished(&page, &WvnEditMusicCloudSong::finished);
    // An empty name fails the check, so save answers false before any request is made. The count
    // of 0 below proves that nothing was sent.
    page.setName(QString());
    QVERIFY(!wait(page.save()));
    QCOMPARE(m_service->count(FakeMusicCloud::setDirPath), 0);
    page.setName(QStringLiteral("新名"));
    // An empty artist is a valid value and has to replace "旧人" in the saved directory rather than
    // count as unchanged.
    page.setArtist(QString());
    QVERIFY(wait(page.save()));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(stack.nav.currentRoute(), pages[0]); // its own page closed
    MusicCloudEntity_c saved = MusicCloudEntity_c::fromJson(m_cloud->dir);
    // fileList is filled from the text in "files" only by this call, so it has to succeed before
    // fileList is read below.
    QVERIFY(saved.parseContentFiles());
    QCOMPARE(saved.fileList->first().info.name, QStringLiteral("新名"));
    QVERIFY(saved.fileList->first().info.artist.isEmpty());
}

// Removing three chosen rows: one request, ids from the last chosen row to the first,
// the used size lowered, and the order saved as the rows now stand.
void CloudViewsTest::removalLowersSizeAndSavesOrder()
{
    m_cloud->dir["files"] = cloudFiles({cloudRow("a", "A", "", 100), cloudRow("b", "B", "", 20), cloudRow("c", "C", "", 3),
                                        cloudRow("d", "D", "", 4)});
    // This is the sum of the four files: 100 + 20 + 3 + 4. Removing rows 0, 2 and 3 takes off 107
    // and leaves 20, the size of b.
    m_cloud->dir["size"] = 127;
    WvnMusicCloudList list({m_store.get()}, false, nullptr);
    wait(list.initDo());
    QCOMPARE(list.rows().list().size(), 4);
    QVERIFY(list.headerText().startsWith(QStringLiteral("我的云盘（")));
    const auto behaviour = wait(list.onRemoveDo({0, 2, 3}));
    QCOMPARE(behaviour, std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    const FakeRequest removal = m_service->requestsTo(FakeMusicCloud::removePath).first();
    // Rows 0, 2 and 3 are a, c and d, and the query names them in reverse.
    QVERIFY2(removal.target.endsWith("?hash=d&hash=c&hash=a"), qPrintable(removal.target));
    QCOMPARE(list.rows().list().size(), 1);
    QCOMPARE(m_store->cloudDir->size, 20);
    // onRemoveDo answered SaveAndUpdate, which leaves the save to its caller, so the test makes
    // that call itself before it looks at the cloud's size and files.
    QVERIFY(wait(list.onEditSave(true)));
    QCOMPARE(m_cloud->dir["size"].get<qint64>(), 20);
    QCOMPARE(QString::fromStdString(m_cloud->dir["files"].get<std::string>()), cloudFiles({cloudRow("b", "B", "", 20)}));

    // a refused removal keeps every row
    m_service->on(FakeMusicCloud::removePath, FakeReply::envelope(5000));
    // None means there is nothing to save, and the one row left, b, stays in the list.
    QCOMPARE(wait(list.onRemoveDo({0})), std::optional(MyListCtrlBehavior_e::None));
    QCOMPARE(list.rows().list().size(), 1);
}

// The rows move while the removal is under way: the removed files are found by id.
void CloudViewsTest::removalWhileRowsMove()
{
    m_cloud->dir["files"] = cloudFiles({cloudRow("a", "A"), cloudRow("b", "B"), cloudRow("c", "C")});
    WvnMusicCloudList list({m_store.get()}, false, nullptr);
    wait(list.initDo());
    m_service->on(FakeMusicCloud::removePath, FakeReply::envelope(2000, 1).delayed(300));
    // The task is kept instead of awaited here, so that the timer can be set up while the request
    // is still waiting for its delayed reply.
    auto removing = list.onRemoveDo({0});
    QTimer::singleShot(50, &list, [&list] {
        // At 50 ms, well before the reply at 300, the rows turn from a, b, c into c, b, a.
        // Removing by the old index 0 would now drop c and leave b, a; finding the file by its id
        // leaves c, b.
        auto rows = list.rows().list();
        std::reverse(rows.begin(), rows.end());
        list.rows().update_list(rows);
    });
    wait(std::move(removing));
    QStringList left;
    for (const auto &r : list.rows().list())
        left << r.file->fileNameId;
    QCOMPARE(left, (QStringList{"c", "b"}));
}

// "搜索" opens a list of its own over the rows shown then: it searches those rows (a
// directory row by its name), and offers neither edit nor removal; the page's row menu
// has "详情" and "下载" in their places.
void CloudViewsTest::searchSheetAndMenus()
{
    m_cloud->dir["files"] = cloudFiles({cloudRow("a", "AB-side"), cloudRow("b", "晴天", "周杰伦"), cloudRow("c", "a")});
    WvnMusicCloudList page({m_store.get()}, false, nullptr);
    wait(page.initDo());
    const auto found = WvnMusicCloudList::searchList({m_store.get()}, page.rows().list());
    // the page's rows change after the sheet opened: the sheet keeps its own
    page.rows().update_list({});
    // "a" is found as well, because the search text holds the whole name.
    found->search(QStringLiteral("ab"));
    QStringList names;
    for (const auto &r : found->rows().list())
        names << r.file->info.name;
    QCOMPARE(names, (QStringList {"AB-side", "a"}));
    found->search(QString());
    QCOMPARE(found->rows().list().size(), 3);
    QVERIFY(!found->canUpload());
    QCOMPARE(found->hooks().onRemoveDo, MyListCtrlBtnState_e::Hide);

    // No entries are passed in, so the titles returned are the ones the list itself adds for row
    // 0. Without an answer the result is an empty list.
    const auto own = [](WvnMusicCloudList &list) {
        const auto answer = wait(list.onItemMenu(0, {}));
        return answer && answer->entries ? titlesOf(*answer->entries) : QStringList();
    };
    QCOMPARE(own(*found), (QStringList {"添加到其他歌单", "添加到播放列表", "详情", "下载"}));
    // The page's rows were emptied above, and the menu needs a row 0 to be about.
    page.rows().update_list({cloudRow("a", "AB-side")});
    QCOMPARE(own(page), (QStringList {"添加到其他歌单", "添加到播放列表", "详情", "修改信息", "下载", "删除"}));
    const auto top = wait(page.onMenuTap({}, false));
    QVERIFY(top);
    // The anchors keep only whole titles, so an entry that merely contains one of these words does
    // not get through. filter keeps the order, so "搜索" must come first.
    QCOMPARE(titlesOf(*top).filter(QRegularExpression("^(搜索|下载)$")), (QStringList {"搜索", "下载"}));
    QVERIFY(wait(found->onMenuTap({}, false))->isEmpty());
}

// "已选择的歌曲": the rows come 500 ms after it opens; "subtract" and "取消选择" of
// the ticked rows unmark them in the picker at once and keep the rest in their order.
void CloudViewsTest::chosenSheetDropsSongs()
{
    ManualClock clock;
    WvnMusicCloudPicker::Options options;
    options.multiple = true;
    WvnMusicCloudPicker picker({m_store.get()}, std::move(options), false);
    picker.cloud()->rows().update_list(
        {cloudRow("a", "A"), cloudRow("b", "B"), cloudRow("c", "C"), cloudRow("d", "D")});
    // The order of taps is the order of choice: c, a, b, d. The sheet lists the songs that way, so
    // its row numbers differ from the picker's.
    for (int i : {2, 0, 1, 3})
        picker.tapRow(i);
    // These callbacks are the sheet's link to the picker: one fetches the chosen songs, the other
    // hands back those that remain. Both hold the picker by reference, so it is declared before
    // the sheet and outlives it.
    WvnChosenSongs sheet([&] { return picker.chosenSongs(); },
                         [&](const QList<ChosenSong_c> &rest) { picker.keepChosen(rest); });
    QVERIFY(sheet.list()->isAllShimmer());
    QVERIFY(sheet.list()->isEdit());
    sheet.removeRow(0); // nothing shown yet: nothing dropped
    // Stopping 1 ms short and then adding that last step pins the delay exactly: no rows before
    // it, all four at it.
    clock.advance(WvnChosenSongs::loadDelayMs - 1);
    QCOMPARE(sheet.list()->count(), 0);
    clock.advance(1);
    QVERIFY(!sheet.list()->isAllShimmer());
    QCOMPARE(sheet.list()->count(), 4);
    QCOMPARE(sheet.hooks().removeTipTitle.value_or(QString()), QStringLiteral("取消选择"));

    sheet.removeRow(1); // A
    // Row 1 of the sheet is a, which is row 0 in the picker.
    QVERIFY(!picker.cloud()->selected(0));
    QVERIFY(picker.cloud()->selected(1));
    QCOMPARE(idsOf(picker.choice().chosen()), (QStringList {"c", "b", "d"}));

    sheet.list()->tapItem(0); // ticks in selection mode, nothing plays
    // The sheet now shows c, b, d, so rows 0 and 2 are c and d. Removing them unmarks rows 2 and 3
    // of the picker and leaves b.
    sheet.list()->tapItem(2);
    QCOMPARE(sheet.list()->checkCount(), 2);
    QCOMPARE(wait(sheet.onRemoveDo(sheet.list()->checkList())), MyListCtrlBehavior_e::ClearCheckAndUpdate);
    QCOMPARE(sheet.list()->checkCount(), 0);
    QCOMPARE(sheet.list()->count(), 1);
    QVERIFY(!picker.cloud()->selected(2));
    QVERIFY(!picker.cloud()->selected(3));
    // Only one row is left, so this index is out of range and must change nothing.
    sheet.removeRow(5);
    picker.confirm();
    QCOMPARE(idsOf(picker.result().value()), (QStringList {"b"}));
}

// The cover: "移除原有图片" empties it and the save stores no picture; a dismissed
// chooser leaves it as it was.
void CloudViewsTest::coverPicker()
{
    MusicCloudFileEntity_c f = cloudRow("a", "A").file.value();
    f.icon = MySrcPlain_c(QStringLiteral("https://img.example/a.jpg"), MySrcInfo_c(MySrcType_e::UrlLink));
    Json files = Json::array();
    files.push_back(f.toJson());
    m_cloud->dir["files"] = JsonHelper::dump(files);
    QVERIFY(wait(m_store->cloud_netGetRootDir()));
    QObject owner;
    WvnEditMusicCloudSong &page = editor(&owner);
    page.setRouteArgument(QStringLiteral("a"));
    QVERIFY(!page.cover().isEmpty());
    // The chooser below holds this by reference, so setting it later changes the next reply. No
    // value stands for a dismissed chooser, an empty string for taking the picture away.
    std::optional<QString> answer;
    bool emptyOffered = false;
    MyImagePicker_c::Ports ports;
    ports.assertLogin = [] { return true; };
    ports.choose = [&answer, &emptyOffered](QString, QString, bool enableEmpty) -> QCoro::Task<std::optional<QString>> {
        emptyOffered = enableEmpty;
        co_return answer;
    };
    ports.edit = [](EditImagePageArg_c) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; };
    MyImagePicker_c::setPorts(ports);
    QVERIFY(!wait(page.pickCoverDo()));
    QVERIFY(emptyOffered);
    QVERIFY(!page.cover().isEmpty());
    answer = QString();
    QVERIFY(wait(page.pickCoverDo()));
    // The ports are set for the whole process, and choose refers to locals of this test, so they
    // are emptied before the function returns.
    MyImagePicker_c::setPorts({});
    QVERIFY(page.cover().isEmpty());
    QVERIFY(wait(page.save()));
    MusicCloudEntity_c saved = MusicCloudEntity_c::fromJson(m_cloud->dir);
    QVERIFY(saved.parseContentFiles());
    QVERIFY(saved.fileList->first().icon.src.isEmpty());
}

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without it
// the class's meta-object code would be missing at link time.
WVN_TEST_MAIN(CloudViewsTest)
#include "cloud_views_test.moc"
