#pragma once

#include "entity/webdav_entity.h"
#include "quillon/componets/global/list_store.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

class MyRoute_c;
class UserStore;
class WebdavFolderList;
class WebdavStore;

// "webdav连接": the user's WebDAV connections, with add, edit and remove; a tap
// opens the connection's folders (or, in the picker, the caller's action). Made by its
// route (or the picker) over the connections' store and the user's session.
class WvnWebdavList : public QObject, public MyListAdapter {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MyListBaseStore *list READ list CONSTANT)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // generated connections in place of the user's, for people to look at
    Q_PROPERTY(bool demo READ demo WRITE setDemo NOTIFY changed)
public:
    // `navigator` opens a connection's folders and the add form; the picker's list has none.
    WvnWebdavList(WebdavStore *store, UserStore *user, MyRoute_c *navigator, QObject *parent = nullptr);
    bool demo() const { return m_demo; }
    void setDemo(bool on);
    ~WvnWebdavList() override;

    MyListBaseStore *list() const { return m_list.get(); }
    const QList<WebdavEntity_c> &items() const { return m_list->list(); }
    bool signedIn() const;
    bool empty() const { return m_list->count() == 0; }
    // The tag of a row: "公开", "私有" or none.
    static QString tagOf(const WebdavEntity_c &r);

    std::function<void(const WebdavEntity_c &)> onTap; // the picker's; else the folders page
    Q_INVOKABLE void add();
    // The own list of the store as the rows.
    void takeOwn();

    MyListHooks_c hooks() const override;
    void onItemTap(int index) override;
    QCoro::Task<bool> onReflush() override;
    QString onRemoveDoItemTip(int index) override;
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onRemoveDo(QList<int> checks) override;
    QCoro::Task<std::optional<MyListMenuAnswer_c>> onItemMenu(int index, QList<MyListMenuItem_c> entries) override;
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onAddTap() override;

    // The item actions, awaitable for tests; connections are found by id.
    QCoro::Task<bool> removeOne(qint64 id);
    QCoro::Task<bool> editOne(qint64 id);

signals:
    void changed();

private:
    std::unique_ptr<MyListStore<WebdavEntity_c>> m_list;
    QPointer<WebdavStore> m_store;
    QPointer<UserStore> m_user;
    QPointer<MyRoute_c> m_navigator;
    bool m_demo = false;
    AliveToken m_alive;
};

// "webdav文件列表": the folders of one connection, with the upload button while the
// local-song picker is bound. Made by its route over the connections' store.
class WvnWebdavFolders : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QVariant routeArgument READ routeArgument WRITE setRouteArgument)
    Q_PROPERTY(MyListBaseStore *list READ list NOTIFY folderChanged)
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY folderChanged)
    Q_PROPERTY(bool isFolderRoot READ isFolderRoot NOTIFY folderChanged)
    Q_PROPERTY(bool canUpload READ canUpload NOTIFY folderChanged)
    // generated entries in place of a server, for people to look at
    Q_PROPERTY(bool demo READ demo WRITE setDemo NOTIFY folderChanged)
public:
    explicit WvnWebdavFolders(WebdavStore *store, QObject *parent = nullptr);
    bool demo() const { return m_demo; }
    void setDemo(bool on);
    ~WvnWebdavFolders() override;

    QVariant routeArgument() const { return m_arg; }
    void setRouteArgument(const QVariant &arg);
    void setRecord(const WebdavEntity_c &record);
    MyListBaseStore *list() const;
    QString folderPath() const;
    bool isFolderRoot() const;
    bool canUpload() const;
    WebdavFolderList *browser() const { return m_browser.get(); }

    Q_INVOKABLE void up();
    Q_INVOKABLE bool back();
    Q_INVOKABLE void setScrollOffset(double offset);
    Q_INVOKABLE void upload();
    QCoro::Task<bool> initDo();

signals:
    void folderChanged();
    void scrollOffsetRequested(double offset);

private:
    QCoro::Task<> uploadPicked();
    QPointer<WebdavStore> m_store;
    QVariant m_arg;
    bool m_demo = false;
    WebdavEntity_c m_record;
    std::unique_ptr<WebdavFolderList> m_browser;
    AliveToken m_alive;
};
