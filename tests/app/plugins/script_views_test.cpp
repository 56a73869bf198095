// test-label: tasks
// The task sheet and the add and edit pages in the real window (offscreen), reached from
// a local list's song menu over a real database: a task made through the pickers (a
// trigger from the time sheet, a volume from its editor) is saved with the list and read
// back; an edit that the sheet does not confirm leaves the stored task as it was; a
// confirmed one is saved. Also another person's list: shown read-only with its switch.
#include "app/plugins/script_views.h"
#include "app/shell/route_table.h"
#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "entity/script_texts.h"
#include "quillon/componets/global/scale.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "store/playlists/playlist_store.h"
#include "store/playlists/song_list.h"
#include "store/plugins/script_manager.h"
#include "support/player_doubles.h"
#include "support/popup_double.h"
#include "support/shell_window.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

constexpr qint64 kScriptListPid = 231;

// A visible item by object name anywhere in the window (the sheets hang in its overlay).
QQuickItem *scriptItem(QQuickWindow *window, const QString &name)
{
    QList<QQuickItem *> items{window->contentItem()};
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        if (item->objectName() == name && item->isVisible() && item->width() > 0)
            return item;
        items << item->childItems();
    }
    return nullptr;
}

// The song's tasks as the database holds them.
QString storedTasks()
{
    const auto rows = wait(WvnDataBase::song().gets({kScriptListPid}));
    if (!rows || rows->isEmpty() || !rows->first() || !rows->first()->data() || rows->first()->data()->isEmpty())
        return QStringLiteral("<none>");
    return JsonHelper::dump(rows->first()->data()->first().script.toJsonOrNull());
}

// Scrolls the flickable that holds the item (a page's body) until the item is in view.
void scrollIntoView(QQuickItem *item)
{
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        const QVariant contentY = p->property("contentY");
        if (!contentY.isValid() || !p->property("contentHeight").isValid())
            continue;
        const QRectF view(0, 0, p->width(), p->height());
        const QRectF at = item->mapRectToItem(p, QRectF(0, 0, item->width(), item->height()));
        if (view.contains(at))
            return;
        const double most = std::max(0.0, p->property("contentHeight").toDouble() - p->height());
        p->setProperty("contentY", std::clamp(contentY.toDouble() + at.center().y() - p->height() / 2, 0.0, most));
        return;
    }
}

QString sheetTitle()
{
    return MySheets::get().top() ? MySheets::get().top()->title() : QString();
}

} // namespace

class ScriptViewsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void createThenEditThroughTheSongMenu();
    void anotherPersonsListIsReadOnly();

private:
    // The page on top of the stack, once its transition ended.
    QQuickItem *topPage() const;
    void tap(const QString &name);
    // Runs the song menu's "自动任务" entry of the list's first song.
    void openSongTasks(WvnPlaylistSongs &songs);
    WvnScriptEditPage *editPage() const;

    std::unique_ptr<ShellWindow> m_shell;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_stack = nullptr;
};

void ScriptViewsTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
    m_shell = std::make_unique<ShellWindow>();
    QVERIFY2(m_shell->open(), qPrintable(m_shell->failure));
    m_window = m_shell->window();
    m_stack = m_shell->stack();
}

void ScriptViewsTest::cleanupTestCase()
{
    const QStringList warnings = m_shell->warnings;
    m_shell.reset();
    settleDatabase();
    WvnDataBase::closeForTests();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

QQuickItem *ScriptViewsTest::topPage() const
{
    if (m_stack->property("busy").toBool())
        return nullptr;
    return m_stack->property("currentItem").value<QQuickItem *>();
}

void ScriptViewsTest::tap(const QString &name)
{
    // a sheet's panel and a page slide in (and the sheets' views are made again when the
    // stack changes): tap once the item, found afresh each time, stands still inside the window
    QPointF at(-1, -1);
    QTRY_VERIFY2_WITH_TIMEOUT(([&] {
        QQuickItem *item = scriptItem(m_window, name);
        if (!item)
            return false;
        scrollIntoView(item);
        const QPointF now = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        const bool still = now == at && QRectF(0, 0, m_window->width(), m_window->height()).contains(now);
        at = now;
        return still && !m_stack->property("busy").toBool();
    }()), qPrintable(name), 5000);
    // a press and release as the window system delivers them (QTest's helpers assume a widget application)
    // each tap a second after the last, so no two make a double click
    static quint64 stamp = 0;
    stamp += 1000;
    const QPointF global = m_window->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {});
    press.setTimestamp(stamp);
    QCoreApplication::sendEvent(m_window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, {});
    release.setTimestamp(stamp + 50);
    QCoreApplication::sendEvent(m_window, &release);
}

