#pragma once

#include "quillon/util/logger.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class MyLogger;

// One named step of start-up.
struct WvnStartStep {
    QString name;
    std::function<QCoro::Task<>()> run;
};

// What became of one step.
struct WvnStepOutcome {
    QString name;
    bool ok = true;
    QString error; // what the step threw
};

// Runs start-up steps in order, each awaited and logged. Errors are values here:
// a step that throws is logged SEVERE with its name and what it threw.
class WvnStartSteps {
public:
    // Every step runs, whatever the ones before it did.
    static QCoro::Task<QList<WvnStepOutcome>> runAll(QList<WvnStartStep> steps, const MyLogger &log);
    // Stops at the first failure and gives it; none when every step ran.
    static QCoro::Task<std::optional<WvnStepOutcome>> runUntilFailure(QList<WvnStartStep> steps, const MyLogger &log);

    static QStringList names(const QList<WvnStartStep> &steps);
};
