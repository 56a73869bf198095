// test-label: lyric
// The timing editor: the current line and its keys, stamping the real player's
// position (libmpv), adding pasted lines, removing rows, the time sheet's value, and
// saving to the fake lyric service and writing the lyric file.
#include "app/lyric/lyric_editor.h"
#include "app/shell/text_input_page.h"
#include "cantrel/cantrel.h"
#include "database/manager/database.h"
#include "fakes/fake_lyric.h"
#include "manager/audio_player.h"
#include "manager/mpv_engine.h"
#include "manager/net_manager.h"
#include "manager/view_str.h"
#include "quillon/componets/global/list_prompts.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/url.h"
#include "store/lyric/lyric_cloud.h"
#include "store/lyric/lyric_store.h"
#include "store/playlists/playlist_ports.h"
#include "store/sources/src_store.h"
#include "support/player_doubles.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/text_input_double.h"
#include "support/wait.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A user who is signed in with id 7. That is the owner init gives to lyric 3001, while 3005
// belongs to user 8, so saving the latter is refused.
struct LyricEditorUser : IPlaylistUserPort {
    bool isSignedIn() const override { return true; }
    qint64 uid() const override { return 7; }
};

// Makes one row per time, with the row number in its text and -1 standing for an untimed line:
// {1.5, -1} gives 行0 at 1.5 s and 行1 without a time. The id is that of the lyric init puts on the
// service, so reload and save reach it.
LyricEntity_c linesLyric(const QList<double> &times)
{
    LyricEntity_c l;
    l.lrcid = 3001;
    l.type = 200;
    l.name = QStringLiteral("晴天");
    for (int i = 0; i < times.size(); ++i)
        l.src.lrc << LyricSrcItemEntity_c{times[i], QStringLiteral("行%1").arg(i)};
    l.srcAvailable = true;
    return l;
}

QStringList lineTexts(const QList<LyricSrcItemEntity_c> &lines)
{
    QStringList out;
    for (const LyricSrcItemEntity_c &l : lines)
        out << l.content;
    return out;
}

QList<double> lineTimes(const QList<LyricSrcItemEntity_c> &lines)
{
    QList<double> out;
    for (const LyricSrcItemEntity_c &l : lines)
        out << l.time;
    return out;
}

// The route carries only a name and builds no page, which is why the rig creates the editor
// itself.
MyRoutePage_c editorRoute(const QString &name)
{
    MyRoutePage_c r;
    r.name = name;
    return r;
}

// The task is taken by value so that the coroutine frame owns it while waiting. The out pointer is
// written when the page closes, so the variable behind it must live until then.
QCoro::Task<> editorResultOf(QCoro::Task<QVariant> opening, QVariant *out)
{
    *out = co_await std::move(opening);
}

