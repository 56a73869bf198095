#pragma once

#include "quillon/componets/global/input.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

class AudioStore;

// The page "libmpv 控制台": sets any property of the running player by name. The name
// and the value go to libmpv as two separate texts, never as a command line.
class LibmpvConsole : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MyTextBox *key READ key CONSTANT)
    Q_PROPERTY(MyTextBox *value READ value CONSTANT)
    Q_PROPERTY(QString log READ log NOTIFY logChanged)
public:
    static constexpr int scrollDelayMs = 500;
    static constexpr int scrollMs = 100;
    static const QString separator;

    // Sets the properties of the audio store's engine; without a store a send only logs.
    explicit LibmpvConsole(AudioStore *audio, QObject *parent = nullptr);

    MyTextBox *key() const { return m_key; }
    MyTextBox *value() const { return m_value; }
    QString log() const { return m_log; }

    Q_INVOKABLE void send();
    QCoro::Task<> sendDo();
    Q_INVOKABLE void clear();

signals:
    void logChanged();
    // a send emptied the boxes: the inputs show them again
    void sent();
    // the log view scrolls to its end
    void scrollToEndRequested();

private:
    MyTextBox *m_key;
    MyTextBox *m_value;
    QString m_log;
    ClockTimer m_scroll;
    QPointer<AudioStore> m_audio;
    AliveToken m_alive;
};
