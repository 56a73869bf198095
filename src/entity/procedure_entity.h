#pragma once

#include "quillon/util/json.h"

#include <QList>
#include <QString>

// One download of a version of the application, as the service lists it.
struct ProcedureUpdateDownlistEntity_c {
    QString name;
    QString depict;
    QString link;

    // Each field the empty text when missing; a value of another kind throws.
    static ProcedureUpdateDownlistEntity_c fromJson(const Json &j);
    Json toJson() const; // "name", "depict", "link"
    bool operator==(const ProcedureUpdateDownlistEntity_c &) const = default;
};

// One version of the application as the service describes it. 100 means yes in
// `important` and `necessary`; other values mean no.
struct ProcedureUpdateEntity_c {
    static constexpr qint64 yes = 100;
    static constexpr qint64 no = 200;

    QString name;
    qint64 version = -1;
    QString version_str;
    QString type = QStringLiteral("android");
    QString branch = QStringLiteral("Main");
    qint64 access = -1;
    qint64 important = -1;
    qint64 necessary = -1;
    QString link;
    QList<ProcedureUpdateDownlistEntity_c> downlist;
    QString depict;
    QString log;
    qint64 created_time = -1; // seconds since the epoch

    explicit ProcedureUpdateEntity_c(qint64 necessary_ = -1) : necessary(necessary_) {}

    // A reply's record: a missing "type" reads "windows". A value of the wrong kind
    // throws (the call then counts as failed). "downlist" is a text holding a JSON
    // array; one that does not decode keeps the entries read so far and is logged.
    static ProcedureUpdateEntity_c fromJson(const Json &j);
    Json toJson() const;
    // The JSON text of the download entries, as the add-version call sends it.
    QString downlistText() const;
    bool isImportant() const { return important == yes; }
    bool operator==(const ProcedureUpdateEntity_c &) const = default;
};

// A notice to all users; `content` is Markdown.
struct ProcedureNoticeEntity_c {
    qint64 id = -1;
    QString title;
    QString content;
    qint64 created_time = -1;

    static ProcedureNoticeEntity_c fromJson(const Json &j);
    bool operator==(const ProcedureNoticeEntity_c &) const = default;
};
