#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

// Fires once; steps wait for it. Held by a shared pointer by the step that fires it
// and by those that wait, it outlives whoever started them.
class OnceLatch : public QObject {
    Q_OBJECT
public:
    void fire();
    bool isFired() const { return m_fired; }
    QCoro::Task<> wait();
signals:
    void fired();
private:
    bool m_fired = false;
};
