/*
 * Keeps a setting's current and default value, and decides at load which stored texts replace the
 * current one.
 */
#pragma once

// The bodies of MyStoreSetting<T>. Include only in the .cpp that instantiates the
// value types a store uses, next to their MySettingCodec:
//     template class MyStoreSetting<MyVolumeFadeType_e>;

#include "quillon/store/store.h"
#include "quillon/store/store_setting.h"

// m_value copies the argument before m_default moves from it; the reverse member order would copy
// a moved-from value.
template<class T>
MyStoreSetting<T>::MyStoreSetting(MyStore *owner, qint64 key, T defaultValue, MyStoreSettingLoad_e load)
    : MyStoreSettingBase(owner, key, load)
    , m_value(defaultValue)
    , m_default(std::move(defaultValue))
{
}

template<class T>
bool MyStoreSetting<T>::assign(T value)
{
    if (value == m_value)
        return false;
    m_value = std::move(value);
    sendChanged();
    return true;
}

template<class T>
void MyStoreSetting<T>::set(T value)
{
    // An equal value skips only the property's notice; the store's notice and the row write still
    // happen.
    assign(std::move(value));
    updateAndWrite();
}

template<class T>
void MyStoreSetting<T>::loadWith(Apply apply)
{
    m_apply = std::move(apply);
}

template<class T>
std::optional<QString> MyStoreSetting<T>::text() const
{
    return MySettingCodec<T>::text(m_value);
}

template<class T>
void MyStoreSetting<T>::applyLoaded(const std::optional<QString> &text)
{
    std::optional<T> v;
    if (text) {
        v = MySettingCodec<T>::value(*text);
        if (!v)
            warnUnreadable(*text);
    }
    // Reached without a value when there is no row or its text does not parse. Only Always goes
    // on, with the default rather than the current value.
    if (!v) {
        if (loadPolicy() != MyStoreSettingLoad_e::Always)
            return;
        v = m_default;
    } else if (loadPolicy() == MyStoreSettingLoad_e::IfChanged && *v == m_value) {
        return;
    }
    // assign() writes no row, so a load without `apply` leaves storage as it was.
    if (m_apply)
        m_apply(*v);
    else
        assign(std::move(*v));
}