// A page over a copy of `lyric` with its own navigator and the test's store; `result`
// (when given) hears what the page closes with.
struct EditorRig {
    // The order of these members matters. The page reference is initialised by open(), which uses
    // nav and assigns heard, so both must already be constructed. With heard declared after page,
    // its own initialisation would come after that assignment.
    MyRoute_c nav;
    std::optional<QCoro::Task<>> heard;
    WvnLyricSrcEditPage &page;
    EditorRig(const LyricEntity_c &lyric, WvnAudioPlayer_c *player, LyricStore *store, QVariant *result = nullptr)
        : page(open(lyric, player, store, result))
    {
        // The argument has to be in place before init, which sets up the page from it.
        page.setRouteArgument(QVariant::fromValue(lyric));
        page.init();
    }
    // The destructor body runs before the members are destroyed, so the page goes while the
    // navigator it points to still exists.
    ~EditorRig() { delete &page; }
    EditorRig(const EditorRig &) = delete;
    EditorRig &operator=(const EditorRig &) = delete;
    WvnLyricSrcEditPage &open(const LyricEntity_c &lyric, WvnAudioPlayer_c *player, LyricStore *store, QVariant *result)
    {
        nav.setRoutes({editorRoute("/unknown"), editorRoute("/lyrics"), editorRoute("/lyric/srcEditList"),
                       editorRoute("/global/textInput")});
        // Puts a page beneath the editor, so that closing the editor has somewhere to return to.
        nav.open(QStringLiteral("/lyrics"));
        // toNamed gives a task that finishes with the value the page closes with. Keeping the
        // waiting coroutine in heard lets a test read that value after save().
        if (result)
            heard = editorResultOf(nav.toNamed(QStringLiteral("/lyric/srcEditList"), QVariant::fromValue(lyric)), result);
        else
            nav.open(QStringLiteral("/lyric/srcEditList"), QVariant::fromValue(lyric));
        // made while its page is on top, as its route makes it
        return *new WvnLyricSrcEditPage(store, player, &nav);
    }
    WvnLyricSrcEditList &list() { return *page.lines(); }
    const QList<LyricSrcItemEntity_c> &lines() { return page.lines()->controller()->list(); }
    // Answers the next text input page with `text` (confirm) or cancels it (none).
    void answerInput(std::optional<QString> text)
    {
        // The handler has to disconnect itself, but the connection is known only after connect
        // returns. The shared handle is captured first and filled in afterwards.
        auto c = std::make_shared<QMetaObject::Connection>();
        *c = QObject::connect(&nav, &MyRoute_c::pushed, &nav, [this, text, c](const QString &name, const QUrl &,
                                                                             const QVariantMap &p) {
            // Pushes of other pages are ignored without using up the answer.
            if (name != QStringLiteral("/global/textInput"))
                return;
            // One call answers one input page, so a test calls answerInput again before each
            // further input.
            QObject::disconnect(*c);
            auto *arg = qobject_cast<TextInputPageArg_c *>(p.value(QStringLiteral("routeArgument")).value<QObject *>());
            TextInputPage *page = textInputPageFor(nav, p);
            // The answer waits for the next turn of the event loop, so the code that pushed the
            // page can finish and start waiting for its result before the page closes.
            QTimer::singleShot(0, &nav, [this, arg, page, text] {
                if (!text) {
                    nav.back();
                    return;
                }
                arg->bindStr()->setValue(*text);
                page->confirm();
            });
        });
    }
};

} // namespace

// Everything but the player's position: no song is loaded.
class LyricEditorTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(wait(WvnDataBase::initDataBase()));
        WvnTranslations::get().setTables(MyViewStr_c::keys());
        // The expected toasts, titles and help text below are the Chinese ones, so the locale is
        // fixed and does not depend on the machine.
        WvnTranslations::get().setLocale(QLocale(QStringLiteral("zh_CN")));
    }
    void init();
    void cleanup();
    void timeValue_data();
    void timeValue();
    void arrowsStopAtTheEnds();
    void nothingIsStampedWithoutASong();
    void addLines_data();
    void addLines();
    void addMarksChangeAndRemoveGoesLastFirst();
    void textEditSavesThroughThePage();
    void reloadKeepsRowsOnFailure();
    void saveSendsTheLinesAndGoesBack();
    void downloadWritesAFile();
    void menuAndShortcuts();

private:
    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<FakeLyricService> m_service;
    std::unique_ptr<LyricCloudService> m_cloud;
    std::unique_ptr<LyricStore> m_store;
    LyricEditorUser m_user;
    QTemporaryDir m_downloads;
};

