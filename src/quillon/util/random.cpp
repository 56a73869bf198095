/*
 * Draws all numbers from one shared engine, created on first use, so after seeding the order of
 * calls decides the results.
 */
#include "quillon/util/random.h"

MyRandom::MyRandom()
    : m_engine(std::random_device{}())
{
}

MyRandom &MyRandom::get()
{
    static MyRandom r;
    return r;
}

int MyRandom::nextInt(int max)
{
    Q_ASSERT(max > 0);
    // The distribution includes both ends, hence max - 1.
    return std::uniform_int_distribution<int>(0, max - 1)(m_engine);
}

qint64 MyRandom::nextInt64(qint64 max)
{
    Q_ASSERT(max > 0);
    return std::uniform_int_distribution<qint64>(0, max - 1)(m_engine);
}

double MyRandom::nextDouble()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine);
}

bool MyRandom::nextBool()
{
    return nextInt(2) == 1;
}
