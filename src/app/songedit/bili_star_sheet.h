#pragma once

#include "app/songedit/bili_import.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

class MyRoute_c;

// "导入Bili收藏夹": the bound account's favourites folders; a tap opens the folder's
// sheet, which loads its videos (all ticked) and imports the ticked ones. The folder
// list stays open, so several folders can be imported one after the other.
// BiliStarSheetContent.qml lays it out.
class BiliStarSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by BiliStarSheet::show")
    // rows: lead, title, intro, count
    Q_PROPERTY(QVariantList folders READ folders NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
public:
    // The account page for a binding opens on `navigator` (none: it does not open).
    BiliStarSheet(QPointer<WvnSongListStore> list, MyRoute_c *navigator, QObject *parent = nullptr);

    QVariantList folders() const;
    const QList<BiliStarFolderEntity_c> &folderList() const { return m_folders; }
    bool loading() const { return m_loading; }
    bool imported() const { return m_imported; }
    // The folders shown (the load's answer); the placeholders end.
    void setFolders(QList<BiliStarFolderEntity_c> folders);

    // The account's folders; without a bound account, the question that leads to binding one.
    QCoro::Task<> start();
    Q_INVOKABLE void tapFolder(int index);
    // The folder's sheet; true when it imported.
    QCoro::Task<bool> tapFolderDo(int index);

    // The folder's sheet over the list: its record fetched again, its videos loaded
    // page by page in the loading box, every row ticked. True when it imported.
    static QCoro::Task<bool> toLeadTap(QPointer<WvnSongListStore> list, BiliStarFolderEntity_c folder);
    // The add menu's "导入Bili收藏夹": SaveAndUpdate when a folder was imported.
    static QCoro::Task<std::optional<MyListCtrlBehavior_e>> show(QPointer<WvnSongListStore> list,
                                                                 MyRoute_c *navigator);

signals:
    void changed();
    void closeRequested();

private:
    QCoro::Task<> askToBind();

    QPointer<WvnSongListStore> m_list;
    QPointer<MyRoute_c> m_navigator;
    QList<BiliStarFolderEntity_c> m_folders;
    bool m_loading = true;
    bool m_imported = false;
    AliveToken m_alive;
};
