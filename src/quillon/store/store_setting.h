#pragma once

#include "quillon/util/setting_codec.h"

#include <QHash>
#include <QMetaMethod>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class MyStore;

// A store's value kept in one settings row, declared once beside its property:
//
//     WVN_SETTING_PROPERTY(bool, enableMv)
//     MyStoreSetting<bool> enableMv{this, WvnSettingKey::EnableMv, true, &AudioStore::enableMvChanged};
//
// The store loads all of its settings with one read (MyStore::loadSettings), a setter
// ends with enableMv.set(v) (the value, the property's notice, the store's notice, the
// row written without waiting), and views bind the property. The row's text is
// MySettingCodec<T>'s; the value types in use are instantiated in a .cpp
// (store_setting_impl.h).

// The property of a setting that views bind: `name` read through get_<name>() and
// announced by <name>Changed(), the signal the setting sends. Place it in a public
// section beside the setting. A type with a comma needs an alias.
#define WVN_SETTING_PROPERTY(Type, name)                                                                      \
    Q_PROPERTY(Type name READ get_##name NOTIFY name##Changed)                                                \
    Type get_##name() const { return name; }                                                                  \
    Q_SIGNAL void name##Changed();

// Which stored values reach the setting at load.
enum class MyStoreSettingLoad_e {
    IfChanged, // a stored value that parses and differs from the current one
    Always,    // the stored value, or the default when none parses (a value that must reach an engine)
    WhenStored, // a stored value that parses, even when it equals the current one (a setter that writes it back)
};

// What one read of a store's settings gave.
class MySettingRows {
public:
    // The value text of a key's row; none for a missing row, a row without value, a key
    // that was not read, or a failed read.
    std::optional<QString> text(qint64 key) const;
    // Whether the key's row exists, with or without a value.
    bool exists(qint64 key) const { return m_texts.contains(key) || m_empty.contains(key); }
    bool isRead() const { return m_read; }

private:
    friend class MyStore;
    QHash<qint64, QString> m_texts;
    QSet<qint64> m_empty; // rows without value
    bool m_read = false;
};

class MyStoreSettingBase {
public:
    MyStoreSettingBase(const MyStoreSettingBase &) = delete;
    MyStoreSettingBase &operator=(const MyStoreSettingBase &) = delete;

    qint64 key() const { return m_key; }

    // Writes the row of the current value; the task ends with the write (true when it
    // was stored). Writes of one store are stored in the order they were started.
    QCoro::Task<bool> save() const;
    // After a change in place (edit()): the property's notice, the store's notice and
    // the row written; the task ends with the write.
    QCoro::Task<bool> commit();

protected:
    MyStoreSettingBase(MyStore *owner, qint64 key, MyStoreSettingLoad_e load);
    ~MyStoreSettingBase();

    void setChangedSignal(const QMetaMethod &signal) { m_changed = signal; }
    MyStoreSettingLoad_e loadPolicy() const { return m_load; }
    // The property's change signal.
    void sendChanged() const;
    // The store's notice and the row written without waiting.
    void updateAndWrite() const;
    // A stored text that does not read as a value: one warning; the setting keeps its value.
    void warnUnreadable(const QString &text) const;

private:
    friend class MyStore;
    // The row's text for the current value; none deletes the row.
    virtual std::optional<QString> text() const = 0;
    // Applies the text read at load (none: no row, or the read failed).
    virtual void applyLoaded(const std::optional<QString> &text) = 0;

    MyStore *m_owner;
    qint64 m_key;
    MyStoreSettingLoad_e m_load;
    QMetaMethod m_changed;
};

template<class T>
class MyStoreSetting final : public MyStoreSettingBase {
public:
    using Apply = std::function<void(const T &)>;

    // A setting of `owner` in row `key`, holding `defaultValue` until it is loaded or set.
    MyStoreSetting(MyStore *owner, qint64 key, T defaultValue,
                   MyStoreSettingLoad_e load = MyStoreSettingLoad_e::IfChanged);
    // The same, sending `changed` (the signal of the setting's property) on every change.
    template<class Owner>
    MyStoreSetting(Owner *owner, qint64 key, T defaultValue, void (Owner::*changed)(),
                   MyStoreSettingLoad_e load = MyStoreSettingLoad_e::IfChanged)
        : MyStoreSetting(owner, key, std::move(defaultValue), load)
    {
        setChangedSignal(QMetaMethod::fromSignal(changed));
    }

    const T &value() const { return m_value; }
    operator const T &() const { return m_value; }
    const T *operator->() const { return &m_value; }
    const T &defaultValue() const { return m_default; }

    // The value alone, with the property's notice when it changed; true when it changed.
    bool assign(T value);
    // A setter's common tail: assign, the store's notice, and the row written without waiting.
    void set(T value);
    // The value to change in place (a field of a record); follow with commit().
    T &edit() { return m_value; }
    // At load a stored value goes through `apply` (the store's setter, which applies it
    // and writes it back) instead of a quiet assign.
    void loadWith(Apply apply);

private:
    std::optional<QString> text() const override;
    void applyLoaded(const std::optional<QString> &text) override;

    T m_value;
    T m_default;
    Apply m_apply;
};