WvnScriptEditPage *ScriptViewsTest::editPage() const
{
    QQuickItem *page = topPage();
    return page ? page->findChild<WvnScriptEditPage *>() : nullptr;
}

void ScriptViewsTest::openSongTasks(WvnPlaylistSongs &songs)
{
    const std::optional<MyListMenuAnswer_c> menu = wait(songs.onItemMenu(0, {}));
    QVERIFY(menu && menu->entries);
    for (const MyListMenuItem_c &item : *menu->entries)
        if (item.title == QStringLiteral("自动任务")) {
            item.action();
            QTRY_COMPARE(sheetTitle(), QStringLiteral("自动任务"));
            return;
        }
    QFAIL("no 自动任务 entry");
}

void ScriptViewsTest::createThenEditThroughTheSongMenu()
{
    ScriptedPopup popup;
    PlaylistStore store;
    store.onInit();
    PlaylistEntity_c list;
    list.pid = kScriptListPid;
    list.type = 101;
    list.name = QStringLiteral("晚间");
    list.setSongs(QList<SongEntity_c>{SongEntity_c(7, QStringLiteral("夜曲"), QStringLiteral("歌手"))});
    QVERIFY(wait(store.localDB_setSongs(list)));
    QCOMPARE(storedTasks(), QStringLiteral("null"));

    WvnSongListPorts::get().scriptPlugin = true;
    AppStores stores;
    stores.navigator = &WvnRoute_c::to();
    WvnSongListPorts::get().showSongScript = [stores](ScriptEntity_c tasks) {
        return WvnScriptSheet::showForSong(stores, std::move(tasks));
    };
    WvnPlaylistSongs::Options options;
    options.sw.enable_itemScript = true;
    auto ctl = WvnPlaylistSongs::makeController(list.song);
    WvnPlaylistSongs songs(ctl.get(), list, options);

    // ---- create: a StartPlay trigger, a Seek trigger at the player's position, a volume
    openSongTasks(songs);
    tap(QStringLiteral("scriptAdd"));
    QTRY_COMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/script/addscript"));
    QTRY_VERIFY(editPage());
    QCOMPARE(editPage()->title(), QStringLiteral("创建自动任务"));
    const QList<ScriptConditionType_e> conditions = ScriptTexts::enableConditions(ScriptType_e::Song);
    const QList<ScriptWorkType_e> works = ScriptTexts::enableWorks(ScriptType_e::Song);

    tap(QStringLiteral("scriptSubmit"));
    QTRY_COMPARE(popup.toasts(), QStringList{QStringLiteral("请选择触发条件")});

    tap(QStringLiteral("scriptAddCondition"));
    QTRY_COMPARE(sheetTitle(), QStringLiteral("选择条件"));
    MySheets::get().top()->tapRow(int(conditions.indexOf(ScriptConditionType_e::StartPlay)));
    QTRY_COMPARE(editPage()->conditionRows().size(), 1);
    QTRY_COMPARE(sheetTitle(), QStringLiteral("自动任务")); // the pickers closed, the task sheet waits

    // the time sheet closed without a time keeps the picker open; then the position now
    tap(QStringLiteral("scriptAddCondition"));
    QTRY_COMPARE(sheetTitle(), QStringLiteral("选择条件"));
    MySheets::get().top()->tapRow(int(conditions.indexOf(ScriptConditionType_e::Seek)));
    QTRY_COMPARE(sheetTitle(), QStringLiteral("选择触发的时间点"));
    QVERIFY(scriptItem(m_window, QStringLiteral("scriptTimeProgress")));
    MySheets::get().back();
    QTRY_COMPARE(sheetTitle(), QStringLiteral("选择条件"));
    MySheets::get().top()->tapRow(int(conditions.indexOf(ScriptConditionType_e::Seek)));
    QTRY_COMPARE(sheetTitle(), QStringLiteral("选择触发的时间点"));
    tap(QStringLiteral("scriptUsePosition"));
    QTRY_COMPARE(editPage()->conditionRows().size(), 2);
    QTRY_COMPARE(sheetTitle(), QStringLiteral("自动任务")); // the pickers closed, the task sheet waits

    tap(QStringLiteral("scriptSubmit"));
    QTRY_COMPARE(popup.toasts().last(), QStringLiteral("请选择执行结果"));

    tap(QStringLiteral("scriptAddWork"));
    QTRY_COMPARE(sheetTitle(), QStringLiteral("选择结果"));
    MySheets::get().top()->tapRow(int(works.indexOf(ScriptWorkType_e::SetVolume)));
    QTRY_COMPARE(sheetTitle(), QStringLiteral("调整音量"));
    tap(QStringLiteral("stepBigUp"));
    tap(QStringLiteral("stepBigUp"));
    tap(QStringLiteral("stepBigUp")); // 130 % at most
    tap(QStringLiteral("stepDown"));
    MySheets::get().top()->confirm();
    QTRY_COMPARE(editPage()->workRows().size(), 1);
    QTRY_COMPARE(sheetTitle(), QStringLiteral("自动任务")); // the pickers closed, the task sheet waits
    QCOMPARE(editPage()->workRows().first().toMap().value("depict").toString(), QStringLiteral("调整音量 129%"));

    tap(QStringLiteral("scriptSubmit"));
    QTRY_COMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/home/music"));
    QTRY_COMPARE(sheetTitle(), QStringLiteral("自动任务"));
    auto *sheet = qobject_cast<WvnScriptSheet *>(MySheets::get().top()->contentProperties().value("sheet").value<QObject *>());
    QVERIFY(sheet);
    QTRY_COMPARE(sheet->rows().size(), 1);
    QCOMPARE(sheet->rows().first().toMap().value("condition").toString(), QStringLiteral("开始播放, 播放到00:00"));
    MySheets::get().top()->confirm();
    const QString created = QStringLiteral(
        R"({"list":[{"type":30,"conditionlist":[{"type":100,"data":{}},{"type":103,"data":{"seek":0}}],)"
        R"("worklist":[{"type":141,"data":{"setVolume":129}}]}]})");
    QTRY_COMPARE(storedTasks(), created);

    // ---- edit, then leave the sheet without confirming: nothing stored changes
    openSongTasks(songs);
    tap(QStringLiteral("scriptRow0"));
    QTRY_COMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/script/editscript"));
    QTRY_VERIFY(editPage());
    QCOMPARE(editPage()->title(), QStringLiteral("修改自动任务"));
    tap(QStringLiteral("scriptAddWorkRemove0"));
    QTRY_VERIFY(editPage()->workRows().isEmpty());
    tap(QStringLiteral("scriptAddWork"));
    QTRY_COMPARE(sheetTitle(), QStringLiteral("选择结果"));
    MySheets::get().top()->tapRow(int(works.indexOf(ScriptWorkType_e::Pause)));
    QTRY_COMPARE(editPage()->workRows().size(), 1);
    tap(QStringLiteral("scriptSubmit"));
    QTRY_COMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/home/music"));
    sheet = qobject_cast<WvnScriptSheet *>(MySheets::get().top()->contentProperties().value("sheet").value<QObject *>());
    QTRY_COMPARE(sheet->rows().first().toMap().value("work").toString(), QStringLiteral("暂停"));
    MySheets::get().back();
    QTRY_VERIFY(!MySheets::get().top());
    settleDatabase();
    QCOMPARE(storedTasks(), created);
    QCOMPARE(JsonHelper::dump(ctl->list().first().script.toJsonOrNull()), created);

    // ---- the same edit confirmed is saved; a removed task goes with it
    openSongTasks(songs);
    tap(QStringLiteral("scriptRow0"));
    QTRY_VERIFY(editPage() && WvnRoute_c::currentRoute() == QStringLiteral("/script/editscript"));
    tap(QStringLiteral("scriptAddConditionRemove1"));
    QTRY_COMPARE(editPage()->conditionRows().size(), 1);
    tap(QStringLiteral("scriptSubmit"));
    QTRY_COMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/home/music"));
    tap(QStringLiteral("scriptAdd"));
    QTRY_VERIFY(editPage() && WvnRoute_c::currentRoute() == QStringLiteral("/script/addscript"));
    WvnRoute_c::back(); // left without creating: no task comes back
    QTRY_COMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/home/music"));
    QTRY_COMPARE(sheetTitle(), QStringLiteral("自动任务"));
    MySheets::get().top()->confirm();
    QTRY_COMPARE(storedTasks(),
        QStringLiteral(R"({"list":[{"type":30,"conditionlist":[{"type":100,"data":{}}],"worklist":[{"type":141,"data":{"setVolume":129}}]}]})"));

    openSongTasks(songs);
    tap(QStringLiteral("scriptRemove0"));
    MySheets::get().top()->confirm();
    QTRY_COMPARE(storedTasks(), QStringLiteral(R"({"list":[]})"));
    QTRY_VERIFY(!scriptItem(m_window, QStringLiteral("scriptAdd"))); // the sheet has gone

    WvnSongListPorts::get().showSongScript = nullptr;
    WvnSongListPorts::get().scriptPlugin = false;
    store.onClose();
}

