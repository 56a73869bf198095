/*
 * A flag answers late waiters; a signal resumes earlier ones.
 */
#include "quillon/util/once_latch.h"

#include <qcoro/qcorosignal.h>

void OnceLatch::fire()
{
    if (m_fired)
        return;
    // Set before emitting, since resumed waiters may re-enter.
    m_fired = true;
    emit fired();
}

QCoro::Task<> OnceLatch::wait()
{
    if (m_fired)
        co_return;
    co_await qCoro(this, &OnceLatch::fired);
}
