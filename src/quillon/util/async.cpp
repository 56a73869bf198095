#include "quillon/util/async.h"

#include "quillon/util/logger.h"

#include <QString>

namespace {

template<typename T>
QCoro::Task<> runDetached(QCoro::Task<T> task, const char *what)
{
    try {
        co_await std::move(task);
    } catch (const WvnObjectGone &e) {
        MyLogger::global().info(MyLogItem(QString::fromUtf8(what), {QString::fromUtf8(e.what())}));
    } catch (const std::exception &e) {
        MyLogger::global().severe(MyLogItem(QString::fromUtf8(what), {QString::fromUtf8(e.what())}));
    } catch (...) {
        MyLogger::global().severe(MyLogItem(QString::fromUtf8(what), {QStringLiteral("unknown exception")}));
    }
}

} // namespace

template<typename T>
void detach(QCoro::Task<T> task, const char *what)
{
    // the wrapper is eager and owns its frame; dropping its handle lets it run on
    runDetached(std::move(task), what);
}

template void detach<void>(QCoro::Task<void>, const char *);
template void detach<bool>(QCoro::Task<bool>, const char *);
template void detach<int>(QCoro::Task<int>, const char *);
template void detach<QString>(QCoro::Task<QString>, const char *);
