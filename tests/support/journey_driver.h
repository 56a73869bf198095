#pragma once
// Runs the real program as a listener meets it: its own X display (Xvfb) with a
// window manager, its own session bus, a throw-away home and null audio. It acts
// only from outside: X input through xdotool, MPRIS2 on the bus, screenshots. It
// reads what the window shows through the program's probe (WAVENEST_PROBE).

#include <QDBusConnection>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class JourneyDriver {
public:
    JourneyDriver();
    ~JourneyDriver();

    // The program under test: WAVENEST_PROGRAM, else the test build's own.
    static QString program();
    // Xvfb, the window manager and the bus; false with `error()` when one did not come up.
    bool startDesktop();
    QString error() const { return m_error; }

    QString home() const { return m_home.path(); }
    // A variable the program is started with from now on (an outside base address
    // pointed at a loopback fake, the folders a JourneySeed wrote).
    void setProgramEnv(const QString &name, const QString &value) { m_extraEnv.insert(name, value); }
    // Starts the program (a first start or a later one); `cwd` is the folder it starts in.
    bool startProgram(const QStringList &args = {}, const QString &cwd = {});
    // Runs a second start that hands its arguments over and ends; its exit code.
    int runSecondStart(const QStringList &args, const QString &cwd);
    bool programRunning() const;
    // Waits for the program to end on its own; its exit code, or none.
    std::optional<int> waitProgramEnd(int ms);
    void killProgram();
    QString programOutput() const;

    // Waits until `ready` holds, checking every 100 ms; false after `ms`.
    static bool waitFor(const std::function<bool()> &ready, int ms = 20000);

    // The probe: the page on top and its sheets, where a text shows, every shown text.
    QString page() const;
    std::optional<QPoint> find(const QString &text, bool part = false) const; // its centre
    std::optional<QRect> box(const QString &text, bool part = false) const;
    QStringList texts() const;
    QString value(const QString &objectName, const QString &property) const;
    QRect windowRect() const;
    bool waitPage(const QString &route, int ms = 20000) const;
    std::optional<QPoint> waitText(const QString &text, bool part = false, int ms = 20000) const;
    // where it stands once it has stopped moving (a page may still slide in)
    std::optional<QPoint> waitRest(const QString &text, bool part = false, int ms = 20000) const;

    // X input.
    bool click(QPoint at, int button = 1);
    // Holds the left button down for `ms` (a long press).
    bool press(QPoint at, int ms);
    // Waits for the text to show, then clicks its centre.
    bool clickText(const QString &text, bool part = false, int ms = 20000);
    bool key(const QString &keys);
    bool type(const QString &text);
    bool moveTo(QPoint at);
    // Waits for a top-level window of that title (a system dialog) and gives it the focus.
    bool focusWindow(const QString &title, int ms = 30000);

    // Ways through the program that journeys share.
    // Taps a text until what it leads to shows: a page still sliding in may let a tap
    // fall on the page beneath.
    bool tapUntil(const QString &text, const std::function<bool()> &led, int ms = 30000);
    // A first start: the agreement accepted, the welcome page's way in, the tabs page.
    bool enterFirstStart();
    // On the local lists of the tabs page: "+" makes a list of that name.
    bool makeLocalList(const QString &name);

    // MPRIS2 of the program on the private bus.
    QVariant mpris(const QString &property) const;
    QString playbackStatus() const;
    QVariantMap metadata() const;
    QString title() const;
    qint64 positionUs() const;
    bool mprisCall(const QString &method, const QVariantList &args = {});
    bool mprisSet(const QString &property, const QVariant &value);

    // A compositing manager (xcompmgr) on the display, as most desktops have one.
    bool startCompositor();
    QString display() const { return m_display; }

    // The whole screen as shown; and a copy kept as an artefact named `name`.png.
    QImage grab() const;
    QString shot(const QString &name) const;
    static QString shotFolder();

private:
    bool startDesktopOnce();
    bool runTool(const QString &tool, const QStringList &args, int ms = 15000);
    QProcessEnvironment programEnv() const;

    QTemporaryDir m_base;
    QTemporaryDir m_home;
    QString m_error;
    QString m_display;
    QString m_busAddress;
    std::unique_ptr<QProcess> m_xvfb;
    std::unique_ptr<QProcess> m_wm;
    std::unique_ptr<QProcess> m_compositor;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_program;
    QString m_programLog;
    std::unique_ptr<QDBusConnection> m_conn;
    QHash<QString, QString> m_extraEnv;
};
