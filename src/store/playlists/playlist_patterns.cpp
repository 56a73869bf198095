/*
 * Each pattern is built on its first use and kept for the program's life, so repeated checks
 * compile nothing again; matches() then runs one of them over a text.
 */
#include "store/playlists/playlist_patterns.h"

namespace PlaylistPatterns {

namespace {
// \A and \z: PCRE's "$" would also accept a text ending in one line feed
QRegularExpression whole(const QString &inner)
{
    return QRegularExpression(QStringLiteral("\\A(?:") + inner + QStringLiteral(")\\z"));
}
} // namespace

const QRegularExpression &reg_playlist_name()
{
    // [\w\W] takes a line feed too, which "." would refuse, so a name of several lines passes as
    // long as it has at most 50 characters.
    static const QRegularExpression re = whole(QStringLiteral("[\\w\\W]{1,50}"));
    return re;
}

const QRegularExpression &reg_playlist_depict()
{
    static const QRegularExpression re = whole(QStringLiteral("[\\w\\W]{0,255}"));
    return re;
}

const QRegularExpression &reg_playlist_passwd()
{
    static const QRegularExpression re = whole(QStringLiteral("[0-9a-zA-Z]{4,10}"));
    return re;
}

const QRegularExpression &reg_song_name()
{
    static const QRegularExpression re = whole(QStringLiteral("[\\w\\W]{1,1000}"));
    return re;
}

const QRegularExpression &reg_song_artist()
{
    static const QRegularExpression re = whole(QStringLiteral("[\\w\\W]{0,1000}"));
    return re;
}

const QRegularExpression &reg_song_src_AvidBvidAuid()
{
    // Not wrapped by whole(): the id may stand inside a longer text, so a match says only that one
    // is present.
    static const QRegularExpression re(
        QStringLiteral("((BV|bv|Bv|bV)[0-9a-zA-Z]{10})|((AV|av|Av|aV)[0-9]+)|((AU|au|Au|aU)[0-9]+)"));
    return re;
}

bool matches(const QRegularExpression &pattern, const QString &text)
{
    return pattern.match(text).hasMatch();
}

} // namespace PlaylistPatterns
