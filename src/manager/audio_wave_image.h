#pragma once

#include "quillon/util/json_fwd.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A song's waveform: for every tenth of a second, how many pixels of a drawn column
// the wave covers. Empty (no columns) stands for one not yet known.
class WvnAudioWaveImage_c {
public:
    static constexpr int drawHeight = 512; // of a new picture

    int height = 0;
    int width = 0; // whole seconds of the song times 10
    QList<qint64> list; // per column: drawn pixels, 0 to height
    qint64 maxPoint = 1; // the largest of list, at least 1

    WvnAudioWaveImage_c() = default;
    WvnAudioWaveImage_c(int height_, int width_)
        : height(height_)
        , width(width_)
    {
    }

    bool isEmpty() const { return list.isEmpty(); }

    // Counts, per column, the pixels that are not 0 (fully transparent black); the
    // pixels are RGBA bytes in rows of width, stride bytes apart.
    void init(const uchar *rgba, qsizetype stride);
    void init(const QByteArray &rgba) { init(reinterpret_cast<const uchar *>(rgba.constData()), qsizetype(width) * 4); }

    // {"height", "width", "list", "maxPoint"}, or {} when the list is empty.
    Json toJson() const;
    QString toJsonStr() const;
    // A value of the wrong type throws.
    static WvnAudioWaveImage_c fromJson(const Json &map);
    // Logs SEVERE "json 解析错误" and gives an empty waveform on any error.
    static WvnAudioWaveImage_c fromJsonStr(const QString &text);

    bool operator==(const WvnAudioWaveImage_c &) const = default;
};
