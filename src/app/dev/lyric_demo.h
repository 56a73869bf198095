#pragma once

#include "app/lyric/lyric_sheets.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

class LyricLineTracker;

// The lyric views on a generated lyric, for people to look at ("/dev/lyric"): 300
// lines, every fifth with a translation, line 12 playing; the picker for a generated
// song over lyric rows the page stores in the database (and removes when it goes),
// and the offset sheet over the same lyric.
class WvnLyricDemo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WvnLyricSource *source READ source CONSTANT)
    Q_PROPERTY(WvnLyricPicker *picker READ picker CONSTANT)
    Q_PROPERTY(WvnLyricOffsetSheet *offsetSheet READ offsetSheet CONSTANT)
public:
    explicit WvnLyricDemo(QObject *parent = nullptr);
    ~WvnLyricDemo() override;

    WvnLyricSource *source() const;
    WvnLyricPicker *picker() const { return m_picker; }
    WvnLyricOffsetSheet *offsetSheet() const { return m_offset; }
    // The two sheets on the kit's sheets, as the app opens them.
    Q_INVOKABLE void showPicker();
    Q_INVOKABLE void showOffset();

    // A lyric of n lines, 3 s apart, every fifth line followed by its translation.
    static LyricSrcEntity_c generate(int n);

private:
    class Port;
    std::unique_ptr<Port> m_port;
    std::unique_ptr<LyricLineTracker> m_tracker;
    WvnTrackerLyricSource *m_source = nullptr;
    WvnLyricPicker *m_picker = nullptr;
    WvnLyricOffsetSheet *m_offset = nullptr;
};