void ScriptViewsTest::anotherPersonsListIsReadOnly()
{
    WvnScriptManager manager;
    PlaylistEntity_c list;
    list.pid = 1000077;
    list.uid = 8; // nobody is signed in
    const ScriptEntity_c tasks = ScriptEntity_c::fromJson(JsonHelper::parse(
        QStringLiteral(R"({"list":[{"type":20,"conditionlist":[{"type":111}],"worklist":[{"type":150}]}]})")));
    struct Outcome {
        std::optional<ScriptEntity_c> result = ScriptEntity_c();
        bool done = false;
    };
    const auto outcome = std::make_shared<Outcome>();
    AppStores stores;
    stores.scripts = &manager;
    stores.navigator = &WvnRoute_c::to();
    auto showing = [](AppStores s, ScriptEntity_c t, PlaylistEntity_c l, std::shared_ptr<Outcome> out) -> QCoro::Task<> {
        auto opening = WvnScriptSheet::showForPlaylist(s, std::move(t), std::move(l));
        out->result = co_await opening;
        out->done = true;
    }(stores, tasks, list, outcome);
    QTRY_COMPARE(sheetTitle(), QStringLiteral("自动任务"));
    auto *sheet = qobject_cast<WvnScriptSheet *>(MySheets::get().top()->contentProperties().value("sheet").value<QObject *>());
    QVERIFY(sheet && sheet->foreign() && !sheet->allowed());
    QTRY_COMPARE(sheet->rows().size(), 1);
    QVERIFY(!scriptItem(m_window, QStringLiteral("scriptAdd")));
    QVERIFY(!scriptItem(m_window, QStringLiteral("scriptRemove0")));
    tap(QStringLiteral("scriptAllow"));
    QTRY_VERIFY(manager.isAllowed(1000077));
    MySheets::get().top()->confirm();
    QTRY_VERIFY(outcome->done);
    QVERIFY(!outcome->result); // nothing of another person's list is ever saved
}

WVN_TEST_MAIN(ScriptViewsTest)
#include "script_views_test.moc"
