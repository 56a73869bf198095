#pragma once

#include "app/shell/app_stores.h"
#include "store/shell/global_store.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

class QQmlEngine;
class QJSEngine;
class SettingStore;
class ThemeStore;

// What the close button of the title bar does under an exit policy.
enum class WvnCloseAction_e { HideWindow, CloseApp, AskUser };

// The decisions behind the main window's frame and its own title bar: which parts the
// frame paints, and what the title bar's buttons ask of the window layer and the
// global store. The application root makes it over its stores; views bind it as the
// singleton MyWindowFrame. Every call tolerates a missing store or window (then nothing
// happens).
class WvnWindowFrame : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MyWindowFrame)
    QML_SINGLETON
    Q_PROPERTY(bool isAlwaysTop READ isAlwaysTop NOTIFY changed)
    Q_PROPERTY(bool showTitleBar READ showTitleBar NOTIFY changed)
    Q_PROPERTY(bool paintsBackground READ paintsBackground NOTIFY changed)
    Q_PROPERTY(QUrl backgroundImage READ backgroundImage NOTIFY changed)
    Q_PROPERTY(bool animatesRoutes READ animatesRoutes NOTIFY changed)
public:
    explicit WvnWindowFrame(const AppStores &stores, QObject *parent = nullptr);
    static WvnWindowFrame *create(QQmlEngine *engine, QJSEngine *);
    // This one becomes the engine's MyWindowFrame.
    void provideTo(QQmlEngine *engine);

    static WvnCloseAction_e closeActionFor(ExitAppBtnClickEventType_e policy);

    bool isAlwaysTop() const;
    // Without immersion the title bar shows above the page.
    bool showTitleBar() const;
    // Only a window without a window effect in force gets the frame's colour, picture
    // and gradient: the frame and the window decide on the effect applied, not the
    // one chosen (which may wait for the next start).
    bool paintsBackground() const;
    // Pages change with the stack's transition only without a window effect in force and
    // with animations at level Medium or above; otherwise at once.
    bool animatesRoutes() const;
    // Files dropped on the window play as the temporary list, in drop order; only local
    // files count. False when nothing was taken.
    Q_INVOKABLE bool dropFiles(const QVariantList &urls);
    // The theme store's picture for the current theme as a local file; empty when there
    // is none or its file is missing.
    QUrl backgroundImage() const;

    Q_INVOKABLE void startDrag();
    Q_INVOKABLE void togglePin();
    Q_INVOKABLE void minimize();
    // Restores a maximised window, maximises any other.
    Q_INVOKABLE void toggleMaximize();
    // Acts by the exit policy; true when the view has to ask (the exit dialog).
    Q_INVOKABLE bool close();
    // The exit dialog: an alert "退出应用" with "记住我的选择", answered by the two below.
    Q_INVOKABLE void askExit() { askExitDialog(); }
    void askExitDialog();
    // A close that the window manager asks for (Alt+F4, the taskbar's close): the same
    // policy as the title bar's button, the dialog included.
    void closeByPolicy();
    // The exit dialog's two answers: with `remember` the policy is stored first.
    Q_INVOKABLE void exitApp(bool remember);
    Q_INVOKABLE void playInBackground(bool remember);
    QCoro::Task<> answerExit(bool hide, bool remember);

signals:
    void changed();

private:
    bool effectApplied() const;
    IWindowLayer *windowLayer() const;
    QPointer<GlobalStore> m_global;
    QPointer<SettingStore> m_setting;
    QPointer<ThemeStore> m_theme;
};

// Turns the window manager's close of the main window into the exit policy: the
// window stays unless the policy ends the program.
class WvnWindowCloseFilter : public QObject {
    Q_OBJECT
public:
    WvnWindowCloseFilter(WvnWindowFrame *frame, QObject *parent)
        : QObject(parent)
        , m_frame(frame)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<WvnWindowFrame> m_frame;
};
