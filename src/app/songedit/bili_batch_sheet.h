#pragma once

#include "app/songedit/bili_import.h"
#include "quillon/componets/global/list_model.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>

class MyRoute_c;

// One row of the batch sheet as it is shown.
struct BiliBatchRow {
    QString title; // "title - uploader" once loaded, else the id
    QString pages; // the chosen pages, "[1, 2]"
    QString tag;   // "chosen/parts", empty without parts
    bool loaded = false;
    bool hasParts = false;
    bool operator==(const BiliBatchRow &) const = default;
};

// The part sheet of one video of the batch ("Choosing parts"): its parts ticked in
// the order the user ticks them, the row's chosen pages ticked at first. " 确定 "
// gives the ticked pages (none: the first part alone). BiliBatchPartsContent.qml.
class BiliBatchParts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by BiliBatchSheet")
    Q_PROPERTY(QAbstractItemModel *rows READ rowsModel CONSTANT)
public:
    BiliBatchParts(const BiliVideoInfoEntity_c &video, const QList<qint64> &chosen, QObject *parent = nullptr);

    QAbstractItemModel *rowsModel() const { return m_rows; }
    QList<qint64> ticked() const { return m_ticked; }
    Q_INVOKABLE void tap(int row);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel() { emit closeRequested(); }
    // The pages chosen by " 确定 "; none when the sheet closed otherwise.
    std::optional<QList<qint64>> result() const { return m_result; }
    // Its sheet, titled with the video's title at the largest size; done when it closed.
    static QCoro::Task<> open(BiliBatchParts *parts, QString title);

signals:
    void closeRequested();

private:
    MyRecordListModel<BiliVideoInfoPagesItem_c> *m_rows;
    QList<qint64> m_ticked; // pages, in the order ticked
    std::optional<QList<qint64>> m_result;
};

// "导入多个Bili歌曲": the ids typed on the text input page, one row per id loaded one
// after the other (paused and continued), " 返回 " and " 导入 " busy while a pass runs.
// Closing the sheet any way ends the pass. The rows are a model whose rows change one
// by one, so the list scrolls while it loads; a tap on a loaded row chooses its parts.
// BiliBatchSheetContent.qml lays it out.
class BiliBatchSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by BiliBatchSheet::show")
    Q_PROPERTY(QAbstractItemModel *rows READ rowsModel CONSTANT)
    Q_PROPERTY(QString pauseText READ pauseText NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
public:
    static constexpr qint64 readDelayMs = 500;

    // `videoInfo`: the lookup of one video (none: the video site's client)
    BiliBatchSheet(QPointer<WvnSongListStore> list, QString text, BiliBatchImport::VideoInfo videoInfo = {},
                   QObject *parent = nullptr);

    QAbstractItemModel *rowsModel() const { return m_rowsModel; }
    const QList<BiliBatchRow> &rows() const { return m_rowsModel->items(); }
    static BiliBatchRow rowOf(const BiliVideoInfoEntity_c &video, const QList<qint64> &chosen);
    QString pauseText() const { return m_batch.pauseText(); }
    bool loading() const { return m_batch.loading(); }
    int currentIndex() const { return m_batch.currentIndex(); }
    BiliBatchImport &batch() { return m_batch; }

    // 500 ms after the list starts: the ids read, the first pass started.
    QCoro::Task<> start();
    Q_INVOKABLE void pauseTap() { m_batch.pauseTap(); }
    // " 返回 " and " 导入 " wait while a pass runs.
    Q_INVOKABLE void backTap();
    Q_INVOKABLE void importTap();
    // A tap on a row: its part sheet when it has parts; nothing otherwise.
    Q_INVOKABLE void tapRow(int row);
    // The part sheet of a row; true when a choice was taken. `open` shows the sheet
    // (none: the kit's bottom sheet at its largest size, titled with the video's title).
    using PartsSheet = std::function<QCoro::Task<>(BiliBatchParts *parts, QString title)>;
    QCoro::Task<bool> chooseParts(int row, PartsSheet open = {});

    // The text input page ("导入多首Bili歌曲") on `navigator`, then the sheet; SaveAndUpdate
    // when imported. None without a navigator.
    static QCoro::Task<std::optional<MyListCtrlBehavior_e>> show(QPointer<WvnSongListStore> list,
                                                                 MyRoute_c *navigator);
    // The sheet over a text already typed.
    static QCoro::Task<std::optional<MyListCtrlBehavior_e>> showOver(QPointer<WvnSongListStore> list, QString text,
                                                                     BiliBatchImport::VideoInfo videoInfo = {});

signals:
    void changed();
    void closeRequested();
    void scrollTo(int row);

private:
    void refreshRows();

    QPointer<WvnSongListStore> m_list;
    QString m_text;
    BiliBatchImport m_batch;
    MyRecordListModel<BiliBatchRow> *m_rowsModel;
    AliveToken m_alive;
};
