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

    // Replaces each value whose key the row holds (and is not null). A row that is
    // not a JSON object is logged and the values stay.
    static QCoro::Task<> initDo();
    // Writes the four current values to the row.
    static QCoro::Task<bool> save_myServer();

    // Back to the built-in values (tests).
    static void resetToDefaults();
};
