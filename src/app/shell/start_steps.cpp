/*
 * Runs start-up steps one after another as coroutines. Both runners pass each step through
 * runOne(), which turns an exception into an outcome, so they decide by the `ok` flag alone
 * whether to go on.
 */
#include "app/shell/start_steps.h"
#include "quillon/util/logger.h"

#include <exception>

namespace {

QCoro::Task<WvnStepOutcome> runOne(const WvnStartStep &step, const MyLogger &log)
{
    WvnStepOutcome out;
    out.name = step.name;
    log.config(MyLogItem(QStringLiteral("start step"), {step.name}));
    try {
        // Called inside the try, so a throw before the task is even returned is caught like one
        // from the awaited task.
        auto task = step.run();
        co_await task;
    } catch (const std::exception &e) {
        out.ok = false;
        out.error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        out.ok = false;
        out.error = QStringLiteral("unknown error");
    }
    if (!out.ok)
        log.severe(MyLogItem(QStringLiteral("start step failed"), {step.name, out.error}));
    co_return out;
}

} // namespace

QCoro::Task<QList<WvnStepOutcome>> WvnStartSteps::runAll(QList<WvnStartStep> steps, const MyLogger &log)
{
    QList<WvnStepOutcome> outcomes;
    // The list is taken by value and so lives in the coroutine across each wait; `log` is a
    // reference and must outlive the task.
    for (const WvnStartStep &step : steps) {
        auto one = runOne(step, log);
        outcomes << co_await one;
    }
    co_return outcomes;
}

QCoro::Task<std::optional<WvnStepOutcome>> WvnStartSteps::runUntilFailure(QList<WvnStartStep> steps,
                                                                          const MyLogger &log)
{
    for (const WvnStartStep &step : steps) {
        auto one = runOne(step, log);
        const WvnStepOutcome out = co_await one;
        if (!out.ok)
            co_return out;
    }
    // An empty list ends here too.
    co_return std::nullopt;
}

QStringList WvnStartSteps::names(const QList<WvnStartStep> &steps)
{
    QStringList n;
    for (const auto &s : steps)
        n << s.name;
    return n;
}
