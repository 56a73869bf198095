#pragma once

#include "entity/webdav_entity.h"
#include "quillon/manager/route.h"
#include "quillon/util/async.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <optional>

class WebdavStore;

// "添加Webdav" and "修改Webdav": the inputs, the access switch and its note, the
// connection test (only the answer for the link still typed is shown) and the save
// with its checks and white-space questions. Made by its route while its page is
// pushed, over the connections' store and the navigator whose top page it closes.
class WvnWebdavForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QVariant routeArgument READ routeArgument WRITE setRouteArgument)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QString link READ link WRITE setLink NOTIFY changed)
    Q_PROPERTY(QString username MEMBER m_username NOTIFY changed)
    Q_PROPERTY(QString passwd MEMBER m_passwd NOTIFY changed)
    Q_PROPERTY(QString pem MEMBER m_pem NOTIFY changed)
    Q_PROPERTY(int access READ access WRITE setAccess NOTIFY changed)
    Q_PROPERTY(QString accessNote READ accessNote NOTIFY changed)
    Q_PROPERTY(bool nameWellFormed READ nameWellFormed NOTIFY changed)
    Q_PROPERTY(bool linkWellFormed READ linkWellFormed NOTIFY changed)
    Q_PROPERTY(QString testedLink READ testedLink NOTIFY testChanged)
    Q_PROPERTY(QString testStatus READ testStatus NOTIFY testChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    // What the save asks the user; tests answer it themselves.
    using AskFn = std::function<QCoro::Task<bool>(QString title, QString text)>;

    WvnWebdavForm(WebdavStore *store, MyRoute_c *navigator, QObject *parent = nullptr);

    // A connection id: the edit page of that record; none: the add page.
    QVariant routeArgument() const { return m_arg; }
    void setRouteArgument(const QVariant &arg);
    void setRecord(const WebdavEntity_c &record, bool editing);
    bool editing() const { return m_editing; }
    QString title() const { return m_editing ? QStringLiteral("修改Webdav") : QStringLiteral("添加Webdav"); }
    QString link() const { return m_link; }
    void setLink(const QString &v);
    int access() const { return int(m_record.access); }
    void setAccess(int v);
    QString accessNote() const { return accessNoteOf(m_record.access); }
    bool nameWellFormed() const { return !m_name.isEmpty() && m_name.size() <= 2000; }
    bool linkWellFormed() const;
    QString testedLink() const { return m_testedLink; }
    QString testStatus() const { return m_testStatus; }
    bool busy() const { return m_busy; }
    const WebdavEntity_c &record() const { return m_record; }

    static QString accessNoteOf(qint64 access);
    static QString accessTag(qint64 access); // "公开", "私有", or empty
    // The first field that breaks its rule, as its toast; none when all pass.
    std::optional<QString> firstBadField() const;
    // The names of the fields holding white space, in the order they are asked about.
    QStringList spacedFields() const;

    AskFn ask;
    // The navigator whose top page this form is.
    void setNavigator(MyRoute_c *navigator) { m_place.take(*navigator); }

    Q_INVOKABLE void test();
    QCoro::Task<> testDo();
    Q_INVOKABLE void submit();
    QCoro::Task<bool> save();

signals:
    void changed();
    void testChanged();
    // saved: the form's own page closes with this result (true)
    void finished(const QVariant &result);

private:
    QPointer<WebdavStore> m_store;
    MyRoutePlace m_place; // the page this form closes
    QVariant m_arg;
    bool m_editing = false;
    WebdavEntity_c m_record;
    QString m_name, m_link, m_username, m_passwd, m_pem;
    QString m_testedLink, m_testStatus;
    Generation m_testGen;
    bool m_busy = false;
    AliveToken m_alive;
};
