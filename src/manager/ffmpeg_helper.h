#pragma once

#include "quillon/util/headers.h"
#include "quillon/util/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

// The arguments of one input of an ffmpeg command line ("-headers", "-i", the input, "-y").
struct FFMpegInput {
    QStringList args;
};

// An argument group after the inputs.
class CliArguments {
public:
    QStringList args;
};

// A group of raw arguments, the one kind of group in use.
class CustomArgument : public CliArguments {
public:
    explicit CustomArgument(QStringList list) { args = std::move(list); }
};

struct FFMpegCommand {
    QList<FFMpegInput> inputs;
    QList<CliArguments> args;

    // Every input's arguments in order, then every group's.
    QStringList toCli() const;
};

// How one run of a tool ended.
struct FFMpegRun {
    bool started = false; // false: the executable could not be started
    int exitCode = -1;
    bool ok() const { return started && exitCode == 0; }
};

// The ffmpeg and ffprobe of the system: found at the folder a setting gives, else on
// PATH; never copied or installed by the program. Every run is a child process
// started from an argument list, never through a shell. Local files reach the tools
// as "file:" + absolute path (toolInput), so no file name is read as an option or a
// protocol. A tool's command line is readable by every local user, so no credential
// goes there (nor into a log): a URL with user information or a token parameter, or
// with credential headers, is fetched by the program into a private folder and the
// tool reads that copy; headers go only with an http(s) input (prepareSource).
class FFMpegHelper {
public:
    static FFMpegHelper &to();

    // The tools folder; none or empty: the tools are looked up on PATH.
    void initialize(std::optional<QString> toolsFolder = std::nullopt);
    QString toolsFolder() const { return m_toolsFolder; }
    // The executables' paths; empty when not found on PATH.
    QString ffmpegPath() const;
    QString ffprobePath() const;

    // Both executables exist as non-empty program files.
    QCoro::Task<bool> isFFMpegPresent() const;

    // Runs ffmpeg; its output is discarded. What it wrote is judged by the caller.
    QCoro::Task<FFMpegRun> runSync(FFMpegCommand command);
    // Runs ffprobe on a tool input (toolInput) with optional request headers; the JSON
    // object it printed, or none (exit code not 0, no output, not a JSON object, or
    // the tool could not be started, which is logged).
    QCoro::Task<std::optional<Json>> runProbe(QString input, std::optional<MyHeaders> headers = std::nullopt);

    // What a tool is given for an input: the input itself with headers that may go on
    // a command line (none for an input that is not http(s)), or a private copy of a
    // network source whose address or headers carry credentials. The copy (in a 0700
    // folder of the cache, the file 0600) is removed when the last holder of `copy` goes.
    struct Source {
        QString input;
        std::optional<MyHeaders> headers;
        std::shared_ptr<void> copy;
    };
    // None when a credential source could not be fetched whole.
    QCoro::Task<std::optional<Source>> prepareSource(QString input, std::optional<MyHeaders> headers);
    static bool hasCredentials(const std::optional<MyHeaders> &headers);
    // The headers or the address itself (user information, a token or password parameter).
    static bool carriesCredentials(const QString &input, const std::optional<MyHeaders> &headers);

    // The ffprobe arguments for an input, in the order the tool reads them.
    static QStringList probeArguments(const QString &input, const std::optional<MyHeaders> &headers);
    // "name:value\r\n" for each entry in order; none for no or empty headers.
    static std::optional<QString> getHeaderStr(const std::optional<MyHeaders> &headers);

    // What a path or URL becomes on a tool's command line: an http(s) URL stays as it
    // is; anything else is a local path and becomes "file:" + its absolute path.
    static QString toolInput(const QString &pathOrUrl);
    static bool isNetworkUrl(const QString &text);

    // The longest a tool may run before it is killed.
    static constexpr std::chrono::minutes runLimit{10};

private:
    FFMpegHelper() = default;
    QString toolPath(const QString &name) const;
    QString m_toolsFolder;
};
