#pragma once

#include "fakes/fake_service.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// The maker's music cloud on a FakeService: the root directory and the account,
// the directory save, has-file, upload URLs with a presigned PUT (4013 when the
// service stores the file already), play URLs and removal.
class FakeMusicCloud {
public:
    static constexpr const char *rootDirPath = "/api/cloud/rootDir/get";
    static constexpr const char *vipPath = "/api/cloud/vip/get";
    static constexpr const char *setDirPath = "/api/cloud/dir/set";
    static constexpr const char *hasFilePath = "/api/proxy/cloud/hasfile";
    static constexpr const char *uploadUrlPath = "/api/proxy/cloud/upload/geturl";
    static constexpr const char *fileUrlPath = "/api/proxy/cloud/download/geturl";
    static constexpr const char *removePath = "/api/cloud/file/remove";
    static constexpr const char *putPath = "/cloudput";

    explicit FakeMusicCloud(FakeService &service);

    // The directory as last saved (its "files" a JSON text).
    Json dir;
    qint64 hasSize = 10LL << 30;
    // Files the service stores, by fileNameId, and those it lists as "has file".
    QHash<QString, QByteArray> stored;
    bool hasFileHits = false; // has-file answers with the stored file's record
    int putStatus = 200;
    bool putSilent = false; // the PUT is never answered
    int uploadUrlCode = 2000;

    static QString idOf(const QByteArray &bytes);

private:
    FakeReply uploadUrl(const FakeRequest &r);
    FakeReply put(const FakeRequest &r);
    FakeService &m_service;
};
