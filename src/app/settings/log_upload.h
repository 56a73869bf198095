#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class MyAsyncTap;

// "上传日志": sends the info log, then the error log, to the maker's object storage,
// emptying each file of what the service now holds. The sheet shows its progress;
// the upload goes on to its end when the sheet closes first.
class WvnLogUpload : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the hidden settings page")
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // the sheet's button: busy while the upload runs, then it closes the sheet
    Q_PROPERTY(MyAsyncTap *doneTap READ doneTap CONSTANT)
public:
    static constexpr qint64 cutAt = 10485760;   // a file this big is cut first
    static constexpr qint64 cutKeep = 10484736; // to its last bytes: 1 KiB under 10 MiB
    static constexpr int startDelayMs = 500;

    explicit WvnLogUpload(QObject *parent = nullptr);

    double progress() const { return m_progress; }
    bool busy() const { return m_busy; }
    QString statusText() const;
    MyAsyncTap *doneTap() const { return m_tap; }

    // Both files, one after the other; any failure stops it where it stands.
    QCoro::Task<> run(QString infoPath, QString errorPath);

    // Opens the sheet and starts the upload of the logger's files half a second later.
    static QCoro::Task<> open();

    // What is sent of a file: cut to its last cutKeep bytes first when it holds cutAt
    // or more. None with the reason when it cannot be read or cut. Blocking.
    static std::optional<QByteArray> take(const QString &path, QString *error);
    // Removes from the file's start the bytes that were sent, keeping what the logger
    // wrote since; leaves a file that no longer starts with them. Blocking.
    static bool dropSent(const QString &path, const QByteArray &sent, QString *error);

signals:
    void changed();
    void closeRequested();

private:
    QCoro::Task<bool> sendOne(QString path, int fileType, double from);
    void setProgress(double p);
    void fail(const QString &why);

    MyAsyncTap *m_tap;
    double m_progress = 0;
    bool m_busy = true;
};
