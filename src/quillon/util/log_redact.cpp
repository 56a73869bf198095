#include "quillon/util/logger.h"

#include <QRegularExpression>

#include <algorithm>

namespace LogRedact {

namespace {

const QString kHidden = QStringLiteral("***");

// A text rewritten piece by piece, left to right: what lies between the pieces
// replaced is taken over as it was; nothing is copied when nothing changes.
class Rewrite {
public:
    explicit Rewrite(QString &text)
        : m_text(text)
    {
    }
    // Where the original text has been used up to.
    qsizetype done() const { return m_done; }
    // Takes the original over up to `from`; the caller appends what replaces it up
    // to `to`, where the original goes on.
    QString &replace(qsizetype from, qsizetype to)
    {
        m_out += QStringView(m_text).mid(m_done, from - m_done);
        m_done = to;
        m_changed = true;
        return m_out;
    }
    void finish()
    {
        if (!m_changed)
            return;
        m_out += QStringView(m_text).mid(m_done);
        m_text = std::move(m_out);
    }

private:
    QString &m_text;
    QString m_out;
    qsizetype m_done = 0;
    bool m_changed = false;
};

// Runs `re` over the text; `fn` appends what replaces each match.
template<typename Fn>
void replaceEach(QString &text, const QRegularExpression &re, Fn fn)
{
    Rewrite rw(text);
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        fn(m, rw.replace(m.capturedStart(), m.capturedEnd()));
    }
    rw.finish();
}

// ---------------------------------------------------------------- named secrets

enum class Word { Token, Jwt, Cookie, Authoriz, Passw };

bool followsLower(QStringView text, qsizetype at, QLatin1StringView lower)
{
    if (at + lower.size() > text.size())
        return false;
    for (qsizetype k = 0; k < lower.size(); ++k)
        if ((text[at + k].unicode() | 0x20) != char16_t(lower[k].unicode()))
            return false;
    return true;
}

// The words that name a credential, by their first letter: "token", "jwt",
// "cookie", "authoriz", "passw".
struct NamedWord {
    QLatin1StringView rest;
    Word word;
};
constexpr NamedWord kWords[] = {{QLatin1StringView("oken"), Word::Token},
                                {QLatin1StringView("wt"), Word::Jwt},
                                {QLatin1StringView("ookie"), Word::Cookie},
                                {QLatin1StringView("uthoriz"), Word::Authoriz},
                                {QLatin1StringView("assw"), Word::Passw}};

// The next place from `from` on where one of those words starts, in any case; -1 when none.
qsizetype findWord(QStringView text, qsizetype from, Word *word)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        int index = 0;
        switch (text[i].unicode() | 0x20) {
        case u't': index = 0; break;
        case u'j': index = 1; break;
        case u'c': index = 2; break;
        case u'a': index = 3; break;
        case u'p': index = 4; break;
        default: continue;
        }
        if (followsLower(text, i + 1, kWords[index].rest)) {
            *word = kWords[index].word;
            return i;
        }
    }
    return -1;
}

// Tries `re` anchored at the places `starts` gives for each word; a match is
// replaced by what `fn` appends, and the search goes on after it. Anchoring at the
// rare words keeps this cheap on long texts.
template<typename Starts, typename Fn>
void replaceAtWords(QString &text, const QRegularExpression &re, Starts starts, Fn fn)
{
    Rewrite rw(text);
    Word word;
    for (qsizetype p = findWord(text, 0, &word); p >= 0; p = findWord(text, qMax(p + 1, rw.done()), &word)) {
        for (const qsizetype start : starts(text, p, word)) {
            if (start < rw.done())
                continue;
            const QRegularExpressionMatch m =
                re.match(text, start, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                fn(m, rw.replace(start, m.capturedEnd()));
                break;
            }
        }
    }
    rw.finish();
}

