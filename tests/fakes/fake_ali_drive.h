#pragma once

#include "fakes/fake_service.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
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
    // every token exchange on the service hands out "access-<n>" / "refresh-<n>"; as the
    // drive does, a refresh token or an authCode works once: used again it is refused
    qint64 lifetimeS = 7200;
    int exchanges = 0;
    QStringList exchangedRefreshTokens;
    QStringList exchangedAuthCodes;
    QStringList refusedExchanges; // the refresh tokens and authCodes refused
    static constexpr const char *exchangePath = "/api/user/aliDrive/refreshAccessToken";

    QHash<QString, File> files;
    QString addFolder(const QString &parent, const QString &name);
    QString addFile(const QString &parent, const QString &name, const QByteArray &content = QByteArray("data"));
    QList<File> childrenOf(const QString &parent) const;
    std::optional<File> byPath(const QString &path) const;
    QString addedId() const { return QStringLiteral("file-%1").arg(m_next); }

    // Listings as the drive can give them: after the first page a cursor that names
    // itself as the next; a folder whose pages never end (each brings new files); a
    // hook that runs before a page is answered (parent, offset), so the folder can
    // change between two pages.
    bool cursorRepeats = false;
    QString endlessFolder;
    std::function<void(const QString &parent, int from)> beforeListing;

    // Answers with 401 this many times to any authorised call, whatever the token.
    int unauthorized = 0;
    QStringList searchQueries;
    int puts = 0;
    QStringList deleted;

    // The QR binding as the drive runs it: the service hands out a code ("sid-1", …)
    // whose qrCodeUrl is a PNG picture of a QR code; the code inside is a link the
    // phone app opens. Opening it scans the code (the status becomes ScanSuccess),
    // confirming on the phone then makes it LoginSuccess with a one-time authCode.
    int qrFailures = 0; // so many code requests fail before one works
    int qrIssued = 0;
    int qrPolls = 0;
    struct QrSession {
        bool scanned = false;
        bool confirmed = false;
        bool expired = false;
        QString authCode;
    };
    QHash<QString, QrSession> qrSessions;
    static QString sidOf(int n) { return QStringLiteral("sid-%1").arg(n); }
    // The link a code's picture holds, and the picture (PNG) at its qrCodeUrl.
    QString qrLink(const QString &sid) const;
    QByteArray qrPicture(const QString &sid) const;
    // The phone app opens a link read off a picture: false for a link that is not a
    // live code's. `confirm` is the user's tap on "确认登录" after the scan.
    bool phoneOpens(const QString &link, bool confirm = false);
    void expireQr(const QString &sid) { qrSessions[sid].expired = true; }

    Json driveInfo;
    Json vipInfo;

private:
    bool authorised(const FakeRequest &r);
    Json item(const File &f) const;
    FakeService &m_service;
    int m_next = 0;
    QHash<QString, QString> m_pending; // upload id -> file id
    QHash<QString, File> m_pendingFiles;
    QSet<QString> m_spent; // refresh tokens and authCodes used once
};
