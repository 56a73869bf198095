#pragma once

#include "entity/song_audio_src_info.h"
#include "quillon/componets/global/setting_list.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <functional>

class AudioStore;
class PlaylistStore;
class SettingStore;

// The page "音视频播放", made by its route: the audio-quality choice, the general rows and
// the engine rows over the playlist, setting and audio stores. The page holds no
// setting: each row shows one store field and calls that store's setter.
class WvnMusicPlaySettingPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MySimpleListController *controller READ controller CONSTANT)
    Q_PROPERTY(MySimpleListController *libmkController READ libmkController CONSTANT)
    Q_PROPERTY(QVariantList qualityValues READ qualityValues CONSTANT)
    Q_PROPERTY(int quality READ quality NOTIFY qualityChanged) // stored code; 0 without a store
    Q_PROPERTY(QString qualityExplain READ qualityExplain NOTIFY qualityChanged)
public:
    static constexpr const char *eqRoute = "/setting/musicplay/eq";

    // The rows over these stores; a missing store leaves its rows out.
    WvnMusicPlaySettingPage(AudioStore *audio, PlaylistStore *playlist, SettingStore *setting, QObject *parent = nullptr);

    MySimpleListController *controller() const { return m_controller; }
    MySimpleListController *libmkController() const { return m_libmkController; }

    // the qualities offered, as stored codes, highest first
    static QVariantList qualityValues();
    int quality() const;
    QString qualityExplain() const { return qualityExplainOf(quality()); }
    Q_INVOKABLE static QString qualityName(const QVariant &code);
    static QString qualityExplainOf(int code);
    // A chosen quality from the dropdown; anything else changes nothing.
    Q_INVOKABLE void chooseQuality(const QVariant &code);

    // Opens routes; tests record instead.
    static void setRouteOpener(std::function<void(const QString &)> opener);

signals:
    void qualityChanged();

private:
    QList<MySettingListItemData_c> buildSettingList();
    QList<MySettingListItemData_c> buildLibmkSettingList();
    // The exclusive-output switch: off at once, on only once confirmed.
    static QCoro::Task<> switchExclusive(QPointer<AudioStore> audio);

    QPointer<AudioStore> m_audio;
    QPointer<PlaylistStore> m_playlist;
    QPointer<SettingStore> m_setting;
    MySimpleListController *m_controller;
    MySimpleListController *m_libmkController;
};
