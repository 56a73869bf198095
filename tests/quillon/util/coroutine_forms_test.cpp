// test-label: foundation
// Forms of coroutine code that this compiler and QCoro get wrong, kept out of src/:
// g++ 12 destroys a braced awaiter written in the co_await twice, and the closure of a
// lambda called in place inside it too; QCoro 0.8 moves from a non-const lvalue given to
// co_return, so returning a member empties the member. Only the optimised program showed
// the first two (an abort); bind the awaitable to a local first, and return a copy.
#include "support/test_support.h"
#include "support/wait.h"

#include "quillon/util/async.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

struct FormRule {
    const char *what;
    QRegularExpression pattern;
};

const QList<FormRule> &formRules()
{
    static const QList<FormRule> rules{
        {"co_await of a braced temporary (bind it to a local first)",
         QRegularExpression(QStringLiteral(R"(co_await\s*\(?\s*[A-Za-z_]\w*(?:::\w+)*\s*(?:<[^;{}()]*>)?\s*\{)"))},
        {"co_await of a lambda called in place (bind the call to a local first)",
         QRegularExpression(QStringLiteral(R"(co_await\s*\(?\s*\[)"))},
        {"co_return of a member, which QCoro moves out (return a copy)",
         QRegularExpression(QStringLiteral(R"(co_return\s+(?:this->)?m_\w+(?:(?:\.|->)\w+)*\s*;)"))},
    };
    return rules;
}

// The text without comments, with each line kept where it was.
QString withoutComments(const QString &text)
{
    static const QRegularExpression comment(QStringLiteral(R"(//[^\n]*|/\*[\s\S]*?\*/)"));
    QString out = text;
    for (auto it = comment.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
            if (out[i] != u'\n')
                out[i] = u' ';
    }
    return out;
}

// "rule: line" for each refused form in the text.
QStringList refusedForms(const QString &text)
{
    const QString code = withoutComments(text);
    QStringList hits;
    for (const FormRule &rule : formRules())
        for (auto it = rule.pattern.globalMatch(code); it.hasNext();) {
            const auto m = it.next();
            hits << QStringLiteral("%1: line %2").arg(QLatin1String(rule.what)).arg(code.left(m.capturedStart()).count(u'\n') + 1);
        }
    return hits;
}

class Holder {
public:
    QString m_name = QStringLiteral("kept");
    QCoro::Task<QString> returnsMember() { co_return m_name; }
    QCoro::Task<QString> returnsCopy() { co_return QString(m_name); }
};

} // namespace

class CoroutineFormsTest : public QObject {
    Q_OBJECT
private slots:
    void checkFindsEachForm_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("refused");
        QTest::newRow("braced awaiter") << "co_await Aw{this, 3};" << true;
        QTest::newRow("braced template awaiter") << "co_await Waiter<int>{x};" << true;
        QTest::newRow("braced over lines") << "auto v = co_await\n    ns::Step{\n a };" << true;
        QTest::newRow("lambda in place") << "co_await [t]() -> QCoro::Task<> { co_return; }();" << true;
        QTest::newRow("lambda in brackets") << "co_await ([&] { return go(); }());" << true;
        QTest::newRow("member returned") << "co_return m_list;" << true;
        QTest::newRow("member's field returned") << "co_return this->m_state.rows;" << true;
        QTest::newRow("awaiter bound first") << "auto aw = Aw{this};\nco_await aw;" << false;
        QTest::newRow("call awaited") << "co_await step(Aw{1}, [] {});" << false;
        QTest::newRow("moved local") << "co_await std::move(task);" << false;
        QTest::newRow("copy of a member") << "co_return QString(m_name);" << false;
        QTest::newRow("member's call") << "co_return m_rows.size();" << false;
        QTest::newRow("in a comment") << "// co_await Aw{x};\n/* co_return m_x; */" << false;
    }
    void checkFindsEachForm()
    {
        QFETCH(QString, code);
        QFETCH(bool, refused);
        QCOMPARE(!refusedForms(code).isEmpty(), refused);
    }

    void sourcesAvoidTheForms()
    {
        const QString src = qEnvironmentVariable("WVN_SOURCE_DIR") + QStringLiteral("/src");
        QVERIFY2(QFileInfo(src + QStringLiteral("/main.cpp")).isFile(), "WVN_SOURCE_DIR names the repository");
        QStringList found;
        int read = 0;
        QDirIterator it(src, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            ++read;
            for (const QString &hit : refusedForms(QString::fromUtf8(f.readAll())))
                found << QDir(src).relativeFilePath(path) + QStringLiteral(": ") + hit;
        }
        QVERIFY(read > 100);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // Why the third rule holds: QCoro takes the member's value, a copy leaves it.
    void returnedMemberIsMovedOut()
    {
        Holder h;
        QCOMPARE(wait(h.returnsCopy()), QStringLiteral("kept"));
        QCOMPARE(h.m_name, QStringLiteral("kept"));
        QCOMPARE(wait(h.returnsMember()), QStringLiteral("kept"));
        QVERIFY2(h.m_name.isEmpty(), "QCoro no longer moves from a returned lvalue: the co_return rule may go");
    }
};

WVN_TEST_MAIN(CoroutineFormsTest)
#include "coroutine_forms_test.moc"
