/*
 * Brings up a private X server, session bus and window manager as child processes, runs a program
 * inside that environment and steers it with xdotool and D-Bus calls. startDesktop has to succeed
 * first: it fills m_display, m_busAddress and m_conn, from which programEnv builds the environment
 * of later children and through which the probe and MPRIS calls travel. A typical action asks the
 * probe where a text stands, clicks its centre, then polls with waitFor until the page has
 * changed. Failures come back as false or as an empty value, often with a reason in m_error.
 */
#include "support/journey_driver.h"

#include "support/x_desktop.h"

#include <QCoreApplication>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>


namespace {

const QString kMpris = QStringLiteral("org.mpris.MediaPlayer2.wavenest");
const QString kMprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
// Serves as both the service name and the interface name in probeCall.
const QString kProbe = QStringLiteral("org.tavrin.wavenest.Probe");
const QString kProbePath = QStringLiteral("/probe");

// Reads the first line a child prints, waiting at most `ms`.
QString firstLine(QProcess &p, int ms)
{
    // One deadline covers the whole wait, so a child that prints in small pieces does not extend
    // it.
    QDeadlineTimer deadline(ms);
    QByteArray got;
    while (!deadline.hasExpired()) {
        // A quiet 100 ms from a running child only means another round; a child that has ended
        // breaks the loop at once instead of using up the deadline.
        if (!p.waitForReadyRead(100) && p.state() != QProcess::Running)
            break;
        // The line may arrive in pieces, so bytes are gathered until a newline shows up. Whatever
        // was read after that newline is dropped.
        got += p.readAllStandardOutput();
        const int nl = got.indexOf('\n');
        if (nl >= 0)
            return QString::fromUtf8(got.left(nl)).trimmed();
    }
    // Time-out and early exit both give an empty string, which startDesktopOnce takes as a failed
    // start.
    return {};
}

// Asks the child to end with terminate, and kills it only if it is still there after 5 s. The
// pointer is null afterwards, and a null pointer is accepted, so a member that was never started
// or already stopped can be passed again.
void stop(std::unique_ptr<QProcess> &p)
{
    if (!p)
        return;
    if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    p.reset();
}

} // namespace

JourneyDriver::JourneyDriver() = default;

JourneyDriver::~JourneyDriver()
{
    // The order matters: the program goes first, while its display and bus still exist, then the
    // connection before its bus daemon, and Xvfb last because the compositor and the window
    // manager are its clients.
    killProgram();
    m_conn.reset();
    // Qt keeps named connections in a registry of its own, so dropping m_conn alone would leave
    // "journey" registered.
    QDBusConnection::disconnectFromBus(QStringLiteral("journey"));
    stop(m_compositor);
    stop(m_wm);
    stop(m_bus);
    stop(m_xvfb);
}

QString JourneyDriver::program()
{
    // The first variable that is set and not empty wins, so WAVENEST_PROGRAM overrides the test
    // build's path.
    for (const char *name : {"WAVENEST_PROGRAM", "WAVENEST_TEST_BUILD_PROGRAM"}) {
        const QString given = qEnvironmentVariable(name);
        if (!given.isEmpty())
            return given;
    }
    return QStringLiteral("wavenest");
}

QString JourneyDriver::shotFolder()
{
    QString dir = qEnvironmentVariable("WAVENEST_JOURNEY_SHOTS");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/journey-shots");
    // mkpath also succeeds when the folder is already there, so each call may run it.
    QDir().mkpath(dir);
    return dir;
}

