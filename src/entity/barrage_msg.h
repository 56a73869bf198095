#pragma once

#include "quillon/util/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A message to the desktop lyric process: a command code and its argument.
struct BarrageMsg_c {
    // The command codes; the lyric process ignores any other.
    static constexpr qint64 cmdClear = 1;
    static constexpr qint64 cmdEnd = 2;
    static constexpr qint64 cmdRebuild = 3;
    static constexpr qint64 cmdScreenInfo = 4;
    static constexpr qint64 cmdInitData = 5;
    static constexpr qint64 cmdScreenMask = 6;
    static constexpr qint64 cmdNewSong = 10;
    static constexpr qint64 cmdLine = 101;
    static constexpr qint64 cmdLinePair = 102;
    static constexpr qint64 cmdAppendInfo = 103;
    static constexpr qint64 cmdSelect = 110;
    static constexpr qint64 cmdRangeMask = 1001;
    static constexpr qint64 cmdOverlayType = 1002;
    // Playback runs (true) or is paused (false).
    static constexpr qint64 cmdPlaying = 1006;
    static constexpr qint64 cmdVisible = 1007;
    static constexpr qint64 cmdTaskbar = 1008;
    static constexpr qint64 cmdBarrageStyle = 1110;
    static constexpr qint64 cmdStatuBarStyle = 1120;
    static constexpr qint64 cmdDesktopStyle = 1130;
    static constexpr qint64 cmdScreenMaskConfig = 1200;

    qint64 cmd = -1;
    Json content; // null when the command takes none

    // {"cmd", "content"}
    Json toJson() const;
    QString toJsonStr() const { return JsonHelper::dump(toJson()); }
    // A missing or null "cmd" gives -1; none for a text that is not an object or a
    // "cmd" that is not an integer.
    static std::optional<BarrageMsg_c> formJson(const Json &j);
    static std::optional<BarrageMsg_c> formJsonStr(const QString &text);

    // The bytes on the wire: the payload's length (4 bytes, big-endian), then its UTF-8.
    QByteArray toFrame() const { return frame(toJsonStr().toUtf8()); }
    static QByteArray frame(const QByteArray &payload);

    // A text that is drawn (a lyric line, the caption) is cut to this many characters
    // before it travels: a frame over the reader's cap would end the lyric process.
    static constexpr qsizetype maxTextChars = 1000;
    static QString cutText(const QString &text);
};

// Cuts the byte stream of the lyric connection into frame payloads. Bytes stay until
// their frame is whole; a frame longer than the cap marks the stream broken, since a
// peer announcing one is not ours, and nothing after it is read.
class BarrageFrameReader {
public:
    static constexpr quint32 maxPayload = 1024 * 1024;
    explicit BarrageFrameReader(quint32 cap = maxPayload)
        : m_cap(cap)
    {
    }

    // Appends a chunk; the payloads it completes, in order.
    QList<QByteArray> feed(const QByteArray &chunk);
    bool broken() const { return m_broken; }
    qsizetype pending() const { return m_buffer.size() - m_head; }

private:
    QByteArray m_buffer;
    qsizetype m_head = 0; // handled frames are dropped from the front in one go per chunk
    quint32 m_cap;
    bool m_broken = false;
};
