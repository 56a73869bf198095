#pragma once

#include "quillon/manager/route.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class FFMpegHelper;

// The data the program needs beside it. On Linux the media tools are the system's
// own (Debian's ffmpeg package): they are looked for, never copied or fetched, and
// nothing is run on the strength of a file's size alone. The video shaders are
// plain data files, copied only into an empty folder.
class Tessary_c {
public:
    // The tools a start needs that `tools` does not find: "ffmpeg", "ffprobe".
    static QCoro::Task<QStringList> missingTools(const FFMpegHelper &tools);
    // What to tell the user about missing tools; empty when none are missing.
    static QString missingText(const QStringList &missing);
    static const QString installHint; // the Debian package that brings both

    // Copies the shader files of `source` (its "low" and "high" folders) into `folder`
    // when the folder is absent or empty; a folder with anything in it is left as it
    // is. Files are written readable and never executable. True when copied.
    static QCoro::Task<bool> ensureInitAnime4K(QString folder, QString source);
    // Where packaged shaders would be found; none ship with this build.
    static QString packagedShaderFolder();
};

// "/global/initData": checks what start-up needs, shows it, and closes with true when
// everything is there. When something is missing it says what and how to install it,
// and waits for the user.
class InitDataPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(InitDataPageCtrl)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool missing READ isMissing NOTIFY changed)
public:
    static constexpr qint64 startDelayMs = 700;
    static constexpr qint64 closeDelayMs = 1000;
    // The work the page does; its answer is whether all went well (none: false).
    using Pending = std::function<QCoro::Task<std::optional<bool>>()>;
    static void setPending(Pending pending);
    // The tool check; the page's work unless another is set.
    QCoro::Task<std::optional<bool>> checkTools();

    // Made while its page is pushed on `navigator`: the top page is the one it closes.
    // It looks for the tools where `tools` does.
    InitDataPage(MyRoute_c *navigator, FFMpegHelper *tools, QObject *parent = nullptr);
    ~InitDataPage() override;

    bool loading() const { return m_loading; }
    QString message() const { return m_message; }
    bool isMissing() const { return !m_missing.isEmpty(); }

    // Starts the 700 ms delay, then the work (the view calls it once shown).
    Q_INVOKABLE void start();
    QCoro::Task<> run();
    // Missing tools: look again, or go on without them.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void skip();

signals:
    void changed();

private:
    // the tools' check; both missing where the page has no way to look
    QCoro::Task<QStringList> missingTools();
    FFMpegHelper *m_tools;
    bool m_loading = true;
    QString m_message;
    QStringList m_missing;
    bool m_closed = false;
    ClockTimer m_timer;
    MyRoutePlace m_place; // the page this state closes
    AliveToken m_alive;
};
