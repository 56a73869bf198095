// test-label: user
#include "support/test_support.h"

#include "store/user/user_patterns.h"

namespace {

// n copies of a character outside the Basic Multilingual Plane (two UTF-16 units each)
QString astral(int n)
{
    // Ten copies make a string of size 20, which is what the length rows for names rely on.
    QString s;
    for (int i = 0; i < n; ++i)
        s += QString::fromUcs4(U"\U0001F3B5");
    return s;
}

} // namespace

// One data-driven test for the patterns. A row names the pattern, the text and the expected
// result, and patterns() looks the name up in a table of functions.
class UserPatternsTest : public QObject {
    Q_OBJECT
private slots:
    void patterns_data();
    void patterns();
};

void UserPatternsTest::patterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");

    // The pattern's name must be a key of the table in patterns(). why goes into the row's title
    // only, where it tells rows of the same pattern apart.
    const auto row = [](const char *pattern, const QString &text, bool matches, const char *why) {
        QTest::addRow("%s: %s", pattern, why) << QString::fromLatin1(pattern) << text << matches;
    };
    row("uid", "7", true, "one digit");
    // A uid has one to ten ASCII digits, so ten pass and eleven fail.
    row("uid", "0123456789", true, "ten digits");
    row("uid", "12345678901", false, "eleven digits");
    row("uid", "", false, "empty");
    row("uid", QStringLiteral("１２３"), false, "full-width digits are not \\d");
    row("uid", QStringLiteral("١٢٣"), false, "Arabic-Indic digits are not \\d");
    row("uid", "12\n", false, "$ is the end of the text, not before a final line end");

    row("name", "alice", true, "letters");
    row("name", QStringLiteral("张三"), true, "Chinese");
    row("name", "a1", true, "digits and a letter");
    row("name", "123", false, "digits only");
    // The limit for names counts UTF-16 units, not visible characters: 20 pass and 21 fail, and a
    // character outside the basic plane uses up two.
    row("name", QString(20, u'x'), true, "20 units");
    row("name", QString(21, u'x'), false, "21 units");
    row("name", astral(10), true, "10 astral characters are 20 units");
    row("name", astral(10) + u'x', false, "10 astral characters and one more are 21 units");
    row("name", "a b", false, "space");
    row("name", QStringLiteral("a\u3000b"), false, "ideographic space");
    row("name", QStringLiteral("a\u00a0b"), false, "no-break space");
    row("name", QStringLiteral("a\ufeffb"), false, "byte-order mark is white space");
    row("name", QStringLiteral("a\u2029b"), false, "paragraph separator");
    row("name", QStringLiteral("a\u180eb"), true, "Mongolian vowel separator is no longer white space");
    row("name", QStringLiteral("a\u200bb"), true, "zero-width space is not white space");
    // Each of these characters spoils the otherwise valid "ab". The character also serves as the
    // row's title.
    for (const char *c : {"'", "\"", "`", "\\", "@"})
        row("name", QStringLiteral("ab") + QString::fromLatin1(c), false, c);

    // An e-mail needs something before the @, between it and a dot, and after that dot, and no
    // white space.
    row("email", "a@b.c", true, "shortest");
    row("email", "a@@b.c", true, "the second @ is part of the middle");
    row("email", "a@b..c", true, "two dots");
    row("email", "@b.c", false, "nothing before @");
    row("email", "a@.c", false, "nothing between @ and the dot");
    row("email", "a@b.", false, "nothing after the dot");
    row("email", "a@b.c\n", false, "a final line end");
    row("email", QStringLiteral("a\u2028@b.c"), false, "line separator");
    row("email", QStringLiteral("用户@例子.中国"), true, "Chinese");

    // A login name may be a uid, a name or an e-mail. Eleven digits fit none of them: too long for
    // a uid, digits only for a name, and no @.
    row("loginName", "1234567890", true, "a uid");
    row("loginName", "12345678901", false, "eleven digits: no uid, no name");
    row("loginName", "bob", true, "a name");
    row("loginName", "bob@mail.test", true, "an e-mail (no name: it holds @)");
    row("loginName", "b o@x", false, "neither");

    row("passwd", "abcdefgh", true, "eight letters");
    // Four times the five characters "Ab_1." make 20, the longest password allowed, and the x
    // makes 21. The lower limit is eight.
    row("passwd", "Ab_1.Ab_1.Ab_1.Ab_1.x", false, "21 characters");
    row("passwd", "Ab_1.Ab_1.Ab_1.Ab_1.", true, "20 characters");
    row("passwd", "abcdefg", false, "seven");
    row("passwd", QStringLiteral("abcdefg中"), false, "not ASCII");
    row("passwd", "abcd efgh", false, "space");

    // Exactly six ASCII digits, checked as text, so a leading zero counts.
    row("emailCode", "012345", true, "leading zero");
    row("emailCode", "12345", false, "five digits");
    row("emailCode", "1234567", false, "seven digits");
    row("emailCode", QStringLiteral("０１２３４５"), false, "full-width digits");
}

void UserPatternsTest::patterns()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    using Fn = bool (*)(QStringView);
    const QHash<QString, Fn> fns{{"uid", &UserPatterns::uid},       {"name", &UserPatterns::name},
                                 {"email", &UserPatterns::email},   {"loginName", &UserPatterns::loginName},
                                 {"passwd", &UserPatterns::passwd}, {"emailCode", &UserPatterns::emailCode}};
    // On a const QHash the index operator returns a null pointer for an unknown key. A mistyped
    // pattern name thus fails here instead of being called.
    QVERIFY(fns.contains(pattern));
    QCOMPARE(fns[pattern](text), matches);
}

WVN_TEST_MAIN(UserPatternsTest)
#include "user_patterns_test.moc"
