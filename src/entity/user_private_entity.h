#pragma once

#include "quillon/util/json_fwd.h"

#include <QString>

#include <optional>

// The saved sign-in: who signed in, the password of the silent sign-in and the
// session token. Every field but uid and name is a credential.
struct UserPrivateEntity_c {
    qint64 uid = -1;
    QString name;
    QString passwd;
    std::optional<QString> jwt;

    static UserPrivateEntity_c fromJson(const Json &map); // a value of the wrong type throws
    // Logs (the error only: the text holds credentials) and gives the defaults on any error.
    static UserPrivateEntity_c fromJsonStr(const QString &text);
    Json toJson() const; // {"uid", "name", "passwd", "jwt"}

    bool operator==(const UserPrivateEntity_c &) const = default;
};
