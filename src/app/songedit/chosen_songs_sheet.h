#pragma once

#include "entity/song_entity.h"
#include "quillon/componets/global/list_store.h"
#include "quillon/util/clock.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <memory>

// A row of "已选择的歌曲": the picker's key of a choice and the song it shows.
struct ChosenSong_c {
    QString key;
    SongEntity_c song;
};

// "已选择的歌曲" over a song picker's choice: the chosen songs as a song list in
// selection mode (ticks, " 全选 ", "取消选择" for the ticked rows) with a "subtract"
// button on each row. The rows arrive 500 ms after the sheet opens, under the
// loading placeholders. Every removal hands what remains back to the picker, which
// unmarks the rest in its own list at once.
class WvnChosenSongs : public QObject, public MyListAdapter {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a picker opens it")
    Q_PROPERTY(MyListBaseStore *list READ list CONSTANT)
    Q_PROPERTY(bool showPlay READ showPlay CONSTANT)
    Q_PROPERTY(bool playEnabled READ showPlay CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
public:
    static constexpr qint64 loadDelayMs = 500;
    using Rows = std::function<QList<ChosenSong_c>()>;
    using Keep = std::function<void(const QList<ChosenSong_c> &remaining)>;

    // `rows` is read when the delay has passed; `keep` gets the rows left after each removal.
    WvnChosenSongs(Rows rows, Keep keep, QObject *parent = nullptr);
    ~WvnChosenSongs() override;

    MyListBaseStore *list() const { return m_ctl.get(); }
    MyListStore<ChosenSong_c> &store() const { return *m_ctl; }
    bool showPlay() const { return false; }
    QString emptyText() const { return QStringLiteral("『空空如也』"); }

    // The row's "subtract".
    Q_INVOKABLE void removeRow(int index);

    MyListHooks_c hooks() const override;
    QString onRemoveDoItemTip(int index) override;
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onRemoveDo(QList<int> checks) override;

    // Opens the sheet; it lives until the sheet closes.
    static void show(Rows rows, Keep keep);

private:
    void handBack();

    std::unique_ptr<MyListStore<ChosenSong_c>> m_ctl;
    Rows m_rows;
    Keep m_keep;
    ClockTimer m_load;
};
