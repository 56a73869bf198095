#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

class QQmlEngine;
class QJSEngine;

// Design units become logical pixels through one screen factor. The application's
// root view sets the factor and the window's logical size; QML reads MyScale.u(n).
class MyScale : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double factor READ factor NOTIFY changed)
    Q_PROPERTY(double windowWidth READ windowWidth NOTIFY changed)
    Q_PROPERTY(double windowHeight READ windowHeight NOTIFY changed)
public:
    static MyScale &get();
    static MyScale *create(QQmlEngine *, QJSEngine *);

    double factor() const { return m_factor; }
    double windowWidth() const { return m_width; }
    double windowHeight() const { return m_height; }

    // n design units in logical pixels
    Q_INVOKABLE double u(double n) const { return n * m_factor; }
    // a corner radius: the scaled value truncated to whole pixels
    Q_INVOKABLE double r(double n) const { return double(qint64(n * m_factor)); }

    void setFactor(double factor);
    void setWindowSize(double width, double height);

signals:
    void changed();

private:
    MyScale() = default;
    double m_factor = 1.0;
    double m_width = 0;
    double m_height = 0;
};
