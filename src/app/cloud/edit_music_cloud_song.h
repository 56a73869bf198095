#pragma once

#include "entity/music_cloud_entity.h"
#include "quillon/manager/route.h"
#include "quillon/util/async.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

class MusicCloudStore;

// "修改歌曲信息": a copy of one cloud file's record (found by its file id), its
// name and artist checked and saved with the whole directory. Made by its route while
// its page is pushed, over the cloud's store and the navigator whose top page it closes.
class WvnEditMusicCloudSong : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QVariant routeArgument READ routeArgument WRITE setRouteArgument)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString artist READ artist WRITE setArtist NOTIFY changed)
    // the cover's locator text; empty shows the default picture
    Q_PROPERTY(QString cover READ cover NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    WvnEditMusicCloudSong(MusicCloudStore *store, MyRoute_c *navigator, QObject *parent = nullptr);

    QVariant routeArgument() const { return m_id; }
    void setRouteArgument(const QVariant &arg);
    QString name() const { return m_name; }
    void setName(const QString &v);
    QString artist() const { return m_artist; }
    void setArtist(const QString &v);
    QString cover() const;
    bool busy() const { return m_busy; }
    const MusicCloudFileEntity_c &record() const { return m_song; }

    // The toast for a name or artist that breaks its rule; none when it is fine.
    static std::optional<QString> checkName(const QString &name);
    static std::optional<QString> checkArtist(const QString &artist);

    // The cover: a local picture through the picture chooser ("移除原有图片" allowed).
    Q_INVOKABLE void pickCover();
    QCoro::Task<bool> pickCoverDo();
    Q_INVOKABLE void submit();
    QCoro::Task<bool> save();

signals:
    void changed();
    // saved: the form's own page closes with this result (true)
    void finished(const QVariant &result);

private:
    QPointer<MusicCloudStore> m_store;
    MyRoutePlace m_place; // the page this form closes
    QString m_id;
    MusicCloudFileEntity_c m_song;
    QString m_name;
    QString m_artist;
    bool m_busy = false;
    AliveToken m_alive;
};
