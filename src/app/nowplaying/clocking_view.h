#pragma once

#include "manager/clocking.h"
#include "quillon/util/async.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

class QQmlEngine;
class QJSEngine;

// The sleep timer's view side: its running-task panel entry (the message store), its
// snack bars and its sheet. Views open the sheet through the singleton MyClocking.
class WvnClockingView final : public QObject, public IClockingViewPort {
    Q_OBJECT
    QML_NAMED_ELEMENT(MyClocking)
    QML_SINGLETON
public:
    static WvnClockingView &get();
    static WvnClockingView *create(QQmlEngine *, QJSEngine *);
    // the sheet's content view
    static QUrl sheetUrl();

    int insertTask(const QString &icon, const QString &message, std::function<void()> onTap) override;
    bool hasTask(int id) const override;
    void setTaskMessage(int id, const QString &message) override;
    void removeTask(int id) override;
    void spreadClose() override;
    void showSnackBar(const QString &title, const QString &message,
                      std::optional<WvnSnackButton_c> button = std::nullopt) override;
    Q_INVOKABLE void showSetClocking() override;

private:
    WvnClockingView() = default;
};

// The sheet's state and actions: the two switches (their stored values applied 100 ms
// after the rows are read), the picked length, the quick choices and the running
// timer's line. Each sheet makes its own; start() reads the rows once.
class WvnClockingSheet : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MyClockingSheet)
    Q_PROPERTY(bool waitSongComplete READ waitSongComplete NOTIFY changed)
    Q_PROPERTY(bool sleepMode READ sleepMode NOTIFY changed)
    Q_PROPERTY(int pickedSeconds READ pickedSeconds NOTIFY changed)
    Q_PROPERTY(bool rowsRead READ rowsRead NOTIFY changed)
    // [{text, seconds}]: "1 小时", "30分钟" and, once read, the last custom length
    Q_PROPERTY(QVariantList quickChoices READ quickChoices NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    // "已有定时: 剩…" of the running timer
    Q_PROPERTY(QString runningText READ runningText NOTIFY changed)
public:
    explicit WvnClockingSheet(QObject *parent = nullptr);
    ~WvnClockingSheet() override;

    bool waitSongComplete() const { return m_wait; }
    bool sleepMode() const { return m_sleep; }
    int pickedSeconds() const { return m_picked; }
    bool rowsRead() const { return m_rowsRead; }
    qint64 customSeconds() const { return m_custom; }
    QVariantList quickChoices() const;
    bool running() const { return WvnClocking_c::to() != nullptr; }
    QString runningText() const;

    // Reads the three rows (once per sheet).
    Q_INVOKABLE void start();
    // A quick choice or "确 定": starts the timer; true (and the sheet closes) when it did.
    Q_INVOKABLE bool choose(int seconds);
    Q_INVOKABLE bool confirm() { return choose(m_picked); }
    Q_INVOKABLE void pick(int seconds);
    // " 取消 " of the running timer's line
    Q_INVOKABLE void cancelRunning();
    Q_INVOKABLE void setWaitSongComplete(bool value);
    Q_INVOKABLE void setSleepMode(bool value);

signals:
    void changed();
    // the timer started: the sheet closes
    void done();

private:
    QCoro::Task<> readRows();

    bool m_wait = false;
    bool m_sleep = false;
    int m_picked = 0;
    bool m_started = false;
    bool m_rowsRead = false;
    qint64 m_custom = 0;
    int m_listener = 0;
    AliveToken m_alive;
};
