#pragma once

#include <qcoro/qcorotask.h>

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <utility>

// Waits for a task or any awaitable (a database operation) on a nested event loop.
// A lost answer ends the test with where it waited, not a silent hang until ctest's limit.
template<class A> decltype(auto) wait(A &&awaitable, std::source_location at = std::source_location::current())
{
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [at] {
        std::fprintf(stderr, "wait(): no answer after 300 s at %s:%u\n", at.file_name(), unsigned(at.line()));
        std::fflush(stderr);
        std::abort();
    });
    bound.start(300'000);
    return QCoro::waitFor(std::forward<A>(awaitable));
}
