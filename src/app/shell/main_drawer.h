#pragma once

#include "app/shell/app_stores.h"
#include "quillon/componets/global/setting_list.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <functional>

class QQmlEngine;
class QJSEngine;
class SettingStore;
class SrcStore;
class ThemeStore;

// The main drawer's state for the run: its six setting rows, the desktop lyric's
// toggle (its loading lasts at least 500 ms), the theme button and the exit dialog,
// whose clean-on-exit choice is the source store's. The application root makes it over
// its stores and navigator; views bind it as the singleton MainDrawerState.
class MainDrawer : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MainDrawerState)
    QML_SINGLETON
    Q_PROPERTY(MySimpleListController *controller READ controller CONSTANT)
    Q_PROPERTY(bool lyricBarrageLoading READ lyricBarrageLoading NOTIFY lyricBarrageChanged)
    Q_PROPERTY(int cleanOption READ cleanOption NOTIFY cleanOptionChanged)
    Q_PROPERTY(QString cleanDepict READ cleanDepict NOTIFY cleanOptionChanged)
    // the exit dialog's choices in their order: {text, value}
    Q_PROPERTY(QVariantList cleanOptions READ cleanOptions CONSTANT)
    Q_PROPERTY(bool exitBusy READ exitBusy NOTIFY exitBusyChanged)
public:
    static constexpr int lyricBarrageHoldMs = 500;

    // What the drawer reaches that other parts provide; an empty one leaves its row inert.
    struct Ports {
        std::function<bool()> isShowOverlay;
        std::function<QCoro::Task<>()> toggleOverlay;
        std::function<void()> showSetClocking;
    };

    explicit MainDrawer(const AppStores &stores, QObject *parent = nullptr);
    static MainDrawer *create(QQmlEngine *engine, QJSEngine *);
    // This one becomes the engine's MainDrawerState.
    void provideTo(QQmlEngine *engine);

    Ports ports;

    MySimpleListController *controller();
    bool lyricBarrageLoading() const { return m_lyricBarrageLoading; }
    // CleanCacheType_e of the source store as an integer (No when there is none)
    int cleanOption() const;
    QString cleanDepict() const;
    QVariantList cleanOptions() const;
    bool exitBusy() const { return m_exitBusy; }

    // Runs the desktop lyric's toggle under the loading state.
    QCoro::Task<> onLyricBarrageTap();
    // Asks the exit dialog; returns at once.
    Q_INVOKABLE void alertExitApp();
    Q_INVOKABLE void setCleanOption(int option);
    // " 确定 ": cleans by the chosen option, then ends the process; ignored while running.
    Q_INVOKABLE void confirmExit();
    // The theme button, drawn selected when `drawnNight`: the other of day and night.
    Q_INVOKABLE void themeTap(bool drawnNight);
    Q_INVOKABLE void openSetting();

    // Rebuilds the rows (the switch and the immersion choice follow their stores).
    void rebuildRows();

signals:
    void lyricBarrageChanged();
    void cleanOptionChanged();
    void exitBusyChanged();
    void exitDialogRequested();

private:
    QCoro::Task<> runExit();
    QCoro::Task<> chooseImmersion();
    void open(const QString &route);
    QPointer<SettingStore> m_setting;
    QPointer<SrcStore> m_src;
    QPointer<ThemeStore> m_theme;
    QPointer<MyRoute_c> m_navigator;
    MySimpleListController *m_controller = nullptr;
    bool m_lyricBarrageLoading = false;
    bool m_exitBusy = false;
};
