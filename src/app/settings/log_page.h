#pragma once

#include "quillon/componets/global/list_store.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/util/async.h"
#include "quillon/util/logger.h"
#include "quillon/util/log_record.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class AudioStore;
class MyRoute_c;
class PlaylistStore;
class SongEntity_c;
class UserStore;

// The records of one log file, newest first, read away from the UI thread. A file
// larger than maxBytes is read from its last maxBytes only (the cut record at the
// front is dropped); bytes that are not UTF-8 and pieces that are no record still
// come back, as text.
struct WvnLogFile_c {
    static constexpr qint64 maxBytes = 8 * 1024 * 1024;

    struct Result {
        QList<MyLogRecord> records;
        bool cut = false;      // only the file's end was read
        QString error;         // the file exists but could not be read
    };
    static Result read(const QString &path, qint64 limit = maxBytes);
    static QCoro::Task<Result> readAsync(QString path, qint64 limit = maxBytes);

    // What a row shows of a record.
    static QString dateText(qint64 ms);     // 2026-01-02
    static QString timeText(qint64 ms);     // 03:04:05.006
    static QString levelColor(int value);   // blue below 900, pink from there
    static QString msgsText(const MyLogRecord &r); // "[a, b]"
    static QStringList msgs(const MyLogRecord &r); // a piece that is no record: its text
};

// "APP日志" ("/setting/hideSetting/log"): the error log or the info log, newest first.
// Each view's file is read on first need and kept; a pull reads it again.
class WvnLogPage : public QObject, public MyListAdapter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MyListBaseStore *list READ list CONSTANT)
    Q_PROPERTY(bool viewType READ viewType NOTIFY viewTypeChanged) // true: the error log
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)          // a read error, or that only the end shows
    Q_PROPERTY(QString dateColor READ dateColor CONSTANT)
public:
    explicit WvnLogPage(QObject *parent = nullptr);
    ~WvnLogPage() override;

    // The two files to show (tests); the logger's otherwise.
    void setPaths(QString errPath, QString infoPath);
    void setNavigator(MyRoute_c *navigator) { m_navigator = navigator; }
    QString errPath() const;
    QString infoPath() const;

    MyListBaseStore *list() const { return m_list.get(); }
    const QList<MyLogRecord> &rows() const { return m_list->list(); }
    bool viewType() const { return m_viewType; }
    QString note() const { return m_note; }
    static QString dateColor() { return WvnLogFile_c::levelColor(0); }

    // Shows the page's first view (the error log).
    Q_INVOKABLE void start();
    Q_INVOKABLE void setViewType(bool isError);
    QCoro::Task<> setViewTypeDo(bool isError);
    // Reads one file again and stores its records for that view.
    QCoro::Task<QList<MyLogRecord>> reload(bool isError);

    // --- the list's hooks
    MyListHooks_c hooks() const override;
    void onItemTap(int index) override;
    QCoro::Task<bool> onReflush() override;
    QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit) override;

    // The details sheet's values of one record.
    static QVariantMap detailOf(const MyLogRecord &r);

signals:
    void viewTypeChanged();
    void noteChanged();

private:
    void show();
    static QList<MyListRole_c<MyLogRecord>> roles();

    std::unique_ptr<MyListStore<MyLogRecord>> m_list;
    bool m_viewType = true;
    std::optional<QList<MyLogRecord>> m_err;
    std::optional<QList<MyLogRecord>> m_info;
    QString m_errNote;
    QString m_infoNote;
    QString m_note;
    QString m_errPath;
    QString m_infoPath;
    MyRoute_c *m_navigator = nullptr;
    Generation m_reading;
    AliveToken m_alive;
};

// "隐藏设置" ("/setting/hideSetting"): the developer's pages. The rows are made once,
// with the page; "后台管理" only for the administrator signed in at that moment.
class WvnHideSettingPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MySimpleListController *controller READ controller CONSTANT)
public:
    static constexpr qint64 adminUid = 1000000;

    // The rows for the user signed in, opening routes of `navigator`; the sheet shows
    // the playlist store's song as the audio store plays it.
    WvnHideSettingPage(UserStore *user, PlaylistStore *playlist, AudioStore *audio, MyRoute_c *navigator,
        QObject *parent = nullptr);
    // The rows for a user (tests give the uid).
    void build(qint64 uid);
    MySimpleListController *controller() { return m_controller; }

    // The playback information sheet's lines ({text, title}), of this moment;
    // credentials in them (a source's address) are blanked.
    QVariantList playInfoLines() const;
    static QVariantList playInfoLines(const SongEntity_c *song, const AudioStore *audio);


private:
    void open(const QString &route);
    MySimpleListController *m_controller;
    QPointer<PlaylistStore> m_playlist;
    QPointer<AudioStore> m_audio;
    QPointer<MyRoute_c> m_navigator;
};
