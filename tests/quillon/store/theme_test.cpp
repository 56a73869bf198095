// test-label: theme
#include "quillon/store/theme.h"
#include "support/decoration_text.h"
#include "support/test_support.h"

#include <QMetaProperty>

namespace {

using Idx = MyThemeIndex_e;

// Columns of the tables below, in order.
const Idx kThemes[] = {Idx::None, Idx::tavrinLight, Idx::tavrinNight, Idx::NormalLight, Idx::NormalNight,
    Idx::SimplicityLight, Idx::SimplicityNight, Idx::GlassLight, Idx::GlassNight};

// Same order as kThemes, so an index found here selects the theme there. toolkitOverrides uses it
// to turn the first cell of a row into a theme. A new or moved theme needs the same change in both
// arrays and in the columns of kRecordTable, plus the fixed counts 9 and 10 in the record tests.
const QStringList kNames = {"None", "tavrinLight", "tavrinNight", "NormalLight", "NormalNight", "SimplicityLight",
    "SimplicityNight", "GlassLight", "GlassNight"};

// Every colour, flag and style of the nine theme records.
const char *const kRecordTable[] = {
    "| `shimmerBaseColor` | 0x80000000 | 0x80000000 | 0xFFBAE2F4 | 0x80000000 | 0xFFBAE2F4 | 0x80000000 | 0xFFBAE2F4 | "
    "0x80000000 | 0xFFBAE2F4 |",
    "| `shimmerHighlightColor` | 0x33000000 | 0x33000000 | 0xFFA3B4CE | 0x33000000 | 0xFFA3B4CE | 0x33000000 | "
    "0xFFA3B4CE | 0x33000000 | 0xFFA3B4CE |",
    "| `shimmerItemColor` | 0x4D000000 | 0x4D000000 | 0x4D000000 | 0x4D000000 | 0x4D000000 | 0x4D000000 | 0x4D000000 | "
    "0x4D000000 | 0x4D000000 |",
    "| `pillColor` | 0xFFF7F8FC | 0xFFF5F5F5 | 0xFF2F363E | 0xFFFFFFFF | 0xFF000000 | 0xFFFAFAFA | 0xFF000000 | "
    "0xFFFAFAFA | 0x7F000000 |",
    "| `btnShadowColor` | 0xFFA3B4CE | 0xFF52555A | 0xFFDDE8FC | 0xFF656D78 | 0xFFDDE8FC | 0xFF656D78 | 0xFFDDE8FC | "
    "0xFF656D78 | 0xFFDDE8FC |",
    "| `iconColor` | 0xFFA3B4CE | 0xFF656D78 | 0xFFDDE8FC | 0xFF656D78 | 0xFFDDE8FC | 0xFF656D78 | 0xFFDDE8FC | "
    "0xFF656D78 | 0xFFDDE8FC |",
    "| `btnSelectedColor` | 0xFFFFFFFF | 0xFFFFFFFF | 0xFFFFFFFF | 0xFFFFFFFF | 0xFFFFFFFF | 0xFFFFFFFF | 0xFFFFFFFF | "
    "0xFFFFFFFF | 0xFFFFFFFF |",
    "| `btnDisabledColor` | 0xFFEBC2CE | 0xFFEBC2CE | 0xFF000000 | 0xFFEBC2CE | 0xFFEBC2CE | 0xFFEBC2CE | 0xFFEBC2CE | "
    "0xFFEBC2CE | 0xFFEBC2CE |",
    "| `bgColor` | 0xFFF2F2F9 | 0xFFF5F5F5 | 0xFF2F363E | 0xFFFFFFFF | 0xFF000000 | 0xFFFAFAFA | 0xFF000000 | "
    "0xFFFAFAFA | 0xFF000000 |",
    "| `tagColor` | 0xFFFFFFFF | 0xFFFFFFFF | 0xFF000000 | 0xFFF7F8FC | 0xFF2F363E | 0xFFFFFFFF | 0xFF2F363E | "
    "0xFFFFFFFF | 0xFF2F363E |",
    "| `barrierColor` | 0xB2656D78 | 0xB2656D78 | 0xB3000000 | 0xB3000000 | 0x80656D78 | 0xB3000000 | 0x80656D78 | "
    "0xB3000000 | 0x7F656D78 |",
    "| `bottomSheetColor` | 0xFFF7F8FC | 0xFFF5F5F5 | 0xFF2F363E | 0xFFFFFFFF | 0xFF000000 | 0xFFFAFAFA | 0xFF000000 | "
    "0xFFFAFAFA | 0xFF000000 |",
    "| `errorColor` | 0xFFEBC2CE | 0xFFEBC2CE | 0xFFEBC2CE | 0xFFEBC2CE | 0xFFEBC2CE | 0xFFEBC2CE | 0xFFEBC2CE | "
    "0xFFEBC2CE | 0xFFEBC2CE |",
    "| `waveColor` | 0xB2FFFFFF | 0xB2FFFFFF | 0x33BAE2F4 | 0xB2FFFFFF | 0x33BAE2F4 | 0xB2FFFFFF | 0x33BAE2F4 | "
    "0xB2FFFFFF | 0x33BAE2F4 |",
    "| `accentColor` | 0xFF66CCFF | 0xFF66CCFF | 0xFF66CCFF | 0xFF66CCFF | 0xFF66CCFF | 0xFF66CCFF | 0xFF66CCFF | "
    "0xFF66CCFF | 0xFF66CCFF |",
    "| `textMainColor` | 0xFF3C3C3C | 0xFF3C3C3C | 0xFFDDE8FC | 0xFF3C3C3C | 0xFFDDE8FC | 0xFF3C3C3C | 0xFFDDE8FC | "
    "0xFF3C3C3C | 0xFFDDE8FC |",
    "| `textInnerLineColor` | 0xFF656D78 | 0xFF656D78 | 0xFFDDE8FC | 0xFF656D78 | 0xFFDDE8FC | 0xFF656D78 | 0xFFDDE8FC "
    "| 0xFF656D78 | 0xFFDDE8FC |",
    "| `textCrossColor` | 0xFF969696 | 0xFF969696 | 0xFF656D78 | 0xFF969696 | 0xFF656D78 | 0xFF969696 | 0xFF656D78 | "
    "0xFF969696 | 0xFF656D78 |",
    "| switch `switchBgColor` | 0xFFF2F2F9 | 0xFFF2F2F9 | 0xFF23282D | 0xFFF2F2F9 | 0xFF0F0F0F | 0xFFF2F2F9 | "
    "0xFF0F0F0F | 0xB2F2F2F9 | 0xFF0A0A0A |",
    "| switch `switchOffDotColor` | 0xFFFFFFFF | 0xFFFFFFFF | 0xFF2F363E | 0xFFFFFFFF | 0xFF000000 | 0xFFFFFFFF | "
    "0xFF000000 | 0xFFFFFFFF | 0xFF000000 |",
    "| switch `textSwitchBgColor` | 0xFFFAFAFA | 0xFFF5F5F5 | 0xFF23282D | 0xFFFFFFFF | 0xFF0F0F0F | 0xFFFAFAFA | "
    "0xFF0F0F0F | 0xFFFAFAFA | 0xFF0A0A0A |",
    "| switch `dropdownBtnColor` | 0xFFFAFAFA | 0xFFF5F5F5 | 0xFF2F363E | 0xFFFFFFFF | 0xFF0F0F0F | 0xFFFAFAFA | "
    "0xFF0F0F0F | 0xFFFAFAFA | 0xFF0A0A0A |",
    "| switch `dropdownMenuColor` | 0xFFFFFFFF | 0xFFFFFFFF | 0xFF2A3138 | 0xFFFFFFFF | 0xFF181B1F | 0xFFFFFFFF | "
    "0xFF181B1F | 0xFFFFFFFF | 0xFF181B1F |",
    "| switch `dropdownSelectedColor` | 0xFFF7F8FC | 0xFFF7F8FC | 0xFF23282D | 0xFFF7F8FC | 0xFF000000 | 0xFFF7F8FC | "
    "0xFF000000 | 0xFFF7F8FC | 0xFF000000 |",
    "| content `contentBtnColor` | 0xFFFFFFFF | 0xFFFAFAFA | 0xFF000000 | 0xFFFAFAFC | 0xFF2F363E | 0xFFFFFFFF | "
    "0xFF2F363E | 0xFFFFFFFF | 0xFF2F363E |",
    "| content `contentBlockColor` | 0xFFFFFFFF | 0xFFFAFAFA | 0xFF2A3138 | 0xFFFAFAFC | 0xFF181B1F | 0xFFFFFFFF | "
    "0xFF181B1F | 0xFFFFFFFF | 0xB2181B1F |",
    "| content `contentListColor` | 0xFFF2F2F9 | 0xFFF2F2F9 | 0xFF2A3138 | 0xFFFAFAFC | 0xFF141E18 | 0xFFF2F2F9 | "
    "0xFF141E18 | 0xFFF2F2F9 | 0xFF141E18 |",
    "| content `contentListInnerColor` | 0xFFFAFAFA | 0xFFF5F5F5 | 0xFF2F363E | 0xFFF5F5F5 | 0xFF0F1419 | 0xFFFAFAFA | "
    "0xFF0F1419 | 0xFFFAFAFA | 0xFF0A0A0A |",
    "| icon `photoBorderColor` | 0xFFF7F8FC | 0xFFF7F8FC | 0xFF353B45 | 0xFFF7F8FC | 0xFF2F363E | 0xFFF7F8FC | "
    "0xFF2F363E | 0xFFF7F8FC | 0xFF2F363E |",
    "| icon `videoBorderColor` | 0xFFF7F8FC | 0xFFF7F8FC | 0xFF353B45 | 0xFFF7F8FC | 0xFF2F363E | 0xFFF7F8FC | "
    "0xFF2F363E | 0xFFF7F8FC | 0xFF2F363E |",
    "| progress `barColor` | none | none | 0xFF282832 | none | 0xFF282832 | none | 0xFF282832 | none | 0xFF282832 |",
    "| progress `barGradient` (both stops) | none | none | 0xFF1E231E | none | 0xFF141E18 | none | 0xFF141E18 | none | "
    "0xFF141E18 |",
    "| image `frameColor` | 0xFF2F363E | 0xFFF7F8FC | 0xFF353B45 | 0xFFFAFAFC | 0xFF2F363E | 0xFFF7F8FC | 0xFF2F363E | "
    "0xFFF6F6FA | 0xFF2F363E |",
    "| image `frameBgColor` | 0xFF000000 | 0xFFF2F2F9 | 0xFF2F363E | 0xFFF7F8FC | 0xFF000000 | 0xFFE3F8FB | 0xFF000000 "
    "| 0xFFF7F8FC | 0xFF000000 |",
    "| image `ringColor` | 0xFF141E18 | 0xFFFFFFFF | 0xFF1E231E | 0xFFFFFFFF | 0xFF141E18 | 0xFFFFFFFF | 0xFF141E18 | "
    "0xFFFFFFFF | 0xFF141E18 |",
    "| music-warp `raisedPlayBtn` | no | yes | yes | no | no | no | no | no | no |",
    "| music-warp `pageBgColor` | 0xFFF0F5FF | 0xFFF0F5FF | 0xFF2F363E | 0xFFF0F5FF | 0xFF000000 | 0xFFF0F5FF | "
    "0xFF000000 | 0xFFF0F5FF | 0xFF000000 |",
    "| `loadingOverlayStyle` | light | light | dark | light | dark | light | dark | light | dark |",
};

// Toolkit theme overrides; "-" keeps the base value.
// theme | brightness | card | primary | page background | app bar background | status-bar icons | selection | bottom
// navigation background | shadow colour
const char *const kToolkitTable[] = {
    "| tavrinLight | light | - | - | - | - | - | - | - | - |",
    "| tavrinNight | dark | 0xFF000000 | 0xFF66CCFF | 0xFF2F363E | 0xFF2F363E | light | 0xFF141E18 | 0xFF2F363E | "
    "0xFFA3B4CE |",
    "| NormalLight | light | - | 0xFF66CCFF | 0xFFFFFFFF | 0xFFF7F8FC | dark | - | 0xFFFFFFFF | - |",
    "| NormalNight | dark | 0xFF000000 | 0xFF66CCFF | 0xFF000000 | 0xFF000000 | light | 0xFF000000 | 0xFF000000 | "
    "0xFFA3B4CE |",
    "| SimplicityLight | light | - | 0xFF66CCFF | 0xFFF7F8FC | 0xFFF7F8FC | dark | - | 0xFFF7F8FC | - |",
    "| SimplicityNight | dark | 0xFF000000 | 0xFF66CCFF | 0xFF000000 | 0xFF000000 | light | 0xFF2F363E | 0xFF000000 | "
    "0xFFA3B4CE |",
    "| GlassLight | light | - | 0xFF66CCFF | 0xFFF7F8FC | 0xFFF7F8FC | dark | - | 0xFFF7F8FC | - |",
    "| GlassNight | dark | 0xFF000000 | 0xFF66CCFF | 0xFF000000 | 0xFF000000 | light | 0xFF000000 | 0xFF000000 | "
    "0xFFA3B4CE |",
};

// Splits one table row into trimmed cells. "| NormalLight | light | - |" gives NormalLight, light
// and -, so the label or theme name is at index 0 and the values follow it.
QStringList cells(const char *row)
{
    // The outer bars produce an empty part at each end, which SkipEmptyParts drops. A cell written
    // as "||" would vanish too and shift the later columns left, so a missing value needs a word
    // such as "none" or "-".
    QStringList c = QString::fromUtf8(row).split(u'|', Qt::SkipEmptyParts);
    for (QString &s : c)
        s = s.trimmed();
    return c;
}

// "switch `switchBgColor`" -> "switchDecoration.switchBgColor"
QString pathOf(const QString &label)
{
    // Maps the word before the backticks to the property that holds the nested group. A new group
    // word in kRecordTable needs an entry here, otherwise its field is looked up directly on the
    // theme record.
    static const QMap<QString, QString> groups = {
        {QStringLiteral("switch"), QStringLiteral("switchDecoration")},
        {QStringLiteral("content"), QStringLiteral("contentDecoration")},
        {QStringLiteral("icon"), QStringLiteral("iconDecoration")},
        {QStringLiteral("progress"), QStringLiteral("progress")},
        {QStringLiteral("image"), QStringLiteral("imageStyle")},
        {QStringLiteral("music-warp"), QStringLiteral("musicWarp")},
    };
    // Takes the text between the first pair of backticks. A note after them, as in "progress
    // `barGradient` (both stops)", is left out of the path.
    const QString field = label.section(u'`', 1, 1);
    // For a label with no group word, such as "`pillColor`", this is the quoted field itself. It
    // is not a key of the map, so the plain field name is returned.
    const QString group = label.section(u' ', 0, 0);
    return groups.contains(group) ? groups[group] + u'.' + field : field;
}

// Reads a property path as QML sees it.
QVariant readPath(QVariant v, const QString &path)
{
    // Each step replaces v with the property just read, so "switchDecoration.switchBgColor" first
    // yields the group and then the colour inside it. A wrong path returns a marker string instead
    // of stopping the test, and text() passes that string on unchanged to the failure message.
    for (const QString &name : path.split(u'.')) {
        // Null for a value that is not a gadget, such as a colour or a bool. This catches a path
        // that goes on past a plain value.
        const QMetaObject *mo = v.metaType().metaObject();
        if (!mo)
            return QVariant(QStringLiteral("<no gadget at %1>").arg(name));
        // Finds names declared with Q_PROPERTY. A plain C++ member or getter that is not declared
        // that way gives -1.
        const int i = mo->indexOfProperty(name.toUtf8().constData());
        if (i < 0)
            return QVariant(QStringLiteral("<no property %1>").arg(name));
        v = mo->property(i).readOnGadget(v.constData());
    }
    return v;
}

// Turns a property value into the spelling the tables use, so that colours, flags, styles and
// gradients can all be compared as strings. The checks go by the exact stored type, and types not
// listed fall through to QVariant's own conversion.
QString text(const QVariant &v)
{
    // The padding keeps the leading zeros of the alpha byte: 0x0A000000 would otherwise print as
    // 0xA000000. Only the digits are put in upper case, so the prefix stays a small x as in the
    // tables.
    if (v.metaType() == QMetaType::fromType<QColor>())
        return QStringLiteral("0x") + QString::number(v.value<QColor>().rgba(), 16).toUpper().rightJustified(8, u'0');
    if (v.metaType() == QMetaType::fromType<bool>())
        return v.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    if (v.metaType() == QMetaType::fromType<MyLoadingStyle_e>())
        return v.value<MyLoadingStyle_e>() == MyLoadingStyle_e::Dark ? QStringLiteral("dark") : QStringLiteral("light");
    // An empty list and an invalid variant both read as "none", so a theme without a gradient and
    // one without a bar colour are written alike in the table. A list that is not two equal stops
    // becomes a marker with its length.
    if (v.metaType() == QMetaType::fromType<QVariantList>()) {
        const QVariantList l = v.toList();
        if (l.isEmpty())
            return QStringLiteral("none");
        // a gradient of one colour at both stops reads as that colour
        return l.size() == 2 && l[0] == l[1] ? text(l[0]) : QStringLiteral("<gradient of %1>").arg(l.size());
    }
    if (!v.isValid())
        return QStringLiteral("none");
    return v.toString();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. The class has no fields, so each test builds
// its own themes and depends on no earlier one.
class ThemeTest : public QObject {
    Q_OBJECT
private slots:
    void everyRecordCell_data();
    void everyRecordCell();
    void toolkitOverrides();
    void buildersOfTheBaseTheme();
    void copyWithReplacesOnlyGivenColours();
    void lerp();
    void colourInterpolation_data();
    void colourInterpolation();
    void badThemeCodes();
};

// Makes one test row for each table row, covering one field across nine themes. The property path
// doubles as the row's name, so a failed run shows which field is wrong.
void ThemeTest::everyRecordCell_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");
    for (const char *row : kRecordTable) {
        const QStringList c = cells(row);
        // One label and nine theme values. Without this check a lost cell would compare values
        // with the wrong themes or index past the end of the list.
        QCOMPARE(c.size(), 10);
        // With the label cut off, expected[i] belongs to kThemes[i].
        QTest::newRow(qPrintable(pathOf(c[0]))) << pathOf(c[0]) << c.mid(1);
    }
}

// Builds each theme and reads the row's field from its extension. For pillColor at i = 8,
// GlassNight must read 0x7F000000.
void ThemeTest::everyRecordCell()
{
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    // QFAIL returns at the first mismatch, so the later themes of that field are not compared in
    // the same run. The number in its message is the index into kThemes.
    for (int i = 0; i < 9; ++i) {
        const MyThemeData_c data = MyTheme_c::build(kThemes[i]);
        const QString got = text(readPath(QVariant::fromValue(data.extension()), path));
        if (got != expected[i])
            QFAIL(qPrintable(QStringLiteral("theme %1: %2, not %3").arg(i).arg(got, expected[i])));
    }
}

void ThemeTest::toolkitOverrides()
{
    const MyThemeData_c base = MyTheme_c::getBaseTheme();
    // In the order of the table cells after name and brightness: props[0] is checked against c[2]
    // and props[7] against c[9]. Each row therefore needs ten cells.
    const char *const props[] = {"cardColor", "primaryColor", "scaffoldBackgroundColor", "appBarBackgroundColor",
        "appBarDarkStatusIcons", "selectionColor", "bottomNavBackgroundColor", "shadowColor"};
    for (const char *row : kToolkitTable) {
        const QStringList c = cells(row);
        const qsizetype idx = kNames.indexOf(c[0]);
        // Refuses both an unknown name, which gives -1, and "None" at index 0, as this table
        // describes the eight real themes only.
        QVERIFY(idx > 0);
        const MyThemeData_c t = MyTheme_c::build(kThemes[idx]);
        QCOMPARE(t.isDark(), c[1] == QLatin1String("dark"));
        for (int k = 0; k < 8; ++k) {
            const QVariant got = readPath(QVariant::fromValue(t), QString::fromLatin1(props[k]));
            QString want = c[k + 2];
            // The base value is read through the same text(), so it already says "yes" or "no" for
            // the icons. That is why "-" is handled before the k == 4 translation. In the
            // NormalLight row the cell "dark" becomes "yes", in the tavrinNight row "light"
            // becomes "no".
            if (want == QLatin1String("-"))
                want = text(readPath(QVariant::fromValue(base), QString::fromLatin1(props[k])));
            else if (k == 4) // status-bar icons: the dark preset or the light one
                want = want == QLatin1String("dark") ? QStringLiteral("yes") : QStringLiteral("no");
            QVERIFY2(text(got) == want, qPrintable(c[0] + u' ' + QLatin1String(props[k]) + u' ' + text(got)));
        }
        // the same in every theme
        QCOMPARE(t.appBarIconColor(), myArgb(0xFFA3B4CE));
        QCOMPARE(t.cursorColor(), myArgb(0xFF66CCFF));
        QCOMPARE(t.selectionHandleColor(), myArgb(0xFF66CCFF));
        QCOMPARE(t.bottomNavSelectedColor(), myArgb(0xFF66CCFF));
        QCOMPARE(t.bottomNavUnselectedColor(), myArgb(0xFFA3B4CE));
    }
    // tavrinLight's toolkit part is the base one: its page stays 0xFFF7F8FC beside a record bgColor of 0xFFF5F5F5
    const MyThemeData_c tl = MyTheme_c::tavrinLight();
    // Goes over the declared properties by reflection, so one added to MyThemeData_c later is
    // compared without a change here.
    for (int i = 0; i < MyThemeData_c::staticMetaObject.propertyCount(); ++i) {
        const QMetaProperty p = MyThemeData_c::staticMetaObject.property(i);
        // The extension is left out because it holds the record, where the two themes do differ.
        // The QByteArray makes this a comparison of text and not of pointers.
        if (QByteArray(p.name()) != "extension")
            QVERIFY2(p.readOnGadget(&tl) == p.readOnGadget(&base), p.name());
    }
    QCOMPARE(tl.scaffoldBackgroundColor(), myArgb(0xFFF7F8FC));
    QCOMPARE(tl.extension().bgColor(), myArgb(0xFFF5F5F5));
    QVERIFY(!base.isDark());
    QCOMPARE(base.primaryColorLight(), myArgb(0xFFA3B4CE));
    QCOMPARE(base.primaryColorDark(), myArgb(0xFF656D78));
    // The value that "-" in the selection column stands for, which all four light themes use.
    QCOMPARE(base.selectionColor(), myArgb(0xFFBAE2F4));
}

// The base theme's decoration builders give null variants, so callers must be ready for no
// decoration at all. The other themes must return something for the same kind of call.
void ThemeTest::buildersOfTheBaseTheme()
{
    const MyTheme_c none = MyTheme_c::getBaseTheme().extension();
    QVERIFY(none.btnShadowDecoration(100, 100, MyBoxShape_e::Rectangle, false).isNull());
    QVERIFY(none.btnSelectedDecoration(100, 100, MyBoxShape_e::Rectangle, false).isNull());
    QVERIFY(none.inputDecoration(60, false).isNull());
    QVERIFY(none.listItemDecoration(true).isNull());
    QVERIFY(none.gridItemDecoration(true).isNull());
    QVERIFY(none.favoryListDecoration().cardDecoration().isNull());
    QVERIFY(none.favoryListDecoration().cardForegroundDecoration().isNull());
    // Unlike its neighbours this compares a value and not isNull(). value() gives a
    // default-constructed decoration when the variant holds another type or nothing, so an empty
    // variant also equals MyDecoration_c().
    QCOMPARE(none.progress().trackDecoration().value<MyDecoration_c>(), MyDecoration_c());
    QVERIFY(none.progress().trackForegroundDecoration().isNull());
    // every other theme has all five
    for (Idx i : kThemes) {
        if (i == Idx::None)
            continue;
        const MyTheme_c t = MyTheme_c::build(i).extension();
        QVERIFY(!t.btnShadowDecoration(100, 100, MyBoxShape_e::Rectangle, false).isNull());
        QVERIFY(!t.inputDecoration(60, false).isNull());
        QVERIFY(!t.gridItemDecoration(false).isNull());
        QVERIFY(!t.favoryListDecoration().cardDecoration().isNull());
    }
}

// Sets two colours in the change set and leaves the rest untouched. The two must show in the copy,
// while other colours, the nested switch group, the overlay style and the builders must match the
// receiver.
void ThemeTest::copyWithReplacesOnlyGivenColours()
{
    const MyTheme_c t = MyTheme_c::tavrinNight().extension();
    MyThemeColorChanges_c changes;
    changes.pillColor = myArgb(0x12345678);
    changes.textCrossColor = myArgb(0xFF010203);
    const MyTheme_c c = t.copyWith(changes);
    QCOMPARE(c.pillColor(), myArgb(0x12345678));
    QCOMPARE(c.textCrossColor(), myArgb(0xFF010203));
    QCOMPARE(c.bgColor(), t.bgColor());
    QCOMPARE(c.switchDecoration().switchBgColor, t.switchDecoration().switchBgColor);
    QCOMPARE(c.loadingOverlayStyle(), MyLoadingStyle_e::Dark);
    // builders are the receiver's
    QCOMPARE(c.listItemDecoration(true), t.listItemDecoration(true));
    // A changed copy does not count as the same record as its source. The lerp test uses the same
    // call to tell when the receiver was handed back.
    QVERIFY(!c.isSameRecord(t));
}

void ThemeTest::lerp()
{
    // The two themes differ in pill alpha, page background and overlay style, so the checks below
    // can tell a blended value from one that stayed put.
    const MyTheme_c a = MyTheme_c::simplicityLight().extension();
    const MyTheme_c b = MyTheme_c::glassNight().extension();
    // another kind of extension, or none: the receiver itself
    QVERIFY(a.lerp(QVariant(), 0.5).isSameRecord(a));
    // Without extension() this variant holds the whole theme and not its record, so it is turned
    // away like the number 42.
    QVERIFY(a.lerp(QVariant::fromValue(MyTheme_c::simplicityLight()), 0.5).isSameRecord(a));
    QVERIFY(a.lerp(QVariant(42), 0.5).isSameRecord(a));

    QCOMPARE(a.lerp(QVariant::fromValue(b), 0).colors(), a.colors());
    // Only colors() is compared, since the blend covers that set and other parts of the record
    // stay with the receiver, as the half-way checks show.
    QCOMPARE(a.lerp(QVariant::fromValue(b), 1).colors(), b.colors());
    const MyTheme_c half = a.lerp(QVariant::fromValue(b), 0.5);
    // pill: 0xFFFAFAFA -> 0x7F000000: alpha 255 + (127 - 255) / 2 = 191, red 250 / 2 = 125
    QCOMPARE(half.pillColor(), myArgb(0xBF7D7D7D));
    // nothing else moves
    QCOMPARE(half.musicWarp().pageBgColor, a.musicWarp().pageBgColor);
    QCOMPARE(half.loadingOverlayStyle(), MyLoadingStyle_e::Light);
    QCOMPARE(half.inputDecoration(60, false), a.inputDecoration(60, false));
}

// Pins the rounding and the range handling of myLerpColor channel by channel, alpha included.
void ThemeTest::colourInterpolation_data()
{
    QTest::addColumn<quint32>("a");
    QTest::addColumn<quint32>("b");
    QTest::addColumn<double>("t");
    QTest::addColumn<quint32>("expected");
    // The u suffix matters: Qt Test requires the streamed type to match the column, and a plain
    // 0x00102030 would be an int. The row also shows that a fully transparent colour keeps its
    // red, green and blue.
    QTest::newRow("t 0") << 0x00102030u << 0xFFFFFFFFu << 0.0 << 0x00102030u;
    QTest::newRow("t 1") << 0x00102030u << 0xFFFFFFFFu << 1.0 << 0xFFFFFFFFu;
    // 255 * 0.5 = 127.5, which becomes 127 or 0x7F. Rounding to nearest would give 0x80.
    QTest::newRow("alpha 0 to FF at a half truncates to 7F") << 0x00000000u << 0xFF000000u << 0.5 << 0x7F000000u;
    // 255 - 127.5 = 127.5 is cut to 127. Cutting the difference first would give 255 - 127 = 128,
    // so the truncation belongs on the final value.
    QTest::newRow("downwards truncates towards zero") << 0xFF0000FFu << 0x00000000u << 0.5 << 0x7F00007Fu;
    // Each channel works out as 128 + 127 * 3 = 509 and is held at 255.
    QTest::newRow("beyond 1 clamps") << 0x80808080u << 0xFFFFFFFFu << 3.0 << 0xFFFFFFFFu;
    // 128 - 127 * 3 = -253 is held at 0. Limiting t to 0 would return 0x80808080 instead, so it is
    // the channel that is clamped and not t.
    QTest::newRow("below 0 clamps") << 0x80808080u << 0xFFFFFFFFu << -3.0 << 0x00000000u;
}

void ThemeTest::colourInterpolation()
{
    QFETCH(quint32, a);
    QFETCH(quint32, b);
    QFETCH(double, t);
    QFETCH(quint32, expected);
    QCOMPARE(myLerpColor(myArgb(a), myArgb(b), t).rgba(), expected);
}

// Checks which numbers are accepted as theme codes, then that each real theme survives the trip to
// its code and back.
void ThemeTest::badThemeCodes()
{
    // 6 is refused although it lies between 0 and 9, so accepted codes cannot be tested by range
    // alone. -1 is the code toCode gives for None, yet toEnum does not take it back.
    for (qint64 code : {6LL, -1LL, 9LL, 100LL, -2LL})
        QVERIFY2(!MyThemeIndex_c::toEnum(code), qPrintable(QString::number(code)));
    QVERIFY(!MyThemeIndex_c::toEnum(std::nullopt));
    for (Idx i : kThemes) {
        const int code = MyThemeIndex_c::toCode(i);
        if (i == Idx::None)
            QCOMPARE(code, -1);
        else
            QCOMPARE(MyThemeIndex_c::toEnum(code), std::optional<Idx>(i));
        // a night theme is dark, a light one light; None is neither
        QCOMPARE(MyTheme_c::build(i).isDark(), MyThemeIndex_c::isNight(i));
        QVERIFY(!(MyThemeIndex_c::isNight(i) && MyThemeIndex_c::isLight(i)));
    }
    // Because None is in neither group, a false isNight does not mean that a theme is light.
    QVERIFY(!MyThemeIndex_c::isNight(Idx::None) && !MyThemeIndex_c::isLight(Idx::None));
}

// The moc file is included after this because a class with Q_OBJECT defined in a .cpp needs its
// generated code in the same translation unit.
WVN_TEST_MAIN(ThemeTest)
#include "theme_test.moc"
