#pragma once

#include "fakes/fake_service.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The first cloud drive's open API on a FakeService (point WAVENEST_ALIDRIVE_BASE at it
// with pointBaseHere), with the maker's service calls for its tokens and QR codes on
// the same port: list with markers, search, get by path, create → one-part PUT →
// complete (rapid upload by SHA-1), rename, delete, download URLs, drive and
// membership info, QR status. Requests without "Bearer <accessToken>" get 401.
class FakeAliDrive {
public:
    struct File {
        QString id;
        QString parent;
        QString name;
        bool folder = false;
        QByteArray content;
        QString category = QStringLiteral("audio");
        std::optional<QString> artist; // the audio meta's artist
    };

    explicit FakeAliDrive(FakeService &service);

    void pointBaseHere() const;
    static void clearBase();

    QString driveId = QStringLiteral("drive-1");
    QString accessToken = QStringLiteral("access-1");
    // every token exchange on the service hands out "access-<n>" / "refresh-<n>"
    qint64 lifetimeS = 7200;
    int exchanges = 0;
    QStringList exchangedRefreshTokens;
    QStringList exchangedAuthCodes;

    QHash<QString, File> files;
    QString addFolder(const QString &parent, const QString &name);
    QString addFile(const QString &parent, const QString &name, const QByteArray &content = QByteArray("data"));
    QList<File> childrenOf(const QString &parent) const;
    std::optional<File> byPath(const QString &path) const;
    QString addedId() const { return QStringLiteral("file-%1").arg(m_next); }

    // Answers with 401 this many times to any authorised call, whatever the token.
    int unauthorized = 0;
    QStringList searchQueries;
    int puts = 0;
    QStringList deleted;

    // The QR binding: the codes handed out ("sid-1", …) and what each poll answers in
    // turn (the last repeats); a status of "" is a failed poll (status 500).
    int qrFailures = 0; // so many code requests fail before one works
    int qrIssued = 0;
    QList<std::pair<QString, QString>> qrStatuses{{QStringLiteral("WaitLogin"), QString()}};
    int qrPolls = 0;

    Json driveInfo;
    Json vipInfo;

private:
    bool authorised(const FakeRequest &r);
    Json item(const File &f) const;
    FakeService &m_service;
    int m_next = 0;
    QHash<QString, QString> m_pending; // upload id -> file id
    QHash<QString, File> m_pendingFiles;
};
