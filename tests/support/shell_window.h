#pragma once

#include "app/shell/route_table.h"
#include "quillon/componets/global/scale.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/store/theme_store_base.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

// The program's window offscreen as the view tests drive it: Main.qml over the route
// table, the kit's theme registered, 900 by 1400, the first page "/home/music" open and
// the sheets' overlay ready. Every QML warning while it lives is kept in `warnings`.
// The end puts the routes, popups, sheets and theme back.
class ShellWindow {
public:
    ShellWindow();
    ~ShellWindow();
    ShellWindow(const ShellWindow &) = delete;
    ShellWindow &operator=(const ShellWindow &) = delete;

    // Shows the window; false (with the reason in `failure`) when it did not come up.
    bool open();
    QString failure;

    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    QQuickWindow *window() const { return m_window; }
    QQuickItem *stack() const { return m_stack; }
    QStringList warnings;

private:
    static void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text);
    static inline ShellWindow *s_current = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    static constexpr int kShellMs = 30000; // the first page's compile and slide, on a loaded machine

    std::unique_ptr<MyThemeStoreBase> m_theme;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_stack = nullptr;
};

inline void ShellWindow::recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // QtInfoMsg is numerically above QtWarningMsg: compare types one by one
    if (s_current && (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg))
        s_current->warnings << text;
    if (s_previous)
        s_previous(type, context, text);
}

inline ShellWindow::ShellWindow()
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    m_theme = std::make_unique<MyThemeStoreBase>(false);
    MyGlobalStoreBase::setTheme_s(m_theme.get());
    s_current = this;
    s_previous = qInstallMessageHandler(recordWarnings);
}

inline ShellWindow::~ShellWindow()
{
    MySheets::get().resetForTests();
    m_engine.reset();
    qInstallMessageHandler(s_previous);
    s_current = nullptr;
    WvnRoute_c::to().clear();
    MyPopup::get().resetForTests();
    MyGlobalStoreBase::resetForTests();
}

inline bool ShellWindow::open()
{
    WvnRoute_c::to().setRoutes(WvnRoute_c::routeList());
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->setInitialProperties({{QStringLiteral("router"), QVariant::fromValue<QObject *>(&WvnRoute_c::to())}});
    m_engine->load(WvnRoute_c::shellPage(QStringLiteral("Main.qml")));
    if (m_engine->rootObjects().size() != 1) {
        failure = QStringLiteral("Main.qml did not load");
        return false;
    }
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    if (!m_window) {
        failure = QStringLiteral("no window");
        return false;
    }
    m_window->resize(900, 1400);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window)) {
        failure = QStringLiteral("the window was not exposed");
        return false;
    }
    // the application root hands the window's size to the scale (the sheets' and pages' sizes)
    MyScale::get().setWindow(m_window->width(), m_window->height(), 1);
    // the stack loads beside the window's first frame
    if (!QTest::qWaitFor([this] { return (m_stack = m_window->findChild<QQuickItem *>(QStringLiteral("pageStack"))); },
                         kShellMs)) {
        failure = QStringLiteral("no page stack");
        return false;
    }
    WvnRoute_c::to().open(QStringLiteral("/home/music"));
    if (!QTest::qWaitFor([this] { return m_stack->property("depth").toInt() == 1 && MySheets::get().overlayReady(); },
                         kShellMs)) {
        failure = QStringLiteral("the first page did not open");
        return false;
    }
    return true;
}
