#pragma once

#include "fakes/fake_service.h"

#include <QHash>
#include <QString>

// The two cloud drives' download-link endpoints on a FakeService.
class FakeDrives {
public:
    static constexpr const char *aliDownloadPath = "/adrive/v1.0/openFile/getDownloadUrl";
    static constexpr const char *baiduMetasPath = "/rest/2.0/xpan/multimedia";

    explicit FakeDrives(FakeService &service);

    // AliDrive: the Authorization a request must carry, and the answer's URL and expiry.
    QString aliAuthorization = QStringLiteral("Bearer ali-token");
    QString aliUrl = QStringLiteral("https://ali.example.test/file?sig=1");
    QString aliExpiration = QStringLiteral("2030-01-01T00:00:00.000Z");
    // Baidu Pan: the access token a request must carry, the dlink of each file id.
    QString baiduToken = QStringLiteral("baidu-token");
    QHash<qint64, QString> baiduLinks;

private:
    FakeService &m_service;
};
