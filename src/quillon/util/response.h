#pragma once

#include "quillon/util/json.h"

#include <QHash>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

class MyNetResponse_c;

// The service's reply envelope {code, data, tip}.
class MyResponse_c {
public:
    int code = -1;          // 2000 and 2777 are success; -1: no usable reply
    Json data = Json::object(); // never null
    QString tip;

    MyResponse_c() = default;
    MyResponse_c(int c, Json d, QString t)
        : code(c)
        , data(std::move(d))
        , tip(std::move(t))
    {
    }

    // The envelope of a response, parsed once and kept on the response; never fails.
    static std::shared_ptr<const MyResponse_c> fromResp(const std::shared_ptr<MyNetResponse_c> &resp);
    // Logs a text that is not a JSON object and gives code -1; a wrong "code" or "tip" throws.
    static MyResponse_c fromJsonStr(const QString &text);
    // Throws Json::type_error when "code" is not an integer or "tip" not a text.
    static MyResponse_c fromJson(const Json &map);

    bool isSuccess(bool checkDataNotEmpty = false, bool checkDataNotNull = false) const;
    // The failure lies outside the service: transport, timeout, unreadable reply.
    bool isFaild_external() const { return code == -1; }

    QString toString() const; // "code; data; tip"
};

// Code-to-message table: the shared one and the ones a call brings.
class MyErrTipStr_c {
public:
    MyErrTipStr_c() = default;
    MyErrTipStr_c(std::initializer_list<std::pair<const int, QString>> entries);

    // The shared table with every common code.
    static const MyErrTipStr_c &shared();

    void addAll(const QHash<int, QString> &entries);
    std::optional<QString> get(int code) const;
    std::optional<QString> tryGet(int code, const QString &tip) const;
    QString mustGet(int code, const QString &tip) const;
    int size() const { return int(m_map.size()); }

private:
    QHash<int, QString> m_map;
};
