#pragma once

#include <qcoro/qcorotask.h>

#include <utility>

// Waits for a task or any awaitable (a database operation) on a nested event loop.
template<class A> decltype(auto) wait(A &&awaitable)
{
    return QCoro::waitFor(std::forward<A>(awaitable));
}
