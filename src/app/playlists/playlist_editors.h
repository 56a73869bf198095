#pragma once

#include "app/shell/home_pages.h"
#include "entity/playlist_entity.h"
#include "quillon/componets/global/button.h"
#include "quillon/componets/global/input.h"
#include "quillon/util/async.h"
#include "quillon/manager/route.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

class MyRoute_c;
class PlaylistStore;

// The two playlist form pages: creating a list ("/playlist/addlist", on the service
// or local) and editing one ("/playlist/editlist", on a copy of the record handed in).
// The form's boxes, the access switch and the cover live here; the action checks the
// form, copies it into the record and creates or saves it. QML lays the form out
// (PlaylistEditorPage.qml). Its route makes it; without the playlist store nothing saves.
class WvnPlaylistEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY changed)
    Q_PROPERTY(QVariant routeArgument READ routeArgument WRITE setRouteArgument)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(bool isLocal READ isLocal NOTIFY changed)
    Q_PROPERTY(MyTextBox *nameBox READ nameBox CONSTANT)
    Q_PROPERTY(MyTextBox *depictBox READ depictBox CONSTANT)
    Q_PROPERTY(MyTextBox *passwdBox READ passwdBox CONSTANT)
    Q_PROPERTY(int access READ access WRITE setAccess NOTIFY changed)
    Q_PROPERTY(QString accessTip READ accessTip NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString pidText READ pidText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // the name's and the note's bounds in UTF-16 units, as the save checks them
    Q_PROPERTY(int nameMax READ nameMaxUnits CONSTANT)
    Q_PROPERTY(int depictMax READ depictMaxUnits CONSTANT)
    Q_PROPERTY(QString passwdRegex READ passwdRegex CONSTANT)
    Q_PROPERTY(QString nameLabel READ nameLabel CONSTANT)
    Q_PROPERTY(QString passwdLabel READ passwdLabel CONSTANT)
    Q_PROPERTY(MyAsyncTap *tap READ tap CONSTANT)
public:
    static constexpr int nameMax = 50;
    static constexpr int depictMax = 255;

    // Made while its page is pushed: the navigator's top page is the one it closes.
    WvnPlaylistEditor(PlaylistStore *store, MyRoute_c *navigator, QObject *parent = nullptr);
    static int nameMaxUnits() { return nameMax; }
    static int depictMaxUnits() { return depictMax; }

    // Set by the page before its argument: the edit page (true) or the create page.
    bool editing() const { return m_editing; }
    void setEditing(bool on);
    // Create page: a content type (optional). Edit page: the record to edit (copied).
    void setRouteArgument(const QVariant &argument);
    QVariant routeArgument() const { return QVariant::fromValue(m_list); }

    const PlaylistEntity_c &list() const { return m_list; }
    PlayListContentType_e contentType() const { return m_contentType; }
    QString title() const;
    QString buttonText() const;
    bool isLocal() const { return m_contentType == PlayListContentType_e::Local; }
    MyTextBox *nameBox() { return &m_name; }
    MyTextBox *depictBox() { return &m_depict; }
    MyTextBox *passwdBox() { return &m_passwd; }
    int access() const { return int(m_list.access); }
    void setAccess(int access);
    QString accessTip() const;
    QString icon() const { return m_list.icon.toString(); }
    QString pidText() const { return QString::number(m_list.pid); }
    bool busy() const { return m_busy; }
    static QString passwdRegex();
    static QString nameLabel();
    static QString passwdLabel();
    // The action button's run: its loading state refuses a second tap.
    MyAsyncTap *tap() { return &m_tap; }

    // The first failing check's toast, none when the form is good. Lengths count UTF-16 units.
    static std::optional<QString> checkForm(const QString &name, const QString &depict, qint64 access,
        const QString &passwd);
    // Checks and copies the form into the record; false (with the toast) at the first failure.
    bool copyForm();

    // The action button: check, copy, then create or save; closes the page on success.
    Q_INVOKABLE void submit();
    QCoro::Task<bool> submitDo();
    // The cover's picker; the picked picture (empty when removed) becomes the icon.
    Q_INVOKABLE void pickIcon();
    QCoro::Task<bool> pickIconDo();

signals:
    void changed();
    void busyChanged();

private:
    QCoro::Task<bool> createDo();
    QCoro::Task<bool> saveDo();
    void setBusy(bool on);
    void loadBoxes();

    bool m_editing = false;
    bool m_taken = false;
    PlaylistEntity_c m_list;
    PlayListContentType_e m_contentType = PlayListContentType_e::Mine;
    MyTextBox m_name;
    MyTextBox m_depict;
    MyTextBox m_passwd;
    bool m_busy = false;
    MyAsyncTap m_tap;
    QPointer<PlaylistStore> m_store;
    MyRoutePlace m_place; // the page this state closes
    AliveToken m_alive;
};
