#pragma once

#include "app/songedit/song_editor.h"
#include "app/video/bili_video_list.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

// The part picker of the song editor ("选择bili歌曲"): the video's parts, the part
// tapped, the "导入选择的歌曲信息" switch. " 确定 " is offered only once a part is chosen.
class BiliPartChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by BiliPartChoice::show")
    Q_PROPERTY(BiliSonglist *parts READ parts CONSTANT)
    Q_PROPERTY(bool loadInfo READ loadInfo WRITE setLoadInfo NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
public:
    static constexpr qint64 scrollDelayMs = 700;

    BiliPartChoice(QString bvid, std::optional<qint64> page, QObject *parent = nullptr);
    ~BiliPartChoice() override;

    BiliSonglist *parts() const { return m_view.get(); }
    bool loadInfo() const { return m_loadInfo; }
    void setLoadInfo(bool on);
    bool canConfirm() const { return m_selected.page > 0; }
    const BiliVideoInfoPagesItem_c &selected() const { return m_selected; }
    QString owner() const { return m_owner; }

    // The first load: the video's parts, the handed-in page selected when a part has it.
    QCoro::Task<> load();
    Q_INVOKABLE void tapPart(int index);
    // " 确定 ": the chosen part; refused while none is chosen.
    Q_INVOKABLE bool confirm();
    Q_INVOKABLE void cancel();
    std::optional<SongEditorPorts::PartPick> result() const { return m_result; }

    static QCoro::Task<std::optional<SongEditorPorts::PartPick>> show(QString bvid, std::optional<qint64> page);
    // The same over a video at hand (no lookup).
    static QCoro::Task<std::optional<SongEditorPorts::PartPick>> showOver(BiliVideoInfoEntity_c video,
                                                                          std::optional<qint64> page);
    // The parts of the looked-up video (none: the lookup failed).
    void setVideo(const std::optional<BiliVideoInfoEntity_c> &video);

signals:
    void changed();
    void closeRequested();

private:
    static QCoro::Task<std::optional<SongEditorPorts::PartPick>> open(BiliPartChoice *choice);
    QString m_bvid;
    std::optional<qint64> m_page;
    BiliVideoInfoPagesItem_c m_selected;
    QString m_owner;
    bool m_loadInfo = true;
    std::optional<SongEditorPorts::PartPick> m_result;
    std::unique_ptr<BiliPartListStore> m_ctl;
    std::unique_ptr<BiliSonglist> m_view;
    AliveToken m_alive;
};
