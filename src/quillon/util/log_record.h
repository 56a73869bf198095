#pragma once

#include "quillon/util/logger.h"

#include <QList>
#include <QString>

// One record as published, and as read back from a log file.
struct MyLogRecord {
    MyLogLevel level;
    QString message; // JSON text of the item
    QString loggerName;
    qint64 time = 0; // ms since the epoch
    qint64 sequenceNumber = -1;
    MyLogItem content;

    static QString getJsonStr(const MyLogLevel &level, const QString &loggerName, const QString &message,
                              qint64 sequenceNumber, qint64 timeMs);
    static MyLogRecord fromJsonStr(const QString &text);
    static MyLogRecord fromJson(const Json &j); // throws on a value of the wrong type
    Json toJson() const;
    QString toString() const;

    // Every record of a log file, in file order.
    static QList<MyLogRecord> readFile(const QString &path);
    static QList<MyLogRecord> readText(const QString &text);
};
