/*
 * Keeps a row's payload text and its bookkeeping times in memory. updateData replaces the payload,
 * then stamps only the times its flags ask for, and every default time comes from now().
 */
#include "database/sql/entity_db_base.h"

#include "quillon/util/clock.h"
#include "quillon/util/json.h"

MyEntityDBBase::MyEntityDBBase(std::optional<qint64> changeTime_, std::optional<qint64> createdTime_,
    std::optional<QString> data_, std::optional<qint64> syncTime_, qint64 useNum_, std::optional<qint64> useTime_)
    : createdTime(createdTime_ ? createdTime_ : std::optional<qint64>(now()))
    , changeTime(changeTime_)
    , useTime(useTime_)
    , useNum(useNum_)
    , syncTime(syncTime_)
    , data(std::move(data_))
{
}

qint64 MyEntityDBBase::now()
{
    // The division drops the remainder: 1999 microseconds give 1 millisecond.
    return Clock::get().nowUs() / 1000;
}

void MyEntityDBBase::updateData(
    std::optional<QString> newData, bool flushSyncTime, bool flushChangeTime, std::optional<qint64> time)
{
    // An absent newData clears the payload rather than keeping the old one; rows that hold their
    // text elsewhere rely on this.
    data = std::move(newData);
    if (flushChangeTime)
        updateChangerTime();
    // The given time reaches only the sync stamp, and is ignored without flushSyncTime.
    if (flushSyncTime)
        updateSyncTime(time);
}

void MyEntityDBBase::updateSyncTime(std::optional<qint64> time)
{
    syncTime = time ? *time : now();
}

void MyEntityDBBase::updateChangerTime()
{
    changeTime = now();
}

void MyEntityDBBase::addUseData()
{
    ++useNum;
    updateUseTime();
}

void MyEntityDBBase::updateUseTime()
{
    useTime = now();
}

Json MyEntityDBBase::toJson() const
{
    Json j = Json::object();
    j["createdTime"] = createdTime.value_or(-1);
    j["changeTime"] = changeTime.value_or(-1);
    j["useTime"] = useTime.value_or(-1);
    j["useNum"] = useNum;
    j["syncTime"] = syncTime.value_or(-1);
    j["data"] = data.value_or(QString());
    return j;
}
