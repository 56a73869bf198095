#pragma once

#include "quillon/util/setting_keys/service.h"

#include <QString>

#include <qcoro/qcorotask.h>

// Where the maker's service is: four address values, built in and replaceable
// from their settings row or the server settings page.
class MyUrl_e {
public:
    static QString myUrl_host;    // the "Host" header of API calls
    static QString myUrl_origin;  // the "Origin" header of API calls
    static QString myUrl_referer; // the "Referer" header of API calls
    static QString myUrl_prefix;  // put before API paths starting with "/" or "."

    // The service's web origin that the headers of its media links carry; built in.
    static const QString myWebOrigin;

    // The settings row holding {"prefix", "referer", "origin", "host"}.
    static constexpr qint64 rowMyServer = WvnSettingKey::MyServer;

    static const QString refusedText;   // "BaseUrl不符合要求"
    static const QString plainHttpText; // http off this machine
    // Why a base URL cannot be the service's: not "http[s]://…/", no host, a user part,
    // or plain http off this machine (the token and the saved sign-in would cross the
    // network unencrypted). Empty when it can.
    static QString checkBaseUrl(const QString &url);
    // A header value with a control character could add headers of its own.
    static bool isHeaderValue(const QString &value);

    // Replaces the values with the row's (each key it holds and is not null). A row
    // that is not a JSON object, or whose address the check above refuses, is logged
    // and the built-in values stay.
    static QCoro::Task<> initDo();
    // Writes the four current values to the row.
    static QCoro::Task<bool> save_myServer();

    // Back to the built-in values (tests).
    static void resetToDefaults();
};
