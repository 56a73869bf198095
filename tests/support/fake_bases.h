#pragma once

#include "fakes/fake_service.h"

#include <QByteArray>
#include <QList>
#include <QPair>

// Points the programs a test starts (a journey's, a child process) at loopback fakes:
// each outside base address the program reads from its environment names a fake for as
// long as this lives; what the variables held before comes back after.
class FakeBases {
public:
    FakeBases() = default;
    FakeBases(const FakeBases &) = delete;
    FakeBases &operator=(const FakeBases &) = delete;
    ~FakeBases()
    {
        for (auto it = m_before.crbegin(); it != m_before.crend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
        }
    }

    void point(const char *variable, const QString &base)
    {
        m_before.append({QByteArray(variable), qEnvironmentVariableIsSet(variable) ? qgetenv(variable) : QByteArray()});
        qputenv(variable, base.toUtf8());
    }
    // The video site's four hosts, all on one fake (FakeVideoSite).
    void videoSite(const FakeService &site)
    {
        for (const char *name : {"WAVENEST_BILI_API_BASE", "WAVENEST_BILI_WWW_BASE", "WAVENEST_BILI_LOGIN_BASE",
                                 "WAVENEST_BILI_SPACE_BASE"})
            point(name, site.baseUrl());
    }
    void aliDrive(const FakeService &drive) { point("WAVENEST_ALIDRIVE_BASE", drive.baseUrl()); }
    void baiduPan(const FakeService &drive) { point("WAVENEST_BAIDUPAN_BASE", drive.baseUrl()); }

private:
    QList<QPair<QByteArray, QByteArray>> m_before; // a null value: the variable was not set
};