bool JourneyDriver::startDesktop()
{
    // A QTemporaryDir is invalid when its folder could not be created; the home path would then be
    // useless to every child.
    if (!m_base.isValid() || !m_home.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // Xvfb may lose its display to another server starting beside it (tests run in
    // parallel): the window manager then cannot open it, and a new display is taken
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (startDesktopOnce())
            return true;
        // Destroying a QProcess kills a child that still runs, so plain resets clear the failed
        // attempt, clients before their servers.
        m_wm.reset();
        m_conn.reset();
        // The name has to be freed before the next attempt: connectToBus returns an existing
        // connection of the same name, which would still be the one to the old bus.
        QDBusConnection::disconnectFromBus(QStringLiteral("journey"));
        m_bus.reset();
        m_xvfb.reset();
    }
    // m_error holds the reason of the last attempt only.
    return false;
}

// Each stage feeds the next: Xvfb gives the display number, dbus-daemon gives the address, and
// only then can programEnv describe both to the window manager. On failure it returns with the
// children started so far still held in the members; startDesktop clears them.
bool JourneyDriver::startDesktopOnce()
{
    // a display number of its own: Xvfb picks a free one and prints it
    m_xvfb = std::make_unique<QProcess>();
    // Standard output carries only the display number, because of "-displayfd 1"; a separate error
    // channel keeps messages out of that line and available for m_error.
    m_xvfb->setProcessChannelMode(QProcess::SeparateChannels);
    m_xvfb->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("1400x1000x24"), QStringLiteral("-nolisten"),
                                           QStringLiteral("tcp")});
    const QString number = firstLine(*m_xvfb, 30000);
    if (number.isEmpty()) {
        m_error = QStringLiteral("Xvfb did not start: ") + QString::fromUtf8(m_xvfb->readAllStandardError());
        return false;
    }
    // If Xvfb prints 99, the display becomes ":99".
    m_display = u':' + number;

    m_bus = std::make_unique<QProcess>();
    // With --nofork the daemon stays this very child, so stop can end it; the address comes out on
    // standard output, where firstLine reads it.
    m_bus->start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    m_busAddress = firstLine(*m_bus, 30000);
    if (m_busAddress.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    m_conn = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_busAddress, QStringLiteral("journey")));
    if (!m_conn->isConnected()) {
        m_error = QStringLiteral("cannot reach the private bus");
        return false;
    }

    m_wm = std::make_unique<QProcess>();
    QProcessEnvironment env = programEnv();
    m_wm->setProcessEnvironment(env);
    m_wm->setProcessChannelMode(QProcess::MergedChannels);
    m_wm->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // the window manager is up once it names itself on the root window
    const QByteArray display = m_display.toUtf8();
    // Each look makes a new XDesktop from the display name, so a look that comes too early leaves
    // nothing behind for the next one.
    const bool wmUp = waitFor([&display] { return XDesktop(display).managerUp(); }, 30000);
    if (!wmUp) {
        m_error = QStringLiteral("the window manager did not start: ") + QString::fromUtf8(m_wm->readAll());
        return false;
    }
    QDir(m_home.path()).mkpath(QStringLiteral("run"));
    // Owner-only access (0700) is what the XDG rules demand of a runtime folder. programEnv points
    // XDG_RUNTIME_DIR here, so the folder has to exist before the program starts.
    QFile::setPermissions(m_home.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// Built afresh for each child from the test's own environment in three layers: inherited names are
// removed, fixed values are set, and the caller's extras go on top. A later setProgramEnv
// therefore reaches the next child, not one already running.
QProcessEnvironment JourneyDriver::programEnv() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // the test's own redirections are not the program's
    for (const QString &name : {QStringLiteral("WAVENEST_FOLDERS"), QStringLiteral("WVN_TEST_CLASS"),
                                QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM"),
                                QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"),
                                QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("XDG_MUSIC_DIR"),
                                QStringLiteral("ASAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS")})
        env.remove(name);
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path() + QStringLiteral("/run"));
    // Valid only after startDesktop: before it, m_display and m_busAddress are empty.
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    // Qt's X11 backend is forced, since xdotool and the screenshots reach only windows on the X
    // display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("WAVENEST_AUDIO_OUTPUT"), QStringLiteral("null"));
    env.insert(QStringLiteral("WAVENEST_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // a sanitized program: what the GL driver keeps under Xvfb is reported from an
    // unloaded module and would turn a clean quit into a failed one
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // Extras come last so that they win over everything above. WAVENEST_FOLDERS, for example, is
    // removed as the test's own value and can come back here as the program's.
    for (auto it = m_extraEnv.cbegin(); it != m_extraEnv.cend(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

// Ends an earlier run first, so at most one main program exists. The log is not cleared and spans
// all runs. A false after the 60 s window wait leaves m_error as it was; only a failed launch sets
// it.
bool JourneyDriver::startProgram(const QStringList &args, const QString &cwd)
{
    killProgram();
    m_program = std::make_unique<QProcess>();
    m_program->setProcessEnvironment(programEnv());
    m_program->setProcessChannelMode(QProcess::MergedChannels);
    m_program->setWorkingDirectory(cwd.isEmpty() ? m_home.path() : cwd);
    // Output is moved to the log as it arrives, which happens while waitFor processes events. The
    // connection ends with the QProcess, so the raw pointer does not outlive it.
    QObject::connect(m_program.get(), &QProcess::readyRead, [this, p = m_program.get()] {
        m_programLog += QString::fromUtf8(p->readAll());
    });
    m_program->start(program(), args);
    if (!m_program->waitForStarted(30000)) {
        m_error = QStringLiteral("cannot start ") + program() + QStringLiteral(": ") + m_program->errorString();
        return false;
    }
    // up once its probe answers and its window shows
    return waitFor([this] { return !windowRect().isEmpty(); }, 60000);
}

int JourneyDriver::runSecondStart(const QStringList &args, const QString &cwd)
{
    // Kept apart from m_program, which goes on running. The shared programEnv puts both on the
    // same bus, display and home, so the second start can meet the first.
    QProcess p;
    p.setProcessEnvironment(programEnv());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(cwd);
    p.start(program(), args);
    // False also when the program could not be started, so -1 covers that, a time-out and, below,
    // a crash.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    m_programLog += QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool JourneyDriver::programRunning() const
{
    return m_program && m_program->state() != QProcess::NotRunning;
}

// Three outcomes: no value when there is no program or it still runs after `ms`, -1 when it
// crashed, otherwise its exit code. The process object is kept, so the call can be repeated.
std::optional<int> JourneyDriver::waitProgramEnd(int ms)
{
    if (!m_program)
        return std::nullopt;
    if (!waitFor([this] { return m_program->state() == QProcess::NotRunning; }, ms))
        return std::nullopt;
    if (m_program->exitStatus() != QProcess::NormalExit)
        return -1;
    return m_program->exitCode();
}

// Takes what is still unread before stop destroys the process object. The program gets 5 s to end
// by itself after terminate, so this is normally a request to quit rather than a hard kill.
void JourneyDriver::killProgram()
{
    if (m_program)
        m_programLog += QString::fromUtf8(m_program->readAll());
    stop(m_program);
}

QString JourneyDriver::programOutput() const
{
    // Only the last 6000 characters; of a longer log the beginning is cut off.
    return m_programLog.right(6000);
}

// The condition is looked at before the clock, so it is tried at least once even with ms 0. A slow
// condition is not interrupted: with ms 3000 and a probe call that blocks for 5 s, this returns
// after about 5 s. Conditions may call waitFor themselves, as focus and sheet handling do with
// their own limits.
bool JourneyDriver::waitFor(const std::function<bool()> &ready, int ms)
{
    QElapsedTimer t;
    t.start();
    while (true) {
        if (ready())
            return true;
        if (t.elapsed() > ms)
            return false;
        // Without this, QProcess would not notice output or an exit while a test waits, and
        // waitProgramEnd would see an old state.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(100);
    }
}

// ---------------------------------------------------------------- the probe

namespace {
// Blocks for up to 5 s. Without a connection it returns a default message of invalid type, so the
// callers' check for ReplyMessage covers a missing bus, an error reply and a time-out alike.
QDBusMessage probeCall(const QDBusConnection *conn, const QString &method, const QVariantList &args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(kProbe, kProbePath, kProbe, method);
    m.setArguments(args);
    return conn ? conn->call(m, QDBus::Block, 5000) : QDBusMessage();
}

std::optional<QRect> boxOf(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // The array arrives still marshalled and has to be cast. Its numbers are read as x, y, width
    // and height; fewer than four count as not found.
    const auto list = qdbus_cast<QList<int>>(reply.arguments().first());
    if (list.size() < 4)
        return std::nullopt;
    return QRect(list[0], list[1], list[2], list[3]);
}
} // namespace

QString JourneyDriver::page() const
{
    const QDBusMessage r = probeCall(m_conn.get(), QStringLiteral("page"));
    return r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty() ? r.arguments().first().toString()
                                                                              : QString();
}

std::optional<QRect> JourneyDriver::box(const QString &text, bool part) const
{
    return boxOf(probeCall(m_conn.get(), part ? QStringLiteral("findPart") : QStringLiteral("find"), {text}));
}

std::optional<QPoint> JourneyDriver::find(const QString &text, bool part) const
{
    const std::optional<QRect> b = box(text, part);
    // QRect's centre is in whole pixels: a box at 100,200 of size 50x20 gives 124,209.
    return b ? std::optional<QPoint>(b->center()) : std::nullopt;
}

QStringList JourneyDriver::texts() const
{
    const QDBusMessage r = probeCall(m_conn.get(), QStringLiteral("texts"));
    return r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty() ? r.arguments().first().toStringList()
                                                                              : QStringList();
}

// An empty result can mean an empty property or no answer at all; the two cannot be told apart
// here.
QString JourneyDriver::value(const QString &objectName, const QString &property) const
{
    const QDBusMessage r = probeCall(m_conn.get(), QStringLiteral("value"), {objectName, property});
    return r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty() ? r.arguments().first().toString()
                                                                              : QString();
}

// An empty rectangle stands for no usable answer, which is how startProgram knows that the window
// is not up yet.
QRect JourneyDriver::windowRect() const
{
    const QDBusMessage r = probeCall(m_conn.get(), QStringLiteral("window"));
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return {};
    const auto v = qdbus_cast<QList<int>>(r.arguments().first());
    return v.size() == 4 ? QRect(v[0], v[1], v[2], v[3]) : QRect();
}

bool JourneyDriver::waitPage(const QString &route, int ms) const
{
    // The whole string has to match; to accept any page below a route, compare the start of page()
    // instead.
    return waitFor([&] { return page() == route; }, ms);
}

std::optional<QPoint> JourneyDriver::waitText(const QString &text, bool part, int ms) const
{
    // The condition writes into `at` on each look, so after a time-out it holds the last, empty
    // result.
    std::optional<QPoint> at;
    waitFor([&] {
        at = find(text, part);
        return at.has_value();
    }, ms);
    return at;
}

// ---------------------------------------------------------------- input

bool JourneyDriver::runTool(const QString &tool, const QStringList &args, int ms)
{
    QProcess p;
    // Gives the tool the private DISPLAY; with the test's own environment it would act on the real
    // desktop.
    p.setProcessEnvironment(programEnv());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    // A tool that cannot be started, for example because it is not installed, also ends up here.
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        m_error = tool + QStringLiteral(" did not end");
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = tool + u' ' + args.join(u' ') + QStringLiteral(": ") + QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}

bool JourneyDriver::moveTo(QPoint at)
{
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// The title is anchored at both ends, so "Open" does not match "Open folder"; xdotool reads it as
// a pattern, so special characters keep their meaning. Failed tries are repeated until `ms` is
// over, and m_error may keep the text of one even when a later try succeeds.
bool JourneyDriver::focusWindow(const QString &title, int ms)
{
    return waitFor([&] {
        return runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), u'^' + title + u'$',
                                                   QStringLiteral("windowactivate"), QStringLiteral("--sync")},
                       5000);
    }, ms);
}

bool JourneyDriver::click(QPoint at, int button)
{
    // a move first, so the press lands where the pointer already hovers
    return moveTo(at) && runTool(QStringLiteral("xdotool"), {QStringLiteral("click"), QString::number(button)});
}

bool JourneyDriver::press(QPoint at, int ms)
{
    if (!moveTo(at) || !runTool(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    // Only the test sleeps; the program is a process of its own and sees the button held.
    QThread::msleep(ms);
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
}

std::optional<QPoint> JourneyDriver::waitRest(const QString &text, bool part, int ms) const
{
    const std::optional<QPoint> at = waitText(text, part, ms);
    if (!at)
        return at;
    // a page that slides in moves its items: where the item comes to rest (the end of
    // an eased move can stay on one pixel between two looks)
    std::optional<QPoint> last = at, now;
    // Counts looks in a row that found the same point. With the first point at x 40 and looks
    // giving 20, 10, 10, 10, 10, it goes 0, 0, 1, 2, 3 and the wait ends. A look that finds
    // nothing sets it back to 0.
    int still = 0;
    waitFor([&] {
        now = find(text, part);
        still = now && now == last ? still + 1 : 0;
        last = now;
        return still >= 3;
    }, 5000);
    // After 5 s without rest the latest point is used, or the first one if the text was gone in
    // the last look. The whole call can thus take `ms` plus about 5 s.
    return now ? now : at;
}

bool JourneyDriver::clickText(const QString &text, bool part, int ms)
{
    const std::optional<QPoint> at = waitRest(text, part, ms);
    if (!at) {
        // The three values go into one arg call, which fills all places in one pass; a shown text
        // containing "%2" is then left alone.
        m_error = QStringLiteral("no \"%1\" shows on %2; it shows: %3").arg(text, page(), texts().join(QStringLiteral(" | ")));
        return false;
    }
    return click(*at);
}

// Checks `led` only after a tap or while the text is missing, so a condition that already holds
// does not prevent the first tap. A fruitless tap costs more than 3 s, so the default 30 s allows
// ten taps at most.
bool JourneyDriver::tapUntil(const QString &text, const std::function<bool()> &led, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // a text not shown yet (its page still coming) is waited for, not for what a tap
        // that never happened would lead to
        if (!find(text)) {
            waitFor([&] { return find(text).has_value() || led(); }, 3000);
            if (led())
                return true;
            // Neither the text nor its result came: back to the loop's clock instead of failing in
            // clickText.
            if (!find(text))
                continue;
        }
        if (!clickText(text, false, 2000))
            return false;
        if (waitFor(led, 3000))
            return true;
    }
    // One last look, as the result may have come just after the final wait.
    return led();
}

// The long first wait covers a slow start. The blanks around the second text are part of what is
// looked up.
bool JourneyDriver::enterFirstStart()
{
    // the agreement sheet, then the welcome page's way in
    return waitText(QStringLiteral("同意并进入"), false, 60000).has_value()
        && tapUntil(QStringLiteral("同意并进入"), [this] { return page() == QStringLiteral("/hello"); })
        && tapUntil(QStringLiteral(" 开始使用 "), [this] { return page().startsWith(QStringLiteral("/home")); });
}

bool JourneyDriver::makeLocalList(const QString &name)
{
    if (!tapUntil(QStringLiteral("svg:addition"), [this] { return page() == QStringLiteral("/playlist/addlist"); }))
        return false;
    // the name field lies below the cover in a short window: scroll the form to it
    const QRect win = windowRect();
    // Button 5 is one wheel notch down in X. The pointer stands a quarter in from the left: a
    // window at x 200 and 1000 wide is scrolled at x 450.
    for (int i = 0; i < 6; ++i)
        if (!click(QPoint(win.left() + win.width() / 4, win.center().y()), 5))
            return false;
    // Ctrl+A selects what the field already holds, so typing replaces it. The chain stops at the
    // first step that fails, and success needs both the return to the tabs page and the new name
    // on it.
    return clickText(QStringLiteral("name:nameInput")) && key(QStringLiteral("ctrl+a")) && type(name)
        && clickText(QStringLiteral("name:editorAction"))
        && waitFor([this] { return page().startsWith(QStringLiteral("/home")); }) && waitText(name).has_value();
}

bool JourneyDriver::key(const QString &keys)
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), keys});
}