// Each test gets a new service, cloud and store. Lyric 3001 starts with a single line whose text
// differs from the rows linesLyric makes, so a test can tell which side its rows came from.
void LyricEditorTest::init()
{
    m_http = std::make_unique<FakeService>();
    m_service = std::make_unique<FakeLyricService>(*m_http);
    m_service->addLyric(3001, 7, QStringLiteral("晴天"),
        Json{{"lrc", Json::array({Json{{"time", 1.0}, {"content", "服务上的"}}})}});
    m_service->addLyric(3005, 8, QStringLiteral("Bob"));
    m_service->created[7] = {3001};
    // Requests go to the local fake. The prefix is set before the network manager is reset and
    // given its user.
    MyUrl_e::myUrl_prefix = m_http->prefix();
    WvnNetManager_c::resetForTests();
    WvnNetManager_c::to().setJwtUser(QStringLiteral("uid-7"));
    m_cloud = std::make_unique<LyricCloudService>(&m_user, [] { return false; });
    m_store = std::make_unique<LyricStore>();
    m_store->cloud = m_cloud.get();
    m_store->onInit(nullptr);
    MySheets::get().resetForTests();
}

// Takes things down in the reverse order of init: the store holds a raw pointer to the cloud
// service, and the lyric service is built on the HTTP fake, so each user goes before what it uses.
void LyricEditorTest::cleanup()
{
    MySheets::get().resetForTests();
    MyListPrompts::get().resetForTests();
    settleDatabase();
    m_store->onClose();
    m_store.reset();
    m_cloud.reset();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    m_service.reset();
    m_http.reset();
}

void LyricEditorTest::timeValue_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("steps"); // w<seconds>, +, -, m<text>
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("msPart");
    // 950 + 100 would be 1050 and spill into the next second. The buttons change only the
    // milliseconds, so the value stops at 999 and the second stays 3.
    QTest::newRow("+100 at 950 stops at 999") << 3.95 << "+" << 3.999 << 999;
    QTest::newRow("-100 at 50 stops at 0") << 3.05 << "-" << 3.0 << 0;
    QTest::newRow("-100 then +100") << 3.5 << "-,+" << 3.5 << 500;
    QTest::newRow("1000 is refused") << 3.5 << "m1000" << 3.5 << 500;
    QTest::newRow("text is refused") << 3.5 << "m5a" << 3.5 << 500;
    QTest::newRow("0 is taken") << 3.5 << "m0" << 3.0 << 0;
    QTest::newRow("999 is taken") << 3.5 << "m999" << 3.999 << 999;
    // The wheels give whole seconds, here 65 for 1:05, and the 250 ms of the start value are added
    // back: 65.25.
    QTest::newRow("wheels keep the milliseconds") << 1.25 << "w65" << 65.25 << 250;
    // Opening the sheet and touching nothing must not turn an untimed line into one at 0.
    QTest::newRow("untimed, untouched, stays untimed") << -1.0 << "" << -1.0 << 0;
    QTest::newRow("untimed, wheels touched") << -1.0 << "w2" << 2.0 << 0;
    // Setting the milliseconds alone is enough to make the line timed, counted from second 0: 0.3.
    QTest::newRow("untimed, milliseconds set") << -1.0 << "m300" << 0.3 << 300;
}

void LyricEditorTest::timeValue()
{
    QFETCH(double, start);
    QFETCH(QString, steps);
    QFETCH(double, seconds);
    QFETCH(int, msPart);
    LyricTimeValue_c v(start);
    // Steps run from left to right on one value: "-,+" goes from 3.5 to 3.4 and back to 3.5. Empty
    // parts are skipped, so the row with no steps checks the untouched value.
    for (const QString &s : steps.split(u',', Qt::SkipEmptyParts)) {
        // setMsText returns whether it took the text. The expected result needs the separate test
        // for "5a" because toInt gives 0 for it, which would otherwise count as within 999.
        if (s == u"+")
            v.plus100();
        else if (s == u"-")
            v.minus100();
        else if (s.startsWith(u'w'))
            v.setWheels(s.mid(1).toLongLong());
        else if (s.startsWith(u'm'))
            QCOMPARE(v.setMsText(s.mid(1)), s.mid(1).toInt() <= 999 && s.mid(1) != u"5a");
    }
    QCOMPARE(v.seconds(), seconds);
    QCOMPARE(v.msPart(), msPart);
}

