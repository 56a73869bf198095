/*
 * Keeps a list of searched texts in memory and mirrors it to one settings row as a JSON array. The
 * coroutines do the work, and the invokable methods start them detached, dropping their results. A
 * read publishes a latch that adds wait on, so an add extends the stored texts instead of being
 * overwritten by them.
 */
#include "quillon/componets/global/search_history.h"

#include "quillon/util/async.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "quillon/util/settings_rows.h"

#include <QPointer>

namespace {
// The task is a by-value parameter, so the coroutine frame owns it until it has finished.
template<class T> QCoro::Task<> dropHistoryResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}
} // namespace

void MySearchHistory::setKey(qint64 key)
{
    if (key == m_key)
        return;
    m_key = key;
    emit keyChanged();
}

QStringList MySearchHistory::chips() const
{
    QStringList out(m_list.crbegin(), m_list.crend());
    return out;
}

QCoro::Task<> MySearchHistory::loadHistorySearchList()
{
    ISettingsRowsPort *rows = ISettingsRowsPort::get();
    if (!rows || m_key < 0)
        co_return;
    QPointer<MySearchHistory> self(this);
    const auto loaded = std::make_shared<OnceLatch>();
    // Published before the first suspension, so an add made right after load() already finds it.
    // Fire holds its own latch, so a newer read replacing m_loaded cannot keep this one's waiters
    // stuck.
    m_loaded = loaded;
    // the adds waiting for this read go on however it ends
    struct Fire {
        std::shared_ptr<OnceLatch> latch;
        ~Fire() { latch->fire(); }
    } fire{loaded};
    auto reading = rows->getRow(m_key);
    const std::optional<QString> value = co_await reading;
    // The object may be destroyed during the read, so members are touched only after this check. A
    // row without a value leaves the list as it is.
    if (!self || !value)
        co_return;
    Json json;
    try {
        json = JsonHelper::parse(*value);
    } catch (const std::exception &e) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("json 解析错误"), {QString::fromUtf8(e.what())}));
        co_return;
    }
    QStringList list;
    if (json.is_array()) {
        // With 13 stored entries, first is 3 and entries 3 to 12 stay. The size is compared first
        // because the unsigned subtraction would wrap for shorter arrays.
        const std::size_t first = json.size() > std::size_t(keep) ? json.size() - keep : 0;
        for (std::size_t i = first; i < json.size(); ++i)
            list << JsonHelper::toText(json[i]);
    }
    m_list = list;
    emit listChanged();
}

QCoro::Task<bool> MySearchHistory::addDo(QString text)
{
    if (const std::shared_ptr<OnceLatch> loading = m_loaded; loading && !loading->isFired()) {
        QPointer<MySearchHistory> self(this);
        auto waiting = loading->wait();
        co_await waiting;
        if (!self)
            co_return false;
    }
    if (text.isEmpty() || (!m_list.isEmpty() && m_list.last() == text))
        co_return false;
    // Adding a to [a, b, c] gives [b, c, a].
    m_list.removeOne(text);
    m_list << text;
    emit listChanged();
    ISettingsRowsPort *rows = ISettingsRowsPort::get();
    // The list has already changed and been announced; false here says only that nothing was
    // stored.
    if (!rows || m_key < 0)
        co_return false;
    Json array = Json::array();
    for (const QString &t : m_list)
        array.push_back(JsonHelper::toStd(t));
    auto writing = rows->setRow(m_key, JsonHelper::dump(array));
    co_return co_await writing;
}

QCoro::Task<bool> MySearchHistory::clearDo()
{
    m_list.clear();
    emit listChanged();
    ISettingsRowsPort *rows = ISettingsRowsPort::get();
    if (!rows || m_key < 0)
        co_return false;
    auto deleting = rows->setRow(m_key, std::nullopt);
    co_return co_await deleting;
}

void MySearchHistory::load()
{
    detach(loadHistorySearchList(), "MySearchHistory.load");
}

void MySearchHistory::add(const QString &text)
{
    detach(dropHistoryResult(addDo(text)), "MySearchHistory.add");
}

void MySearchHistory::clear()
{
    detach(dropHistoryResult(clearDo()), "MySearchHistory.clear");
}
