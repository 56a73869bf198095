#pragma once

#include "app/webdav/webdav_pages.h"
#include "entity/dir_entity.h"
#include "plugin/webdav/webdav_folder_list.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>

// The picked entries of a pick-songs sheet: by entry path, in the order picked.
class DrivePickChoice {
public:
    explicit DrivePickChoice(bool multiple) : m_multiple(multiple) {}

    bool multiple() const { return m_multiple; }
    const QList<MyDirEntity_c> &picked() const { return m_picked; }
    bool isPicked(const QString &entryId) const;
    // A tapped file; the toast to show, if any. Folders are not picked.
    std::optional<QString> tap(const MyDirEntity_c &entry);
    // Every song file of the items, or nothing when as many are picked as there are items.
    void toggleAll(const QList<MyDirEntity_c> &items);
    bool allChosen(int itemCount) const { return !m_picked.isEmpty() && m_picked.size() == itemCount; }
    QString allText(int itemCount) const { return allChosen(itemCount) ? QStringLiteral("取消全选") : QStringLiteral(" 全选 "); }
    QString countText() const { return QStringLiteral("已选『%1』").arg(m_picked.size()); }
    void clear() { m_picked.clear(); }
    std::optional<QList<MyDirEntity_c>> confirm() const;

private:
    bool m_multiple;
    QList<MyDirEntity_c> m_picked;
};

// The folder list of the WebDAV picker's file sheet: a tap opens a folder or picks a song.
class WebdavPickFolderList : public WebdavFolderList {
    Q_OBJECT
public:
    WebdavPickFolderList(WebdavEntity_c record, DrivePickChoice *choice, QObject *parent = nullptr);
    MyListHooks_c hooks() const override;
    bool selected(int index) override;
    void onItemTap(int index) override;
    void onPositionTap() override;

private:
    DrivePickChoice *m_choice;
};

// "Webdav 选择连接", then the files of the tapped connection: songs picked one or
// several, search, select all; "确定" gives the picked entries.
class WvnWebdavPicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showSelectSongs")
    Q_PROPERTY(WvnWebdavList *connections READ connections CONSTANT)
    Q_PROPERTY(MyListBaseStore *files READ files NOTIFY changed)
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY changed)
    Q_PROPERTY(bool isFolderRoot READ isFolderRoot NOTIFY changed)
    Q_PROPERTY(bool multiple READ multiple CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString allText READ allText NOTIFY changed)
    Q_PROPERTY(bool allChosen READ allChosen NOTIFY changed)
public:
    WvnWebdavPicker(bool multiple, WebdavStore *store, UserStore *user, QObject *parent = nullptr);
    ~WvnWebdavPicker() override;

    WvnWebdavList *connections() const { return m_connections.get(); }
    MyListBaseStore *files() const { return m_files ? m_files->list() : nullptr; }
    WebdavPickFolderList *folderList() const { return m_files.get(); }
    QString folderPath() const { return m_files ? m_files->folderPath() : QString(); }
    bool isFolderRoot() const { return !m_files || m_files->isFolderRoot(); }
    bool multiple() const { return m_choice.multiple(); }
    DrivePickChoice &choice() { return m_choice; }
    QString countText() const { return m_choice.countText(); }
    QString allText() const { return m_choice.allText(files() ? files()->count() : 0); }
    bool allChosen() const { return m_choice.allChosen(files() ? files()->count() : 0); }
    bool confirmed() const { return m_confirmed; }

    // The file sheet's list over a connection, its root loaded; false when no client.
    QCoro::Task<bool> openConnection(WebdavEntity_c record);
    Q_INVOKABLE void up();
    Q_INVOKABLE void toggleAll();
    Q_INVOKABLE void search(const QString &text);
    Q_INVOKABLE void confirm();

    static QCoro::Task<std::optional<QList<MyDirEntity_c>>> showSelectSongs(WebdavStore *store, UserStore *user,
                                                                             bool enableMulit = false);
    // The file sheet over generated entries with one picked, for people to look at.
    static void showDemo();

signals:
    void changed();

private:
    QCoro::Task<> showFiles(WebdavEntity_c record);
    DrivePickChoice m_choice;
    std::unique_ptr<WvnWebdavList> m_connections;
    std::unique_ptr<WebdavPickFolderList> m_files;
    bool m_confirmed = false;
    AliveToken m_alive;
};
