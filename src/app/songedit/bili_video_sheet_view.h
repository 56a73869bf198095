#pragma once

#include "app/songedit/bili_import.h"
#include "quillon/componets/global/list_model.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

// What one video sheet of the favourites and uploader imports shows
// (BiliVideoSheetContent.qml): the folder's header when there is one, the rows with
// their ticks, " 导入 ". The list it shows may be shared by sheets one after the other.
class BiliVideoSheetView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the video-site imports")
    // roles: title, second (the uploader), duration, ticked; the lead is the position
    // (followed by leadSuffix)
    Q_PROPERTY(QAbstractItemModel *model READ model CONSTANT)
    Q_PROPERTY(QString leadSuffix READ leadSuffix CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasHeader READ hasHeader NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString headerIntro READ headerIntro NOTIFY changed)
    Q_PROPERTY(int headerCount READ headerCount NOTIFY changed)
public:
    BiliVideoSheetView(BiliVideoSheet *sheet, QPointer<WvnSongListStore> list, QObject *parent = nullptr);

    QAbstractItemModel *model() const { return m_model; }
    QString leadSuffix() const;
    // The rows as the model shows them: lead ("3", or "3: " in the uploader's sheets),
    // title, second, duration, ticked.
    QVariantList rows() const;
    bool loading() const { return m_sheet && m_sheet->loading(); }
    bool hasHeader() const { return m_header.has_value(); }
    QString headerTitle() const { return m_header ? m_header->title : QString(); }
    QString headerIntro() const { return m_header ? m_header->intro : QString(); }
    int headerCount() const { return m_header ? int(m_header->mediaCount) : 0; }
    void setHeader(const BiliStarFolderEntity_c &folder);
    BiliVideoSheet *sheet() const { return m_sheet; }

    Q_INVOKABLE void toggle(int index);
    // " 导入 ": the ticked rows into the list; then the sheet closes.
    Q_INVOKABLE void importTap();

    // Opens the sheet (titled, at the largest size) and completes when it has closed,
    // whichever way: the list's running load is then dropped. The sheet's imported flag.
    static QCoro::Task<bool> show(BiliVideoSheetView *view, QString title);
    // Closes the open sheet whose content shows `sheetObject`.
    static void closeSheetOf(QObject *sheetObject);

signals:
    void changed();
    void closeRequested();

private:
    struct Row {
        int index = 0;
        BiliVideoInfoEntity_c video;
    };
    void sync();
    QString rowTitle(const BiliVideoInfoEntity_c &video) const;

    QPointer<BiliVideoSheet> m_sheet;
    QList<BiliVideoInfoEntity_c> m_shown; // shares the sheet's rows while they are the same
    QSet<int> m_ticked;
    MyRecordListModel<Row> *m_model = nullptr;
    QPointer<WvnSongListStore> m_list;
    std::optional<BiliStarFolderEntity_c> m_header;
};
