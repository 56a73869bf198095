#pragma once
// A single-instance guard that records its claims and delivers later starts on request.

#include "platform/single_instance.h"

struct FakeSingleInstance final : ISingleInstance {
    Claim answer = Claim::First;
    QList<QStringList> claims;
    Claim claim(const QStringList &arguments) override
    {
        claims << arguments;
        return answer;
    }
    void deliver(const QStringList &arguments) { emit received(arguments); }
};
