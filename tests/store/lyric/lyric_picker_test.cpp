// test-label: lyric
#include "cantrel/cantrel.h"
#include "store/lyric/lyric_picker.h"
#include "support/test_support.h"

#include <QObject>

namespace {

// Leaving out the offset gives a binding with no offset of its own. The tests keep that apart from
// 0.0: they compare with std::nullopt, although both read as 0.0 on the button.
SongLyricSrc_c binding(const QString &text, MySrcType_e kind, std::optional<double> offset = {})
{
    return SongLyricSrc_c(text, SongAppendLyricInfo_c(kind, offset));
}

// An empty path leaves src_position at its default instead of storing an empty string; the
// localNoPath tap depends on this.
LyricEntity_c item(qint64 lrcid, qint64 type, const QString &name = {}, const QString &path = {})
{
    LyricEntity_c r;
    r.lrcid = lrcid;
    r.type = type;
    r.name = name;
    if (!path.isEmpty())
        r.src_info.src_position = path;
    return r;
}

} // namespace

// Qt Test runs the private slots and feeds each one the rows of its _data partner. tapItem stands
// among them but is not run as a test, since it takes an argument and returns a value. Every test
// builds its own state or editor, so nothing carries over between rows.
class LyricPickerTest : public QObject {
    Q_OBJECT
private slots:
    // Opening from a binding: the chosen record, the panel, its button and menu row.
    void opening_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("lrcid");
        QTest::addColumn<qint64>("type");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("menu");
        using B = LyricPickerState::PanelButton_e;
        // The digits of the text become the record's id. No name is passed with the binding, so
        // the panel shows the id itself.
        QTest::newRow("cloud id 12345") << "12345" << int(MySrcType_e::MyId) << qint64(12345) << qint64(200)
                                        << "12345" << int(B::None) << true;
        // A local file has no id, so panel, button and menu row equal those of "no choice"; only
        // type 101 and the stored path tell the two apart.
        QTest::newRow("local file") << "/music/a.lrc" << int(MySrcType_e::Local) << qint64(-1) << qint64(101)
                                    << "『未选择歌词』尝试内置、外置、自动匹配歌词" << int(B::Disable) << false;
        // Disabled and "no choice" open with the same record (-1, 200), so the panel text and the
        // button have to come from the binding's kind.
        QTest::newRow("disabled") << "" << int(MySrcType_e::Disable) << qint64(-1) << qint64(200)
                                  << "『已禁用歌词』播放时不加载任何歌词" << int(B::Enable) << false;
        QTest::newRow("no choice") << "" << int(MySrcType_e::Undefined) << qint64(-1) << qint64(200)
                                   << "『未选择歌词』尝试内置、外置、自动匹配歌词" << int(B::Disable) << false;
    }
    void opening()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(qint64, lrcid);
        QFETCH(qint64, type);
        QFETCH(QString, panel);
        QFETCH(int, button);
        QFETCH(bool, menu);
        const LyricPickerState s(binding(text, MySrcType_e(kind)), QStringLiteral("歌 手"));
        QCOMPARE(s.selectLyric.lrcid, lrcid);
        QCOMPARE(s.selectLyric.type, type);
        QCOMPARE(s.panelText(), panel);
        QCOMPARE(int(s.panelButton()), button);
        QCOMPARE(s.hasMenuRow(), menu);
        QCOMPARE(s.selectShowType, LyricPickerState::ShowType_e::Search);
        if (type == 101)
            QCOMPARE(s.selectLyric.src_info.src_position, text);
        // a search result with the same id and type is the selected one
        QCOMPARE(s.fun_select(item(12345, 200)), lrcid == 12345);
        // Id and type must both match: in the 12345 row the id is equal and type 101 alone rules
        // the item out.
        QVERIFY(!s.fun_select(item(12345, 101)));
    }

    // Tapping: none disables, the chosen item again clears, another item replaces and
    // drops the song's own offset; the binding's kind follows the item's type.
    void onItemTap_data()
    {
        // taps name items of tapItem()
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<qint64>("lrcid");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("none: disabled") << QStringList{"none"} << qint64(-1) << "" << int(MySrcType_e::Disable);
        QTest::newRow("disable then enable: no choice")
            << QStringList{"none", "empty"} << qint64(-1) << "" << int(MySrcType_e::Undefined);
        QTest::newRow("the chosen one again: cleared")
            << QStringList{"chosen"} << qint64(-1) << "" << int(MySrcType_e::Undefined);
        QTest::newRow("cloud lyric: by id") << QStringList{"cloud"} << qint64(777) << "777" << int(MySrcType_e::MyId);
        // The second tap meets the record the first one selected: 12345 is replaced by 777, then
        // 777 is cleared.
        QTest::newRow("another, then it again: cleared")
            << QStringList{"cloud", "cloud"} << qint64(-1) << "" << int(MySrcType_e::Undefined);
        QTest::newRow("record without type: by id")
            << QStringList{"untyped"} << qint64(778) << "778" << int(MySrcType_e::MyId);
        // The record keeps its id 5, but the binding stores the path, not the id.
        QTest::newRow("local file: by path")
            << QStringList{"local"} << qint64(5) << "/m/a.lrc" << int(MySrcType_e::Local);
        QTest::newRow("local without a path: empty text")
            << QStringList{"localNoPath"} << qint64(6) << "" << int(MySrcType_e::Local);
        // The tapped record stays selected with id 9, while the binding gets no text and no kind.
        QTest::newRow("other type: no choice") << QStringList{"other"} << qint64(9) << "" << int(MySrcType_e::Undefined);
    }
    // A name not listed here falls through to the type 300 item, so a mistyped tap in a row runs
    // as "other".
    static std::optional<LyricEntity_c> tapItem(const QString &name)
    {
        if (name == QLatin1String("none"))
            return std::nullopt;
        if (name == QLatin1String("empty"))
            return item(-1, -1);
        // Must equal the id and type onItemTap starts from; otherwise the tap would replace the
        // choice instead of clearing it.
        if (name == QLatin1String("chosen"))
            return item(12345, 200);
        if (name == QLatin1String("cloud"))
            return item(777, 200, QStringLiteral("晴天"));
        if (name == QLatin1String("untyped"))
            return item(778, -1);
        if (name == QLatin1String("local"))
            return item(5, 101, {}, QStringLiteral("/m/a.lrc"));
        if (name == QLatin1String("localNoPath"))
            return item(6, 101);
        return item(9, 300);
    }
    void onItemTap()
    {
        QFETCH(QStringList, taps);
        QFETCH(qint64, lrcid);
        QFETCH(QString, text);
        QFETCH(int, kind);
        // Starts with an offset of 3.5, so that each row can show it being dropped.
        LyricPickerState s(binding(QStringLiteral("12345"), MySrcType_e::MyId, 3.5), {});
        for (const auto &t : taps)
            s.fun_onItemTap(tapItem(t));
        QCOMPARE(s.selectLyric.lrcid, lrcid);
        QCOMPARE(s.selectSrc.src, text);
        QCOMPARE(int(s.selectSrc.info->type), kind);
        QCOMPARE(s.selectSrc.info->offset, std::nullopt); // a new choice drops the song's offset
        QCOMPARE(s.offsetButtonText(), QStringLiteral("调整时间 0.0"));
    }

    // Only a chosen cloud lyric is reported to the service on "确定".
    void reportsUse()
    {
        LyricPickerState s(binding({}, MySrcType_e::Undefined), {});
        QVERIFY(!s.reportsUse());
        s.fun_onItemTap(item(777, 200));
        QVERIFY(s.reportsUse());
        // An id above 0 is not enough: this item has id 5, yet its local type keeps it from being
        // reported.
        s.fun_onItemTap(item(5, 101, {}, QStringLiteral("/a.lrc")));
        QVERIFY(!s.reportsUse());
        const LyricPickerState o(binding(QStringLiteral("1"), MySrcType_e::MyId, -1.25), {});
        // -1.25 is exact in binary, so this is a true tie, and it rounds away from zero to -1.3.
        QCOMPARE(o.offsetButtonText(), QStringLiteral("调整时间 -1.3"));
    }

    // The cut is a jump, not a cap: 50 characters stay whole, while one more brings the text down
    // to 45.
    void searchCut_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("kept");
        QTest::newRow("60: first 45") << 60 << 45;
        QTest::newRow("51: first 45") << 51 << 45;
        QTest::newRow("50: whole") << 50 << 50;
        QTest::newRow("empty") << 0 << 0;
    }
    void searchCut()
    {
        QFETCH(int, length);
        QFETCH(int, kept);
        QString text;
        // Seven different characters in turn, so that keeping the tail instead of the head would
        // fail the comparison as well.
        for (int k = 0; k < length; ++k)
            text += QChar(u'歌' + k % 7);
        const LyricPickerState s(binding({}, MySrcType_e::Undefined), text);
        QCOMPARE(s.searchStr, text.left(kept));
    }

    // The offset sheet's copy: steps, caption, clearing, no bound, and a result only on confirm.
    void offsetEditor()
    {
        const SongLyricSrc_c original = binding(QStringLiteral("777"), MySrcType_e::MyId);
        // The editor gets a copy of the binding, which is what lets the original be checked for
        // changes at the end.
        LyricOffsetEditor e(Cantrel_c::decodeLrcString(QStringLiteral("[00:01.00]a\n[00:03.00]b\n[00:05.00]c")),
            SongAppendLyricInfo_c::copySrcItem(original));
        QCOMPARE(e.slrcIndex(), 0); // line 0 until the position moves
        QCOMPARE(e.caption(), QString());
        e.stepOffset(1);
        e.stepOffset(1);
        e.stepOffset(1);
        // Steps of different size add up: 1 + 1 + 1 - 0.1 = 2.9. A positive sum carries the
        // "earlier" caption, a negative one "later".
        e.stepOffset(-0.1);
        QCOMPARE(e.valueText(), QStringLiteral("2.9 秒"));
        QCOMPARE(e.caption(), QStringLiteral("提前"));
        // lineAt returns the line being left and moves slrcIndex as a side effect, so the index
        // has to be read after it. 3.4 s lies between the lines at 3 and 5.
        QCOMPARE(e.lineAt(0.5), std::optional<int>(0)); // moved from line 0 …
        QCOMPARE(e.slrcIndex(), 1);                      // … to line 1: 0.5 + 2.9 s
        QCOMPARE(e.lineAt(0.6), std::nullopt);           // same line: no move
        e.clearOffset();
        QCOMPARE(e.valueText(), QStringLiteral("0.0 秒"));
        QCOMPARE(e.caption(), QString());
        // Clearing removes the offset rather than storing 0, though the value text reads 0.0
        // either way.
        QCOMPARE(e.itemSrc().info->offset, std::nullopt);
        // Whole steps keep the sum exact, so it can be compared with ==. It also passes the 700 at
        // which the tracker's global offset is held.
        for (int k = 0; k < 800; ++k)
            e.stepOffset(-1);
        QCOMPARE(e.offset(), -800.0);
        QCOMPARE(e.caption(), QStringLiteral("延后"));
        QCOMPARE(original.info->offset, std::nullopt); // the caller's binding is untouched
        QCOMPARE(e.result(), std::nullopt);           // leaving returns nothing
        // Only from here on does result() hold the edited binding; the -800 was already in the
        // editor before.
        e.save();
        QVERIFY(e.result());
        QCOMPARE(e.result()->info->offset, std::optional<double>(-800.0));
        QCOMPARE(e.result()->src, QStringLiteral("777"));
    }

    // With no lines the index starts at -1 instead of 0 and no position moves it, but the offset
    // can still be stepped, counting from none as 0.
    void offsetEditorWithoutLines()
    {
        LyricOffsetEditor e(LyricSrcEntity_c{}, binding(QStringLiteral("1"), MySrcType_e::MyId));
        QCOMPARE(e.slrcIndex(), -1);
        QCOMPARE(e.lineAt(10), std::nullopt);
        e.stepOffset(0.1);
        QCOMPARE(e.valueText(), QStringLiteral("0.1 秒"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp; without it the
// meta-object code would be missing at link time.
WVN_TEST_MAIN(LyricPickerTest)
#include "lyric_picker_test.moc"