bool JourneyDriver::type(const QString &text)
{
    // At 30 ms a keystroke, 500 characters already take the 15 s that runTool allows by default.
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

// ---------------------------------------------------------------- MPRIS2

QVariant JourneyDriver::mpris(const QString &property) const
{
    if (!m_conn)
        return {};
    QDBusMessage m = QDBusMessage::createMethodCall(kMpris, kMprisPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Get"));
    m.setArguments({kPlayer, property});
    const QDBusMessage r = m_conn->call(m, QDBus::Block, 5000);
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return {};
    // Get answers with a variant inside a D-Bus variant, so one layer is taken off here.
    return r.arguments().first().value<QDBusVariant>().variant();
}

QString JourneyDriver::playbackStatus() const
{
    return mpris(QStringLiteral("PlaybackStatus")).toString();
}

QVariantMap JourneyDriver::metadata() const
{
    const QVariant v = mpris(QStringLiteral("Metadata"));
    // The map arrives as a marshalled argument, which toMap would not unpack; qdbus_cast reads it
    // out.
    return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
}

QString JourneyDriver::title() const
{
    return metadata().value(QStringLiteral("xesam:title")).toString();
}

// In microseconds, so 1500000 is 1.5 s. No answer also gives 0, the same as the start of a track.
qint64 JourneyDriver::positionUs() const
{
    return mpris(QStringLiteral("Position")).toLongLong();
}

// True means that the player replied without an error, not that the effect has shown; wait for the
// status or position to change.
bool JourneyDriver::mprisCall(const QString &method, const QVariantList &args)
{
    if (!m_conn)
        return false;
    QDBusMessage m = QDBusMessage::createMethodCall(kMpris, kMprisPath, kPlayer, method);
    m.setArguments(args);
    return m_conn->call(m, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

bool JourneyDriver::mprisSet(const QString &property, const QVariant &value)
{
    if (!m_conn)
        return false;
    QDBusMessage m = QDBusMessage::createMethodCall(kMpris, kMprisPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Set"));
    // Set expects a variant as its third argument; without the QDBusVariant wrapper the bare type
    // would be sent and the signature would not match.
    m.setArguments({kPlayer, property, QVariant::fromValue(QDBusVariant(value))});
    return m_conn->call(m, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

// ---------------------------------------------------------------- the screen

QImage JourneyDriver::grab() const
{
    return XDesktop(m_display.toUtf8()).grabScreen();
}

// Needs startDesktop first, since the compositor takes its display from programEnv.
bool JourneyDriver::startCompositor()
{
    m_compositor = std::make_unique<QProcess>();
    m_compositor->setProcessEnvironment(programEnv());
    m_compositor->setProcessChannelMode(QProcess::MergedChannels);
    m_compositor->start(QStringLiteral("xcompmgr"), QStringList());
    if (!m_compositor->waitForStarted(30000)) {
        m_error = QStringLiteral("xcompmgr did not start");
        return false;
    }
    // up once it owns the screen's compositing selection
    const QByteArray display = m_display.toUtf8();
    return waitFor([&display] { return XDesktop(display).compositorUp(); }, 30000);
}

QString JourneyDriver::shot(const QString &name) const
{
    const QString path = shotFolder() + u'/' + name + QStringLiteral(".png");
    // A later picture of the same name replaces the earlier one.
    grab().save(path);
    return path;
}
