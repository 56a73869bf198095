#pragma once

#include <QHash>
#include <QString>

// What the operating system says about itself, for the client information the
// service receives.
struct OsVersionInfo {
    int majorVersion = 0; // kernel version numbers on Linux
    int minorVersion = 0;
    int buildNumber = 0;
    QString kernelRelease; // uname -r
    QString kernelVersion; // uname -v
    QString productName;   // os-release PRETTY_NAME
    QString versionId;     // os-release VERSION_ID
    QString codename;      // os-release VERSION_CODENAME
    QString deviceId;      // an id of this machine for this program only; empty when unknown
};

class DeviceInfo {
public:
    // Reads os-release and uname; blocking file reads, run it off the UI thread.
    static OsVersionInfo read();

    // "linux" or "windows": the platform the program runs on, as the service names it.
    static QString systemType();

    // The fields of an os-release text (shell-style quoting).
    static QHash<QString, QString> parseOsRelease(const QString &text);
    // Kernel version numbers from a release text such as "6.1.0-18-amd64".
    static void parseKernelRelease(const QString &release, OsVersionInfo &into);
    // A stable id derived from the machine id that cannot be turned back into it:
    // the machine id must not be handed to others as it is.
    static QString appSpecificId(const QByteArray &machineIdHex);
};
