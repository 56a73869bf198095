// test-label: settings
#include "manager/view_str.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QSignalSpy>

// Checks the interface texts from the tables through lookup by key to the typed accessors, with
// Chinese as the last fallback. The tests share one translations singleton, so its tables and
// locale are put back before each of them. The last test also changes Qt's default locale, which
// is process-wide and is restored once at the end.
class ViewStrTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void tables();
    void everyAccessorKeyIsInChinese();
    void lookup_data();
    void lookup();
    void accessorsFollowTheLanguage();
    void retranslatesOnLocaleChange();
};

// Qt Test runs this before each data row too, so the row that leaves no current language can't
// affect the next one.
void ViewStrTest::init()
{
    WvnTranslations::get().setTables(MyViewStr_c::keys());
    WvnTranslations::get().setLocale(QLocale(QStringLiteral("zh_CN")));
}

void ViewStrTest::cleanupTestCase()
{
    QLocale::setDefault(QLocale::system());
}

void ViewStrTest::tables()
{
    const auto tables = MyViewStr_c::keys();
    QCOMPARE(tables.keys(), (QStringList{"en_US", "zh_CN"}));
    // Adding or removing a key means changing these counts. With 127 Chinese texts and 85 accessor
    // keys, at least 42 texts can be reached by key only.
    QCOMPARE(tables.value("zh_CN").size(), 127);
    QCOMPARE(tables.value("en_US").size(), 16);
    QCOMPARE(MyViewStr_c::accessorKeys().size(), 85);
    // keys written exactly as the views use them
    for (const char *key : {"btn_cancle", "btn_dialog_defalutCancle", "alert_llists_remove",
                            "btn_reflush_load_localSongs", "log_load_local_songs_faild", "tip_update_toWebFaild"})
        QVERIFY2(tables.value("zh_CN").contains(QLatin1String(key)), key);
    QCOMPARE(tables.value("zh_CN").value("tip_editLyric_add"), QStringLiteral("请填入歌词\n支持多行歌词、自动识别时间前缀"));
}

void ViewStrTest::everyAccessorKeyIsInChinese()
{
    const auto zh = MyViewStr_c::keys().value("zh_CN");
    for (const QString &key : MyViewStr_c::accessorKeys()) {
        // A key missing from the tables comes back as its own name, so a gap here would put a raw
        // key on the screen.
        QVERIFY2(zh.contains(key), qPrintable(key));
        QVERIFY2(!zh.value(key).isEmpty(), qPrintable(key));
    }
    // every English key falls back to a Chinese text elsewhere
    for (const QString &key : MyViewStr_c::keys().value("en_US").keys())
        QVERIFY2(zh.contains(key), qPrintable(key));
}

void ViewStrTest::lookup_data()
{
    QTest::addColumn<QString>("locale"); // empty: no current language
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("en_US own text") << "en_US" << "main_title" << "TavrinMusic";
    QTest::newRow("en_US falls back") << "en_US" << "signOut" << "退出登录";
    // There is no en_GB table; the shared language leads to the en_US one, and only a key absent
    // there goes on to Chinese.
    QTest::newRow("en_GB same language") << "en_GB" << "sign_passwd" << "password";
    QTest::newRow("en_GB falls back") << "en_GB" << "btn_add" << "添加";
    QTest::newRow("zh_TW") << "zh_TW" << "main_title" << "塔文";
    QTest::newRow("zh_HK") << "zh_HK" << "signIn" << "登录";
    QTest::newRow("French") << "fr_FR" << "signIn" << "登录";
    QTest::newRow("C locale") << "C" << "tabs_user" << "我的";
    QTest::newRow("misspelt key") << "zh_CN" << "btn_cancel" << "btn_cancel";
    QTest::newRow("no language") << "" << "signIn" << "signIn";
    QTest::newRow("shared text") << "zh_CN" << "tip_lyrics_empty" << "『空空如也』";
}

void ViewStrTest::lookup()
{
    QFETCH(QString, locale);
    QFETCH(QString, key);
    QFETCH(QString, text);
    // No language differs from an unknown one: for signIn, nullopt gives back the key, while the C
    // locale would fall back to the Chinese text.
    WvnTranslations::get().setLocale(locale.isEmpty() ? std::nullopt : std::optional<QLocale>(QLocale(locale)));
    QCOMPARE(WvnTranslations::get().text(key), text);
}

void ViewStrTest::accessorsFollowTheLanguage()
{
    QCOMPARE(WvnViewStr_e::tip_signIn_succ(), QStringLiteral("已登录"));
    QCOMPARE(WvnViewStr_e::tip_setClocking_start(), WvnViewStr_e::tip_setClocking_stop());
    WvnTranslations::get().setLocale(QLocale(QStringLiteral("en_US")));
    QCOMPARE(WvnViewStr_e::main_title(), QStringLiteral("TavrinMusic"));
    QCOMPARE(WvnViewStr_e::signOut(), QStringLiteral("退出登录"));
    QCOMPARE(WvnTranslations::get().texts().value("sex_girl").toString(), QStringLiteral("girl"));
    QVERIFY(!WvnTranslations::get().texts().contains("tabs_home")); // no accessor
}

void ViewStrTest::retranslatesOnLocaleChange()
{
    WvnTranslations &t = WvnTranslations::get();
    // Set before following starts, so that the first text doesn't depend on the machine's own
    // locale.
    QLocale::setDefault(QLocale(QStringLiteral("zh_CN")));
    t.followApplicationLocale();
    QCOMPARE(WvnViewStr_e::userName_default(), QStringLiteral("游客"));
    // Created after following has begun, so that only the switch to en_GB is counted.
    QSignalSpy changed(&t, &WvnTranslations::languageChanged);
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    QEvent change(QEvent::LocaleChange);
    // Changing the default locale sends no event by itself. sendEvent delivers before it returns,
    // so the results can be checked without running the event loop.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(t.localeName(), QStringLiteral("en_GB"));
    QCOMPARE(WvnViewStr_e::userName_default(), QStringLiteral("Tourist"));
}

WVN_TEST_MAIN(ViewStrTest)
#include "view_str_test.moc"
