#pragma once

#include <QtGlobal>

#include <random>

// The process-wide pseudo-random source. Unseeded runs draw from the system's
// entropy; tests seed it so that random play is reproducible.
class MyRandom {
public:
    static MyRandom &get();
    void seed(quint64 s) { m_engine.seed(s); }

    int nextInt(int max);          // 0 <= n < max; max must be positive
    qint64 nextInt64(qint64 max);  // 0 <= n < max
    double nextDouble();           // 0 <= x < 1
    bool nextBool();
    // The engine itself, for the standard algorithms (std::shuffle).
    std::mt19937_64 &engine() { return m_engine; }

private:
    MyRandom();
    std::mt19937_64 m_engine;
};
