#include "quillon/util/event.h"

#include "quillon/util/json.h"
#include "quillon/util/logger.h"

void logEventLineError(const QString &what)
{
    MyLogger::global().severe(MyLogItem(QStringLiteral("MyEventLine_c handler error"), {what}));
}

bool MyStoredJson::isObject(const Json &stored)
{
    return stored.is_object();
}

std::optional<QString> MyStoredJson::nonEmptyText(const Json &stored)
{
    if (!stored.is_string())
        return std::nullopt;
    QString text = stored.get<QString>();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QCoro::Task<bool> MyEventRepeat_c::notify()
{
    ++m_count;
    m_reset.cancel();
    if (m_running || m_count < 2) {
        m_reset.start(windowMs, [this] { m_count = 0; });
        co_return false;
    }
    m_running = true;
    // The holder may be destroyed while the action runs: the action runs from this
    // frame's own copy, and the flags are cleared only while the holder lives.
    // A failing action must not leave the detector stuck either.
    struct Reset {
        MyEventRepeat_c *self;
        AliveToken::Watch alive;
        ~Reset()
        {
            if (!alive)
                return;
            self->m_count = 0;
            self->m_running = false;
        }
    } reset{this, m_alive.watch()};
    const auto action = m_action;
    auto running = action();
    co_await running;
    co_return true;
}
