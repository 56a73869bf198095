// test-label: shell
// No page state closes "whatever is on top" once it has waited: after a co_await the
// user may have opened another page or sheet, so a step that goes on closes its own
// page through its place (MyRoutePlace) and its own sheet by name. Every function of
// src/app is read; in one that awaits, a navigator's or the sheets' back() after its
// first co_await is a fault.
#include "support/test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// The text with comments, string and character literals blanked (lengths kept).
QString codeOnly(const QString &text)
{
    QString out = text;
    enum { Code, Line, Block, Str, Chr } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == u'/' && next == u'/')
                state = Line;
            else if (c == u'/' && next == u'*')
                state = Block;
            else if (c == u'"')
                state = Str;
            else if (c == u'\'')
                state = Chr;
            continue;
        case Line:
            if (c == u'\n')
                state = Code;
            else
                out[i] = u' ';
            continue;
        case Block:
            if (c == u'*' && next == u'/') {
                out[i] = out[i + 1] = u' ';
                ++i;
                state = Code;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            continue;
        case Str:
        case Chr:
            if (c == u'\\') {
                out[i] = u' ';
                if (i + 1 < out.size())
                    out[++i] = u' ';
            } else if ((state == Str && c == u'"') || (state == Chr && c == u'\'')) {
                state = Code;
            } else {
                out[i] = u' ';
            }
            continue;
        }
    }
    return out;
}

struct Hit {
    QString file;
    int line;
    QString statement;
};

// The closes of "the top one" that follow a co_await in one function body.
QList<Hit> backsAfterAwait(const QString &file, const QString &code)
{
    static const QRegularExpression bodyStart(QStringLiteral("^\\{$"), QRegularExpression::MultilineOption);
    static const QRegularExpression bodyEnd(QStringLiteral("^\\}"), QRegularExpression::MultilineOption);
    static const QRegularExpression await(QStringLiteral("\\bco_await\\b"));
    static const QRegularExpression back(QStringLiteral("(\\.|->|::)\\s*back\\s*\\("));
    // a route's navigator or the sheets, however they are reached
    static const QRegularExpression topCloser(
        QStringLiteral("\\b(navigator|nav|m_navigator|WvnRoute_c|router|MySheets|sheets)\\b"));
    QList<Hit> hits;
    qsizetype from = 0;
    for (;;) {
        const auto start = bodyStart.match(code, from);
        if (!start.hasMatch())
            break;
        const auto end = bodyEnd.match(code, start.capturedEnd());
        const qsizetype stop = end.hasMatch() ? end.capturedStart() : code.size();
        const QString body = code.mid(start.capturedStart(), stop - start.capturedStart());
        from = stop;
        const auto firstAwait = await.match(body);
        if (!firstAwait.hasMatch())
            continue;
        for (auto it = back.globalMatch(body, firstAwait.capturedEnd()); it.hasNext();) {
            const auto m = it.next();
            // the statement the call stands in
            qsizetype s = m.capturedStart();
            while (s > 0 && body[s - 1] != u';' && body[s - 1] != u'{' && body[s - 1] != u'}')
                --s;
            const QString statement = body.mid(s, m.capturedEnd() - s).simplified();
            if (!topCloser.match(statement).hasMatch())
                continue;
            const int line = int(code.left(start.capturedStart() + m.capturedStart()).count(u'\n')) + 1;
            hits << Hit{file, line, statement};
        }
    }
    return hits;
}

} // namespace

class RouteBacksTest : public QObject {
    Q_OBJECT
private slots:
    void scanFindsTheFault();
    void noPageClosesTheTopOneAfterAnAwait();
};

void RouteBacksTest::scanFindsTheFault()
{
    // the shapes that closed the wrong page, and what closes the right one
    const QString faulty = QStringLiteral("QCoro::Task<> A::save()\n{\n    auto s = m_port.save();\n    co_await s;\n"
                                          "    // done\n    navigator().back(true);\n}\n"
                                          "QCoro::Task<> B::run()\n{\n    co_await x;\n"
                                          "    (m_navigator ? *m_navigator : WvnRoute_c::to()).back();\n}\n"
                                          "QCoro::Task<> C::pick()\n{\n    co_await x;\n    MySheets::get().back();\n}\n");
    QCOMPARE(backsAfterAwait(QStringLiteral("f.cpp"), codeOnly(faulty)).size(), 3);
    const QString sound = QStringLiteral("QCoro::Task<> A::save()\n{\n    navigator().back();\n    co_await s;\n"
                                         "    m_place.back(true);\n    m_list.back();\n"
                                         "    const QString t = \"nav.back()\";\n}\n"
                                         "void B::tap()\n{\n    navigator().back();\n}\n");
    QVERIFY(backsAfterAwait(QStringLiteral("f.cpp"), codeOnly(sound)).isEmpty());
}

void RouteBacksTest::noPageClosesTheTopOneAfterAnAwait()
{
    const QString src = qEnvironmentVariable("WVN_SOURCE_DIR") + QStringLiteral("/src/app");
    QVERIFY2(QFileInfo(src + QStringLiteral("/shell/app_root.cpp")).isFile(), "WVN_SOURCE_DIR names the repository");
    QList<Hit> hits;
    int files = 0;
    QDirIterator it(src, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        ++files;
        hits << backsAfterAwait(QDir(src).relativeFilePath(path), codeOnly(QString::fromUtf8(f.readAll())));
    }
    QVERIFY(files > 100); // the scan read the program's pages
    QStringList lines;
    for (const Hit &h : std::as_const(hits))
        lines << QStringLiteral("%1:%2: %3").arg(h.file).arg(h.line).arg(h.statement);
    QVERIFY2(lines.isEmpty(), qPrintable(QStringLiteral("closes the top page or sheet after an await:\n") + lines.join(u'\n')));
}

WVN_TEST_MAIN(RouteBacksTest)
#include "route_backs_test.moc"