// The current index runs from 0 to the number of rows, one more than there are lines. With three
// rows, index 3 means past the last line, where no row is highlighted.
void LyricEditorTest::arrowsStopAtTheEnds()
{
    EditorRig rig(linesLyric({1, 2, 3}), nullptr, m_store.get());
    QCOMPARE(rig.list().playIndex(), 0);
    rig.page.keyPressed(Qt::Key_Up);
    rig.page.keyReleased(Qt::Key_Up);
    QCOMPARE(rig.list().playIndex(), 0);
    for (int i = 0; i < 5; ++i) {
        // Five presses without a release go 1, 2, 3, 3, 3.
        rig.page.keyPressed(Qt::Key_Down); // held: every repeat acts
    }
    rig.page.keyReleased(Qt::Key_Down);
    QCOMPARE(rig.list().playIndex(), 3); // past the last line, and no further
    QVERIFY(!rig.list().selected(2));
    // with several held, the first of the order acts: up before left
    rig.page.keyPressed(Qt::Key_Up);
    // The first press of Up moves from 3 to 2. The press of Left finds Up still held, and Up acts
    // again, giving 1.
    rig.page.keyPressed(Qt::Key_Left);
    QCOMPARE(rig.list().playIndex(), 1);
    rig.page.keyReleased(Qt::Key_Up);
    rig.page.keyReleased(Qt::Key_Left);
    QVERIFY(rig.list().selected(1));
    // a key of no shortcut is not taken
    QVERIFY(!rig.page.keyPressed(Qt::Key_A));
}

void LyricEditorTest::nothingIsStampedWithoutASong()
{
    WvnAudioPlayer_c player; // nothing loaded: duration 0
    // Both rows are untimed, so a stamp or a copied time would show as a value other than -1.
    EditorRig rig(linesLyric({-1, -1}), &player, m_store.get());
    rig.page.keyPressed(Qt::Key_Return);
    rig.page.keyReleased(Qt::Key_Return);
    rig.page.insertTime(true);
    QCOMPARE(lineTimes(rig.lines()), (QList<double>{-1, -1}));
    QCOMPARE(rig.list().playIndex(), 0);
    // an index past the end plays nothing
    wait(rig.list().setCurrentToItemDo(5));
    QCOMPARE(player.current(), 0);
    // Waits for the player to shut down while it still exists, since it is a local of this test.
    wait(player.dispose());
}

void LyricEditorTest::addLines_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("playIndex");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QList<double>>("times");
    // A line without a time tag is kept and gets -1.
    QTest::newRow("empty list: replaced") << 0 << 0 << "[00:01.00]甲\n乙" << QStringList{"甲", "乙"}
                                          << QList<double>{1, -1};
    // The new line takes index playIndex + 1, here 3, and pushes the later rows down.
    QTest::newRow("after the current line") << 5 << 2 << "新" << QStringList{"行0", "行1", "行2", "新", "行3", "行4"}
                                            << QList<double>{0, 1, 2, -1, 3, 4};
    // Index 2 in a list of two is the position past the last line. There is no current line to
    // insert after, so the text goes to the end.
    QTest::newRow("past the end: appended") << 2 << 2 << "新" << QStringList{"行0", "行1", "新"}
                                            << QList<double>{0, 1, -1};
    // The title and artist tags produce no rows. Only the timed line is inserted.
    QTest::newRow("tags dropped") << 1 << 0 << "[ti:标题]\n[ar:某人]\n[00:02.50]词" << QStringList{"行0", "词"}
                                  << QList<double>{0, 2.5};
}