// "Name: value" header lines, raw or written escaped inside a JSON text, with the
// lines a folded header continues on (those that start with a space or a tab).
void headerLines(QString &text)
{
    static const QRegularExpression re(
        QStringLiteral(R"RX((?:(?<![A-Za-z0-9_-])|(?<=\\[rnt]))(?:(?:proxy-)?authorization|jwtuser|(?:set-)?cookie))RX"
                       R"RX(((?:[ \t]|\\+t)*:(?:[ \t]|\\+t)*))RX"
                       R"RX((?:(?!\\+[rn])[^\r\n])*(?:(?:\r\n?|\n|\\+r(?:\\+n)?|\\+n)(?:[ \t]|\\+t)(?:(?!\\+[rn])[^\r\n])*)*)RX"),
        QRegularExpression::CaseInsensitiveOption);
    auto starts = [](QStringView, qsizetype p, Word w) -> QList<qsizetype> {
        switch (w) {
        case Word::Jwt: return {p};
        case Word::Cookie: return {p, p - 4};    // "Set-Cookie"
        case Word::Authoriz: return {p, p - 6};  // "Proxy-Authorization"
        default: return {};
        }
    };
    replaceAtWords(text, re, starts, [](const QRegularExpressionMatch &m, QString &out) {
        out += m.capturedView(0).left(m.capturedEnd(1) - m.capturedStart(0));
        out += kHidden;
    });
}

bool isKeyChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

// A member matched as group 1 (the key, its colon) and group 2 (the backslashes of its
// quotes): the key stays, the value becomes a hidden text quoted as deeply.
void hideMemberValue(const QRegularExpressionMatch &m, QString &out)
{
    const QStringView quote = m.capturedView(2);
    out += m.capturedView(1);
    out += quote;
    out += u'"';
    out += kHidden;
    out += quote;
    out += u'"';
}

