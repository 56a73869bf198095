#pragma once

#include "entity/lyric_entity.h"
#include "quillon/util/files.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The timed-lyric text codec: parse, write, format a line time, shift times.
// A hand-written scanner over the text: linear in its length, whatever the input.
class Cantrel_c {
public:
    enum class ParseLyricType_e { Lrc, Info };

    // One parsed text line.
    struct ParseLyricObj_c {
        std::optional<QString> tag; // tag lines only; may be empty
        ParseLyricType_e type = ParseLyricType_e::Lrc;
        QList<double> times; // seconds, in stamp order; empty for tag and untimed lines
        QString content;
    };

    // The tags and the lines, sorted by time (untimed lines stay after the timed
    // line before them). Each line feed and each carriage return ends a line.
    static LyricSrcEntity_c decodeLrcString(QStringView text);
    // One line without its line end; none when the line adds nothing.
    static std::optional<ParseLyricObj_c> _decodeLrcStrLine(QStringView line);

    // "[mm:ss.xx]content\n" per line; untimed lines and lines at 0 s get "[00:00.00]".
    static QString encodeLrcString(const QList<LyricSrcItemEntity_c> &lines);
    // Minutes (at least two digits, more in full), seconds and hundredths: "01:02.50".
    static QString formatLyricTimeStr(double seconds);
    // Adds delta to every line after 0 s, in place; the order is left as it is.
    static void offsetTime(QList<LyricSrcItemEntity_c> &lines, double delta);

    // The text of a lyric file or tag: UTF-8, UTF-32 or UTF-16 by byte-order mark,
    // UTF-16 without a mark when the bytes hold NUL bytes (little or big endian by
    // where they sit), else GBK. A leading byte-order mark is not part of the text.
    static MyFiles::Decoded lrcBytesToText(const QByteArray &bytes);
    // The lyric of such bytes; none when no encoding reads them (the caller logs the failures).
    static std::optional<LyricSrcEntity_c> decodeLrcBytes(const QByteArray &bytes);
};
