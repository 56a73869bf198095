#pragma once

#include "entity/song_entity.h"

#include <QList>
#include <QObject>

enum class DownloadSrcState_e { Pause, Downloading };
enum class DownloadSrcItemState_e { Wait, Success, Faild, Ignore };

// One queued song.
struct DownloadSrcEntity_c {
    DownloadSrcItemState_e state = DownloadSrcItemState_e::Wait;
    SongEntity_c song;
};

// The song download queue: one per process, held by the source store. Only its
// starting state so far; the queue's runs belong to the download page's work.
class DownloadSrcController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int state READ stateCode NOTIFY stateChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
public:
    explicit DownloadSrcController(QObject *parent = nullptr);

    DownloadSrcState_e state() const { return m_state; }
    int stateCode() const { return int(m_state); }
    int currentIndex() const { return m_currentIndex; }

    QList<DownloadSrcEntity_c> items;
    int succeeded = 0;
    int alreadyPresent = 0;

signals:
    void stateChanged();
    void currentIndexChanged();

private:
    DownloadSrcState_e m_state = DownloadSrcState_e::Pause;
    int m_currentIndex = -1;
};