// "key": value members of JSON, also JSON written as a text inside JSON (its quotes
// escaped once, twice, ...): the value's closing quote carries as many backslashes.
void jsonMembers(QString &text)
{
    static const QRegularExpression re(
        QStringLiteral(R"RX(((\\*)"(?:[A-Za-z0-9_-]*token|jwt(?:user)?|passw(?:or)?d|(?:proxy-)?authorization|(?:set-)?cookie)\2"\s*:\s*))RX"
                       R"RX((?:\2"[^\r\n]*?(?:(?<!\\)\2"|$|(?=[\r\n]))|[^\s,}\]\\"{\[][^\s,}\]\\"]*))RX"),
        QRegularExpression::CaseInsensitiveOption);
    // the key's opening quote, with every backslash before it
    auto starts = [](QStringView text, qsizetype p, Word) -> QList<qsizetype> {
        qsizetype k = p;
        while (k > 0 && isKeyChar(text[k - 1]))
            --k;
        if (k == 0 || text[k - 1] != u'"')
            return {};
        qsizetype q = k - 1;
        while (q > 0 && text[q - 1] == u'\\')
            --q;
        return {q};
    };
    replaceAtWords(text, re, starts, hideMemberValue);
}

// The same members where the key is written with escapes ("pass\u0077ord"): the key
// is read as JSON reads it before it is judged.
bool isSecretKey(const QString &key)
{
    static const QRegularExpression re(
        QStringLiteral(R"RX(^(?:[A-Za-z0-9_-]*token|jwt(?:user)?|passw(?:or)?d|(?:proxy-)?authorization|(?:set-)?cookie)$)RX"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(key).hasMatch();
}

QString unescapeKey(QStringView key)
{
    static const QRegularExpression escape(QStringLiteral(R"RX(\\+u([0-9A-Fa-f]{4}))RX"));
    QString out;
    qsizetype done = 0;
    for (auto it = escape.globalMatch(key); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += key.mid(done, m.capturedStart() - done);
        out += QChar(char16_t(m.capturedView(1).toUShort(nullptr, 16)));
        done = m.capturedEnd();
    }
    out += key.mid(done);
    return out;
}

constexpr qsizetype kLongestEscapedKey = 256;

void escapedKeys(QString &text)
{
    static const QRegularExpression re(
        QStringLiteral(R"RX(((\\*)"((?:[A-Za-z0-9_-]|\\+u[0-9A-Fa-f]{4}){1,64})\2"\s*:\s*))RX"
                       R"RX((?:\2"[^\r\n]*?(?:(?<!\\)\2"|$|(?=[\r\n]))|[^\s,}\]\\"{\[][^\s,}\]\\"]*))RX"));
    Rewrite rw(text);
    const QStringView view(text);
    for (qsizetype p = view.indexOf(u"\\u"); p >= 0; p = view.indexOf(u"\\u", qMax(p + 2, rw.done()))) {
        // back over the key to its opening quote and the backslashes before it
        qsizetype k = p;
        while (k > 0 && p - k < kLongestEscapedKey && (isKeyChar(view[k - 1]) || view[k - 1] == u'\\'))
            --k;
        if (k == 0 || view[k - 1] != u'"')
            continue;
        qsizetype q = k - 1;
        while (q > 0 && view[q - 1] == u'\\')
            --q;
        if (q < rw.done())
            continue;
        const QRegularExpressionMatch m =
            re.match(text, q, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch() || !isSecretKey(unescapeKey(m.capturedView(3))))
            continue;
        hideMemberValue(m, rw.replace(q, m.capturedEnd()));
        p = m.capturedEnd() - 2;
    }
    rw.finish();
}

// ---------------------------------------------------------------- parameters

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isUnreserved(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'
           || c == u'_' || c == u'~';
}

// The character a percent escape at `at` stands for, through any depth of "%25"
// ("%2541" is "%41" is "A"), and where the escape ends; a null character when
// there is none.
QChar escapeAt(QStringView text, qsizetype at, qsizetype *end)
{
    qsizetype i = at + 1;
    while (i + 3 < text.size() && text[i] == u'2' && text[i + 1] == u'5' && isHex(text[i + 2]) && isHex(text[i + 3]))
        i += 2;
    if (i + 1 >= text.size() || !isHex(text[i]) || !isHex(text[i + 1]))
        return QChar();
    *end = i + 2;
    return QChar(char16_t(text.mid(i, 2).toUShort(nullptr, 16)));
}

// The escape that ends at `end`, if one does: its start and what it stands for.
bool escapeEndingAt(QStringView text, qsizetype end, qsizetype *at, QChar *decoded)
{
    for (int depth = 0; depth < 4; ++depth) {
        const qsizetype a = end - 3 - 2 * depth;
        if (a < 0)
            return false;
        if (text[a] != u'%')
            continue;
        qsizetype e = 0;
        const QChar d = escapeAt(text, a, &e);
        if (e != end || d.isNull())
            return false;
        *at = a;
        *decoded = d;
        return true;
    }
    return false;
}

constexpr int kLongestName = 13; // "authorization"

// A parameter name that carries a credential; `whole` is false when only its end is known.
bool isSecretName(QStringView name, bool whole)
{
    // "…token", and keys such as a QR sign-in's "qrcode_key"
    if (name.endsWith(u"token", Qt::CaseInsensitive) || name.endsWith(u"_key", Qt::CaseInsensitive))
        return true;
    if (!whole)
        return false;
    for (const char16_t *secret : {u"jwt", u"jwtuser", u"passwd", u"password", u"authorization"})
        if (name.compare(QStringView(secret), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// name=value of a query, a fragment or a form, also where the name, the "=" or
// what comes before the name is percent-encoded (a URL inside a URL). Scans for
// each "=" and reads the name backwards, far cheaper than a pattern that may
// start at any character.
void parameters(QString &text)
{
    const QStringView view(text);
    Rewrite rw(text);
    for (qsizetype i = 0; i < view.size(); ++i) {
        qsizetype valueFrom = 0;
        bool encoded = false;
        if (view[i] == u'=') {
            valueFrom = i + 1;
        } else if (view[i] == u'%') {
            qsizetype end = 0;
            if (escapeAt(view, i, &end) != u'=')
                continue;
            valueFrom = end;
            encoded = true;
        } else {
            continue;
        }
        // the name, backwards: unreserved characters or escapes of them
        char16_t reversed[kLongestName + 1];
        int length = 0;
        qsizetype from = i;
        while (from > 0 && length <= kLongestName) {
            qsizetype at = 0;
            QChar decoded;
            if (escapeEndingAt(view, from, &at, &decoded)) {
                if (!isUnreserved(decoded)) {
                    encoded = true; // "%3F", "%26": the query of a URL inside a URL
                    break;
                }
                reversed[length++] = decoded.unicode();
                from = at;
                continue;
            }
            const QChar c = view[from - 1];
            if (!isUnreserved(c))
                break;
            reversed[length++] = c.unicode();
            --from;
        }
        if (length == 0)
            continue;
        std::reverse(reversed, reversed + length);
        if (!isSecretName(QStringView(reversed, length), length <= kLongestName))
            continue;
        qsizetype end = valueFrom;
        while (end < view.size()) {
            const QChar c = view[end];
            if (c == u'&' || c == u'#' || c == u';' || c == u'"' || c == u'\'' || c == u'<' || c == u'>'
                || c == u'\\' || c.isSpace())
                break;
            qsizetype escEnd = 0;
            if (encoded && c == u'%') {
                const QChar d = escapeAt(view, end, &escEnd);
                if (d == u'&' || d == u'#')
                    break;
            }
            ++end;
        }
        rw.replace(valueFrom, end) += kHidden;
        i = qMax(i, end - 1);
    }
    rw.finish();
}

// The user information of a URL ("scheme://user:password@host"), raw or encoded.
void userInfo(QString &text)
{
    static const QRegularExpression re(
        QStringLiteral(R"RX((://|%(?:25)*3[Aa]%(?:25)*2[Ff]%(?:25)*2[Ff]))RX"
                       R"RX(((?:(?!%(?:25)*2[Ff])[^/?#\s"'\\<>])+)(@|%(?:25)*40))RX"));
    replaceEach(text, re, [](const QRegularExpressionMatch &m, QString &out) {
        out += m.capturedView(1);
        out += kHidden;
        out += m.capturedView(3);
    });
}

// A bearer credential written into a text ("Bearer <token>"), as a service's error
// message may echo the Authorization it refused.
void bearerValues(QString &text)
{
    static const QRegularExpression re(
        QStringLiteral(R"RX((?<![A-Za-z0-9_-])(bearer)((?:[ \t]|\\+t|%20|\+)+)([A-Za-z0-9\-._~+/=]+))RX"),
        QRegularExpression::CaseInsensitiveOption);
    replaceEach(text, re, [](const QRegularExpressionMatch &m, QString &out) {
        out += m.capturedView(1);
        out += m.capturedView(2);
        out += kHidden;
    });
}

// A QR sign-in session's key where it stands in a drive's path ("/oauth/qrcode/<sid>/status").
void qrSessionPaths(QString &text)
{
    static const QRegularExpression re(QStringLiteral(R"RX((/oauth/qrcode/)([^/?#\s"'\\<>]+))RX"),
                                       QRegularExpression::CaseInsensitiveOption);
    replaceEach(text, re, [](const QRegularExpressionMatch &m, QString &out) {
        out += m.capturedView(1);
        out += kHidden;
    });
}

} // namespace

QString apply(const QString &text)
{
    // Cheap tests first: nearly every log text carries none of these.
    Word word;
    const bool named = findWord(text, 0, &word) >= 0;
    const bool escaped = text.contains(u'%');
    const bool at = text.contains(u'@');
    const bool unicodeEscape = text.contains(QLatin1String("\\u"));
    const bool keyName = text.contains(QLatin1String("_key"), Qt::CaseInsensitive);
    const bool bearer = text.contains(QLatin1String("bearer"), Qt::CaseInsensitive);
    const bool qrPath = text.contains(QLatin1String("/qrcode/"), Qt::CaseInsensitive);
    if (!named && !escaped && !at && !unicodeEscape && !keyName && !bearer && !qrPath)
        return text;

    QString out = text;
    if (named) {
        headerLines(out);
        jsonMembers(out);
    }
    if (unicodeEscape)
        escapedKeys(out);
    if (named || escaped || keyName)
        parameters(out);
    if (bearer)
        bearerValues(out);
    if (qrPath)
        qrSessionPaths(out);
    if (at || escaped)
        userInfo(out);
    return out;
}

} // namespace LogRedact