void LyricEditorTest::addLines()
{
    QFETCH(int, rows);
    QFETCH(int, playIndex);
    QFETCH(QString, text);
    QFETCH(QStringList, after);
    QFETCH(QList<double>, times);
    QList<double> start;
    // Row i starts at i seconds, so a row that moved can be told by its time as well as its text.
    for (int i = 0; i < rows; ++i)
        start << i;
    EditorRig rig(linesLyric(start), nullptr, m_store.get());
    rig.list().setPlayIndex(playIndex);
    rig.list().addLines(text);
    QCOMPARE(lineTexts(rig.lines()), after);
    QCOMPARE(lineTimes(rig.lines()), times);
    QCOMPARE(rig.list().playIndex(), playIndex); // not moved by the insert
}

void LyricEditorTest::addMarksChangeAndRemoveGoesLastFirst()
{
    EditorRig rig(linesLyric({0, 1, 2, 3, 4}), nullptr, m_store.get());
    QVERIFY(!rig.page.hasChange());
    // cancelled: nothing
    rig.answerInput(std::nullopt);
    QCOMPARE(wait(rig.list().listBase()->onAddTapDo()), std::optional(MyListCtrlBehavior_e::None));
    QVERIFY(!rig.page.hasChange());
    // confirmed: the lines go in and the page's hook marks the change
    rig.answerInput(QStringLiteral("甲\n乙"));
    QCOMPARE(wait(rig.list().listBase()->onAddTapDo()), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QVERIFY(rig.page.hasChange());
    // The highlight is on row 0, so both lines go in right after 行0 and keep the order in which
    // they were pasted.
    QCOMPARE(lineTexts(rig.lines()), (QStringList{"行0", "甲", "乙", "行1", "行2", "行3", "行4"}));
    // The page's own lyric must follow the rows, since saving and downloading take the lines from
    // the page.
    QCOMPARE(lineTexts(rig.page.lyric().src.lrc), lineTexts(rig.lines()));

    // ticked rows in any order: removed from the last one
    EditorRig five(linesLyric({0, 1, 2, 3, 4}), nullptr, m_store.get());
    // Index 3 goes first, then 1. Removing 1 first would shift the rows, and index 3 would then
    // hit 行4 instead of 行3.
    QCOMPARE(wait(five.list().onRemoveDo({3, 1})), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(lineTexts(five.lines()), (QStringList{"行0", "行2", "行4"}));
    // The tip uses the current rows, where index 1 is now 行2.
    QCOMPARE(five.list().onRemoveDoItemTip(1), QStringLiteral("行2"));

    // one row's "subtract" stays in edit mode and never reaches the page's hook
    five.list().listBase()->editOpen();
    // Unlike the removal of ticked rows, this acts directly on the list and leaves the change
    // flags of both the list and the page unset.
    wait(five.list().removeRowDo(0));
    QCOMPARE(lineTexts(five.lines()), (QStringList{"行2", "行4"}));
    QVERIFY(five.list().listBase()->isEdit());
    QVERIFY(!five.list().listBase()->isChange());
    QVERIFY(!five.page.hasChange());
}

void LyricEditorTest::textEditSavesThroughThePage()
{
    EditorRig rig(linesLyric({1, 2}), nullptr, m_store.get());
    rig.answerInput(QStringLiteral("改过的"));
    wait(rig.list().editTextDo(1));
    // The page may hear of the change after editTextDo has finished, so this polls.
    QTRY_VERIFY(rig.page.hasChange());
    QCOMPARE(lineTexts(rig.lines()), (QStringList{"行0", "改过的"}));
    // Editing the text keeps the time of the line.
    QCOMPARE(rig.lines()[1].time, 2.0);
    QCOMPARE(rig.nav.currentRoute(), QStringLiteral("/lyric/srcEditList"));
    // a time set by the sheet marks nothing
    EditorRig other(linesLyric({1, 2}), nullptr, m_store.get());
    // The value is stored as given, in seconds: 65.25 is 1:05.250.
    other.list().setLineTime(0, 65.25);
    QCOMPARE(other.lines()[0].time, 65.25);
    QVERIFY(!other.page.hasChange());
}

void LyricEditorTest::reloadKeepsRowsOnFailure()
{
    EditorRig rig(linesLyric({1, 2}), nullptr, m_store.get());
    rig.list().setPlayIndex(1);
    ScriptedPopup popup;
    // The two local rows are thrown away and replaced by the single line held by the service.
    QVERIFY(wait(rig.list().reload()));
    QCOMPARE(lineTexts(rig.lines()), QStringList{"服务上的"});
    QCOMPARE(popup.toasts(), QStringList{"已刷新"});
    // One row is left, so index 1 is now past the last line, and the line added next goes to the
    // end.
    QCOMPARE(rig.list().playIndex(), 1); // not reset

    // a text the service no longer gives: the rows stay
    rig.list().addLines(QStringLiteral("本地的"));
    // With this state the service gives no text for the lyric, and reload reports failure by
    // returning false.
    m_service->lyric(3001)->state = 300;
    QVERIFY(!wait(rig.list().reload()));
    QCOMPARE(lineTexts(rig.lines()), (QStringList{"服务上的", "本地的"}));
    // The flag has to be cleared after a failure too, not only when the rows were replaced.
    QVERIFY(!rig.list().reloading());

    // a text that is not a lyric: a clear error, the rows and the offline copy stay
    m_service->lyric(3001)->state = 200;
    // The entry is a plain string where an object with time and content is expected, so the reply
    // arrives but cannot be read as a lyric.
    m_service->lyric(3001)->src = Json{{"lrc", Json::array({"not a line"})}};
    QVERIFY(!wait(rig.list().reload()));
    QCOMPARE(lineTexts(rig.lines()), (QStringList{"服务上的", "本地的"}));
    QCOMPARE(popup.toasts().last(), QStringLiteral("加载歌词内容失败"));
    // Lets pending database work finish before the stored copy is read below.
    settleDatabase();
    m_service->lyric(3001)->state = 400; // no reply: the stored copy is the last good text
    // The prefix now points to a port where no service is expected to listen, and the network
    // manager is reset along with it, so the load has to fall back on the stored copy.
    MyUrl_e::myUrl_prefix = QStringLiteral("http://127.0.0.1:1/");
    WvnNetManager_c::resetForTests();
    const auto offline = wait(m_store->load_lyric_src(rig.page.lyric(), false));
    QVERIFY(offline);
    // The copy holds neither 本地的, which existed only as a row in the editor, nor the unreadable
    // reply. Only a text that was read successfully replaces it.
    QCOMPARE(lineTexts(offline->lrc), QStringList{"服务上的"});
}

void LyricEditorTest::saveSendsTheLinesAndGoesBack()
{
    QVariant result;
    // One timed and one untimed line, so the comparison with what the service received covers both
    // kinds.
    EditorRig rig(linesLyric({1.5, -1}), nullptr, m_store.get(), &result);
    rig.list().listBase()->editOpen();
    // Saving from edit mode also leaves that mode.
    QVERIFY(wait(rig.page.save()));
    QVERIFY(!rig.list().listBase()->isEdit());
    // The result arrives through the coroutine that waits on the route, after the page has gone
    // back, so it may come later than the return of save().
    QTRY_VERIFY(result.isValid());
    QCOMPARE(result, QVariant(true));
    const Json sent = m_service->lyric(3001)->src;
    // Compares times and texts as read back from the JSON the service stored with those of the
    // page.
    QCOMPARE(LyricSrcEntity_c::fromJson(sent).lrc, rig.page.lyric().src.lrc);
    QCOMPARE(lineTexts(LyricSrcEntity_c::fromJson(sent).lrc), (QStringList{"行0", "行1"}));

    // another user's lyric: the service's message, the page stays
    LyricEntity_c bobs = linesLyric({1});
    // This lyric belongs to user 8 and the request is made as user 7.
    bobs.lrcid = 3005;
    EditorRig refused(bobs, nullptr, m_store.get());
    ScriptedPopup popup;
    // Declared before the save, the popup double catches the toast. A refused save must keep both
    // the route and the rows, or the user's work would be lost.
    QVERIFY(!wait(refused.page.save()));
    QCOMPARE(refused.nav.currentRoute(), QStringLiteral("/lyric/srcEditList"));
    QCOMPARE(popup.toasts(), QStringList{"没有权限修改该歌词内容"});
    QCOMPARE(lineTexts(refused.lines()), QStringList{"行0"});
}

void LyricEditorTest::downloadWritesAFile()
{
    // The characters that file names cannot hold are dropped, not replaced, and the letters around
    // them close up.
    QCOMPARE(WvnLyricSrcEditPage::downloadName(QStringLiteral("a*b?c:d\"e<f>g|h.i/j\\k")), QStringLiteral("abcdefghijk"));
    // A name made only of such characters comes out empty, so a caller has to be ready for an
    // empty name.
    QCOMPARE(WvnLyricSrcEditPage::downloadName(QStringLiteral("*?./")), QString());
    SrcStore src;
    EditorRig rig(linesLyric({1.5, 3}), nullptr, m_store.get());
    const auto file = wait(rig.page.download());
    QVERIFY(file);
    QVERIFY(file->endsWith(QStringLiteral("晴天.lrc")));
    QFile f(*file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Reading the file back through the decoder checks that the written time tags give the same
    // seconds, without fixing their exact form in the test.
    const LyricSrcEntity_c back = Cantrel_c::decodeLrcString(QString::fromUtf8(f.readAll()));
    QCOMPARE(lineTimes(back.lrc), (QList<double>{1.5, 3}));
    // Removes the file so that it does not stay behind after the run.
    f.remove();
}

void LyricEditorTest::menuAndShortcuts()
{
    EditorRig rig(linesLyric({1}), nullptr, m_store.get());
    // The second argument says whether the list is in edit mode. The menu has two entries outside
    // it and one inside.
    const auto normal = wait(rig.list().onMenuTap({}, false));
    QVERIFY(normal);
    QCOMPARE(normal->size(), 2);
    QCOMPARE(normal->at(0).title, QStringLiteral("刷新"));
    QCOMPARE(normal->at(0).depict, QStringLiteral("放弃当前的修改，重新加载歌词内容"));
    QCOMPARE(normal->at(1).title, QStringLiteral("键盘快捷键"));
    const auto editing = wait(rig.list().onMenuTap({}, true));
    QCOMPARE(editing->size(), 1);
    QCOMPARE(WvnLyricSrcEditPage::shortcuts().size(), 7);
    QCOMPARE(WvnLyricSrcEditPage::shortcuts().first().first, QStringLiteral("回车键 Enter"));
    QVERIFY(WvnLyricSrcEditPage::helpText().startsWith(QStringLiteral("* 这里您可以自制歌词。\n## 操作\n")));
}

// Stamping the position of the real player (libmpv, null audio output).
class LyricStampTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(wait(WvnDataBase::initDataBase()));
        // Set before the test creates its player, so that the engine starts without needing a
        // sound device.
        MpvEngine::setStartOptions({{"ao", "null"}});
        QVERIFY(m_dir.isValid());
        m_song = makeSineWav(m_dir.path(), QStringLiteral("tone.wav"), 20);
    }
    void stampsThePositionAndCopiesTheLineAbove();

private:
    QTemporaryDir m_dir;
    QString m_song;
};

// The steps build on one another: the highlight and the times left by one key are the starting
// point of the next, so moving or removing a step changes the indexes expected later.
void LyricStampTest::stampsThePositionAndCopiesTheLineAbove()
{
    WvnAudioPlayer_c player;
    QVERIFY(wait(player.openMedia(m_song)));
    // The duration is known only once the media has loaded, and without a duration nothing is
    // stamped.
    QTRY_VERIFY_WITH_TIMEOUT(player.duration() > 0, 30000);
    // Paused, the position stands still, so the value read below can be compared exactly with the
    // stamped one.
    wait(player.pause(false));
    wait(player.setCurrent(2345));
    // The seek is reported with a delay and may not land exactly, hence the polling and the margin
    // of 300 ms.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(player.current() - 2345) < 300, 30000);
    {
        // The inner scope destroys the rig, and the page that points to the player, before the
        // player is disposed of. No step here loads or saves a lyric, so the store is null.
        EditorRig rig(linesLyric({-1, -1, -1}), &player, nullptr);
        const qint64 at = player.current();
        rig.page.keyPressed(Qt::Key_Return);
        rig.page.keyReleased(Qt::Key_Return);
        // The player counts in milliseconds and the lyric in seconds: a position of 2345 is
        // stamped as 2.345.
        QCOMPARE(rig.lines()[0].time, double(at) / 1000);
        // A stamp moves the highlight to the next line, so a song can be timed by pressing Enter
        // once per line.
        QCOMPARE(rig.list().playIndex(), 1);
        // C copies the time of the line above
        rig.page.keyPressed(Qt::Key_C);
        rig.page.keyReleased(Qt::Key_C);
        QCOMPARE(rig.lines()[1].time, rig.lines()[0].time);
        // Down past the end, then Up while Down is held: Up comes first in the order
        rig.page.keyPressed(Qt::Key_Down);
        QCOMPARE(rig.list().playIndex(), 3);
        rig.page.keyPressed(Qt::Key_Up);
        rig.page.keyReleased(Qt::Key_Up);
        rig.page.keyReleased(Qt::Key_Down);
        // Up wins although Down is still held, taking 3 to 2. Releasing the keys moves nothing.
        QCOMPARE(rig.list().playIndex(), 2);
        // Enter on the last line: stamped, the highlight goes past the end
        rig.page.keyPressed(Qt::Key_Return);
        rig.page.keyReleased(Qt::Key_Return);
        QCOMPARE(rig.list().playIndex(), 3);
        QVERIFY(rig.lines()[2].time > 0);
        const QList<double> stamped = lineTimes(rig.lines());
        // Past the last line there is no row to stamp, so neither the times nor the index may
        // change.
        rig.page.insertTime();
        QCOMPARE(lineTimes(rig.lines()), stamped);
        QCOMPARE(rig.list().playIndex(), 3);
        // a stamp marks no change
        QVERIFY(!rig.page.hasChange());

        // C on the first line gives 0
        rig.list().setPlayIndex(0);
        // The first line has no line above it to copy from.
        rig.page.insertTime(true);
        QCOMPARE(rig.lines()[0].time, 0.0);

        // Space on an untimed line plays it from 0
        rig.list().setLineTime(1, -1);
        // The player stood near 2345 ms, so a position below 1000 shows that it really went back
        // to the start.
        wait(rig.list().setCurrentToItemDo(1));
        QTRY_VERIFY_WITH_TIMEOUT(player.current() < 1000, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(player.state(), WvnAudioState_e::Play, 30000);

        // ±5 s from the position, never below 0 (paused; a loaded machine reports a seek
        // seconds late, hence the long waits)
        wait(player.pause(false));
        wait(player.setCurrent(8000));
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(player.current() - 8000) < 300, 30000);
        // 8000 less 5000 gives 3000. The position is awaited before the next step, which counts
        // from it.
        rig.page.keyPressed(Qt::Key_Left);
        rig.page.keyReleased(Qt::Key_Left);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(player.current() - 3000) < 300, 30000);
        // 3000 less 5000 would be -2000, and the target is held at 0.
        rig.page.shiftCurrent_sub();
        QTRY_VERIFY_WITH_TIMEOUT(player.current() < 300, 30000);
    }
    wait(player.dispose());
}

WVN_TEST_MAIN(LyricEditorTest)
WVN_TEST_MAIN(LyricStampTest)
#include "lyric_editor_test.moc"
