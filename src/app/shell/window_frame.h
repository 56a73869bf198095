#pragma once

#include "store/shell/global_store.h"

#include <QObject>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

class QQmlEngine;
class QJSEngine;

// What the close button of the title bar does under an exit policy.
enum class WvnCloseAction_e { HideWindow, CloseApp, AskUser };

// The decisions behind the main window's frame and its own title bar: which parts the
// frame paints, and what the title bar's buttons ask of the window layer and the
// global store. Views bind it as the singleton MyWindowFrame; every call tolerates a
// missing store or window (then nothing happens).
class WvnWindowFrame : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MyWindowFrame)
    QML_SINGLETON
    Q_PROPERTY(bool isAlwaysTop READ isAlwaysTop NOTIFY changed)
    Q_PROPERTY(bool showTitleBar READ showTitleBar NOTIFY changed)
    Q_PROPERTY(bool paintsBackground READ paintsBackground NOTIFY changed)
    Q_PROPERTY(QUrl backgroundImage READ backgroundImage NOTIFY changed)
public:
    explicit WvnWindowFrame(QObject *parent = nullptr);
    static WvnWindowFrame *create(QQmlEngine *, QJSEngine *);

    static WvnCloseAction_e closeActionFor(ExitAppBtnClickEventType_e policy);

    bool isAlwaysTop() const;
    // Without immersion the title bar shows above the page.
    bool showTitleBar() const;
    // Only a window without a window effect gets the frame's colour, picture and gradient.
    bool paintsBackground() const;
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
    Q_INVOKABLE void askExit();
    // The exit dialog's two answers: with `remember` the policy is stored first.
    Q_INVOKABLE void exitApp(bool remember);
    Q_INVOKABLE void playInBackground(bool remember);
    QCoro::Task<> answerExit(bool hide, bool remember);

    // Follows the stores registered now (the application root calls it once they exist).
    void follow();

signals:
    void changed();

private:
    QList<QMetaObject::Connection> m_follow;
};
