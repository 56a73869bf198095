#pragma once

#include <QRegularExpression>
#include <QString>

// The patterns the list and song editors check their fields with before sending.
// Each whole-text pattern must match the entire text: a trailing line feed is a
// character like any other, never an allowed end.
namespace PlaylistPatterns {
const QRegularExpression &reg_playlist_name();   // 1 to 50 characters
const QRegularExpression &reg_playlist_depict(); // 0 to 255 characters
const QRegularExpression &reg_playlist_passwd(); // 4 to 10 ASCII letters or digits
const QRegularExpression &reg_song_name();       // 1 to 1000 characters
const QRegularExpression &reg_song_artist();     // 0 to 1000 characters
// A BV id (BV in any case and 10 letters or digits), an AV or an AU number anywhere in a text.
const QRegularExpression &reg_song_src_AvidBvidAuid();

bool matches(const QRegularExpression &pattern, const QString &text);
} // namespace PlaylistPatterns
