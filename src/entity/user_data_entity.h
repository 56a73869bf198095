#pragma once

#include "entity/tokens.h"
#include "quillon/util/src.h"

#include <QString>
#include <optional>

// A user account of the service: the signed-in user, or another user that a page shows.
struct UserDataEntity_c {
    qint64 uid = -1; // -1: nobody signed in
    QString name;
    QString passwd; // kept for the silent sign-in; a credential
    qint64 state = -1;
    qint64 usid = -1;
    QString phone;
    QString email;
    qint64 created_time = -1;
    MySrcPlain_c icon;
    QString motto;
    qint64 sex = -1; // 1 male, 2 female
    qint64 birthday = -1;
    qint64 level = 0;
    qint64 experience = 0;
    bool has_tag_qq = false;
    bool has_tag_wx = false;
    qint64 listen_len = 0;
    qint64 createPlayList_num = 0;
    qint64 starPlayList_num = 0;
    qint64 createSongNum = 0;
    qint64 createLyricNum = 0;
    std::optional<BiliToken_c> biliToken; // "token_bili"
    std::optional<AliDriveToken_c> alidriveToken; // "token_alidrive"
    std::optional<BaiduPanToken_c> baiduPanToken; // "token_baidupan"

    static MySrcPlain_c iconFrom(const QString &iconStr) { return MySrcPlain_c::fromString(iconStr); }

    static UserDataEntity_c fromJson(const Json &map); // a value of the wrong type throws
    // Merges newer information into a record; a value of the wrong type throws and
    // leaves the record unchanged.
    static void cFromJson(const Json &map, UserDataEntity_c &record);
    // Decodes and merges; false (logged, the record unchanged) on any error.
    static bool cFromJsonStr(const QString &text, UserDataEntity_c &record);
    Json toJson() const; // tokens as JSON texts, present only when held

    // The record as the user store keeps it: the JSON protected for this user on this
    // machine; none when it cannot be protected (then nothing is stored).
    std::optional<QString> toStoredStr() const;
    // Merges a stored text, protected or a plain JSON text of an older version.
    static bool cFromStoredStr(const QString &stored, UserDataEntity_c &record);

    bool operator==(const UserDataEntity_c &) const = default;
};
