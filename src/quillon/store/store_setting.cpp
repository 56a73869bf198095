/*
 * Registers each setting with its owner store and carries a change outwards: the property's
 * notice, the store's notice, then the row write.
 */
#include "quillon/store/store_setting_impl.h"

#include "quillon/util/async.h"
#include "quillon/util/logger.h"
#include "quillon/util/setting_keys.h"
#include "quillon/util/settings_rows.h"

std::optional<QString> MySettingRows::text(qint64 key) const
{
    const auto it = m_texts.constFind(key);
    if (it == m_texts.cend())
        return std::nullopt;
    return *it;
}

MyStoreSettingBase::MyStoreSettingBase(MyStore *owner, qint64 key, MyStoreSettingLoad_e load)
    : m_owner(owner)
    , m_key(key)
    , m_load(load)
{
    // The owner's list must outlive the setting. Members of a derived store meet this: they are
    // built after the base's list and destroyed before it.
    m_owner->m_settings.push_back(this);
}

MyStoreSettingBase::~MyStoreSettingBase()
{
    m_owner->m_settings.removeOne(this);
}

void MyStoreSettingBase::sendChanged() const
{
    if (m_changed.isValid())
        m_changed.invoke(m_owner, Qt::DirectConnection);
}

QCoro::Task<bool> MyStoreSettingBase::save() const
{
    ISettingsRowsPort *rows = ISettingsRowsPort::get();
    if (!rows)
        co_return false;
    // the text is taken and the write queued now, before the first wait
    auto write = rows->setRow(m_key, text());
    // Nothing of the setting is read after this wait, only the pending write held in the
    // coroutine's frame.
    co_return co_await write;
}

QCoro::Task<bool> MyStoreSettingBase::commit()
{
    // The notices run first and directly, so if a handler changes the value again, save() writes
    // the newer one.
    sendChanged();
    m_owner->update();
    return save();
}

void MyStoreSettingBase::updateAndWrite() const
{
    // While the store is loading this sends nothing, yet the row is still written.
    m_owner->update();
    detach(save(), "MyStoreSetting.save");
}

void MyStoreSettingBase::warnUnreadable(const QString &text) const
{
    // a row that holds credentials is named, never shown
    const QString shown = WvnSettingKeys::isProtected(m_key) ? QStringLiteral("(protected)") : text.left(200);
    MyLogger::global().warning(MyLogItem(QStringLiteral("设置读取失败"), {QString::number(m_key), shown}));
}

template class MyStoreSetting<bool>;
template class MyStoreSetting<int>;
template class MyStoreSetting<qint64>;
template class MyStoreSetting<double>;
template class MyStoreSetting<QString>;
template class MyStoreSetting<std::optional<int>>;
