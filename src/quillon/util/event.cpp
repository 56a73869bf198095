#include "quillon/util/event.h"

QCoro::Task<bool> MyEventRepeat_c::notify()
{
    ++m_count;
    m_reset.cancel();
    if (m_running || m_count < 2) {
        m_reset.start(windowMs, [this] { m_count = 0; });
        co_return false;
    }
    m_running = true;
    // a failing action must not leave the detector stuck
    struct Reset {
        MyEventRepeat_c *self;
        ~Reset()
        {
            self->m_count = 0;
            self->m_running = false;
        }
    } reset{this};
    co_await m_action();
    co_return true;
}
