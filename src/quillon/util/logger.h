#pragma once

#include "quillon/util/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

struct MyLogRecord;

// One log message: where or what, and its details.
struct MyLogItem {
    std::optional<QString> prefix;
    std::optional<QStringList> msg;

    MyLogItem() = default;
    MyLogItem(QString p, QStringList m = {})
        : prefix(std::move(p))
        , msg(std::move(m))
    {
    }

    Json toJson() const;
    QString toString() const; // the map form, for debugging
    static MyLogItem fromJson(const Json &j);
    static MyLogItem fromJsonStr(const QString &text);
};

struct MyLogLevel {
    QString name;
    int value = 0;

    static const MyLogLevel CONFIG;
    static const MyLogLevel INFO;
    static const MyLogLevel WARNING;
    static const MyLogLevel SEVERE;
    bool operator==(const MyLogLevel &o) const { return name == o.name && value == o.value; }
};

// A named logger; every record reaches the one root listener whatever logger made it.
class MyLogger {
public:
    explicit MyLogger(QString name);

    static MyLogger &global(); // "Global"
    const QString &name() const { return m_name; }

    void config(const MyLogItem &item) const;
    void info(const MyLogItem &item) const;
    void warning(const MyLogItem &item) const;
    void severe(const MyLogItem &item) const;
    void log(const MyLogLevel &level, const MyLogItem &item) const;

    static const char *const separator;
    static constexpr qint64 trimAbove = 7340031;
    static constexpr qint64 trimKeep = 3670016;

    // Starts writing to the two files under the documents folder; trims them first.
    // Returns false (with the reason) when a file cannot be created, read or written.
    static QCoro::Task<bool> initDo(QString *error = nullptr);
    static QString errLogFile();
    static QString infoLogFile();
    // Waits until every record so far is in the files.
    static void flush();
    // Stops the writer (tests); initDo may run again afterwards.
    static void shutdown();

    // Extra listeners of the root logger (tests, the log page). Returns an id.
    using Listener = std::function<void(const MyLogRecord &)>;
    static int addListener(Listener fn);
    static void removeListener(int id);

    // Logs Qt's critical messages and the view layer's errors as SEVERE.
    static void installHooks();

private:
    QString m_name;
};
