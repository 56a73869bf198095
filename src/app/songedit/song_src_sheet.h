#pragma once

#include "app/songedit/song_src_editor.h"
#include "quillon/util/async.h"

#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

// The source list sheet ("音源管理") over a copy of a song's sources: rows with their
// kind tags, a tap makes a source current and closes, add, remove (ticked rows, at
// least one kept) and moving a row up or down. SongSrcListSheetContent.qml lays it out.
class SongSrcSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by SongSrcSheet::show")
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int current READ current NOTIFY changed)
    Q_PROPERTY(int checkedCount READ checkedCount NOTIFY changed)
public:
    struct Answer {
        QList<SongAudioSrc_c> sources;
        int current = 0;
        QList<int> origins; // where each source stood when the sheet opened; -1 added
    };

    SongSrcSheet(QList<SongAudioSrc_c> sources, int current, QObject *parent = nullptr);

    // rows: title, kind (its stored text), hasHash, current, checked, removeLine
    QVariantList rows() const;
    int current() const { return m_list.current(); }
    int checkedCount() const { return int(m_checked.size()); }
    Answer answer() const { return {m_list.sources(), m_list.current(), m_list.origins()}; }
    const SongSrcList &list() const { return m_list; }

    Q_INVOKABLE void tap(int index);
    Q_INVOKABLE void add();
    Q_INVOKABLE void toggleCheck(int index);
    // "删除选中": asks "确认删除?（n）" over the ticked rows' lines, then removes them;
    // false when declined, refused (with the toast) when that would leave none, or
    // when the rows changed while the question was open.
    Q_INVOKABLE void removeChecked();
    QCoro::Task<bool> removeCheckedDo();
    Q_INVOKABLE void move(int from, int to);

    // Opens the sheet; the sources and the current index when it closed.
    static QCoro::Task<Answer> show(QList<SongAudioSrc_c> sources, int current);

signals:
    void changed();
    void closeRequested();

private:
    SongSrcList m_list;
    QList<int> m_checked;
    quint64 m_revision = 0; // each change of the rows or ticks
    AliveToken m_alive;
};
