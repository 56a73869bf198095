#pragma once

#include "entity/lyric_entity.h"
#include "quillon/componets/global/button.h"
#include "quillon/componets/global/list_store.h"
#include "quillon/util/async.h"
#include "quillon/manager/route.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>

class LyricStore;
class MyRoute_c;
class WvnAudioPlayer_c;

using WvnLyricLineStore = MyListStore<LyricSrcItemEntity_c>;

// The time sheet's value: a length in whole milliseconds. The wheels set hours,
// minutes and seconds and keep the millisecond part; the millisecond controls never
// carry into the seconds. A line without a time keeps it unless something was touched.
class LyricTimeValue_c {
public:
    explicit LyricTimeValue_c(double seconds);
    qint64 ms() const { return m_t; }
    int msPart() const { return int(((m_t % 1000) + 1000) % 1000); }
    qint64 wholeSeconds() const { return m_t < 0 ? 0 : m_t / 1000; }
    void setWheels(qint64 seconds);
    void minus100();
    void plus100();
    // The millisecond box's text: false (nothing changes) unless an integer 0 … 999.
    bool setMsText(const QString &text);
    // The line's time after "确定".
    double seconds() const;

private:
    qint64 m_t;
    double m_start;
    bool m_touched = false;
};

// The time sheet "修改时间" as QML shows it.
class WvnLyricTimeSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the timing editor")
    Q_PROPERTY(int startSeconds READ startSeconds CONSTANT)
    Q_PROPERTY(int msPart READ msPart NOTIFY changed)
    Q_PROPERTY(QString msText READ msText NOTIFY changed)
public:
    using OnConfirm = std::function<void(double seconds)>;
    // The millisecond box opens its input page on `navigator` (none: it opens nothing).
    WvnLyricTimeSheet(double seconds, OnConfirm onConfirm, MyRoute_c *navigator, QObject *parent = nullptr);

    LyricTimeValue_c &value() { return m_value; }
    int startSeconds() const { return int(m_startSeconds); }
    int msPart() const { return m_value.msPart(); }
    QString msText() const { return QString::number(msPart()) + QStringLiteral(" 毫秒"); }

    Q_INVOKABLE void setWheels(int seconds);
    Q_INVOKABLE void minus100();
    Q_INVOKABLE void plus100();
    // The millisecond box: the text input page "修改毫秒".
    Q_INVOKABLE void editMs();
    QCoro::Task<> editMsDo();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

signals:
    void changed();
    void closeRequested();

private:
    LyricTimeValue_c m_value;
    qint64 m_startSeconds;
    OnConfirm m_onConfirm;
    QPointer<MyRoute_c> m_navigator;
    AliveToken m_alive;
};

// The lines of the timing editor on the kit's editable list: the current line
// (playIndex, which may stand past the last line), the rows' locate, play and remove
// buttons, adding pasted lyric text, editing a line's text and time, reloading.
class WvnLyricSrcEditList : public QObject, public MyListAdapter {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the timing editor")
    Q_PROPERTY(MyListBaseStore *list READ listBase CONSTANT)
    Q_PROPERTY(int playIndex READ playIndex NOTIFY playIndexChanged)
    Q_PROPERTY(bool reloading READ reloading NOTIFY reloadingChanged)
public:
    using Behavior = std::optional<MyListCtrlBehavior_e>;
    using SaveHook = std::function<bool(const QList<LyricSrcItemEntity_c> &, bool isChange)>;
    using MenuHook = std::function<QList<MyListMenuItem_c>(QList<MyListMenuItem_c>, bool isEdit)>;

    // `lyric` is the page's record (its lines are the controller's when saved); "刷新"
    // reads it from `store`, the rows' input pages open on `navigator` (none: neither happens).
    WvnLyricSrcEditList(WvnLyricLineStore *controller, LyricEntity_c *lyric, SaveHook onSave, MenuHook onMenu,
        LyricStore *store, MyRoute_c *navigator, QObject *parent = nullptr);
    ~WvnLyricSrcEditList() override;

    static std::unique_ptr<WvnLyricLineStore> makeController(QList<LyricSrcItemEntity_c> lines);
    MyListBaseStore *listBase() const { return m_ctl; }
    WvnLyricLineStore *controller() const { return m_ctl; }
    int playIndex() const { return m_playIndex; }
    bool reloading() const { return m_reloading; }
    // The player the rows' play buttons seek; none: they do nothing.
    std::function<WvnAudioPlayer_c *()> player;

    Q_INVOKABLE void setPlayIndex(int index);
    Q_INVOKABLE void playIndex_add();
    Q_INVOKABLE void playIndex_sub();
    Q_INVOKABLE void scrollToIndex();
    // Plays from a line: seeks to its time (0 for an untimed line), resumes when not playing.
    Q_INVOKABLE void setCurrentToItem(int index);
    QCoro::Task<> setCurrentToItemDo(int index);
    // Sets the current line after a stamp, scrolling to it (or to the end past the last line).
    void stepAfterStamp();
    // A row's time and text, in place; neither re-sorts nor marks a change.
    void setLineTime(int index, double seconds);
    // Edit mode's "subtract" on a row: out of the list, saved without the page's hook.
    Q_INVOKABLE void removeRow(int index);
    QCoro::Task<> removeRowDo(int index);
    // The controller's save without the page's hook (a row's removal, the page's Save).
    QCoro::Task<bool> editSaveBare(bool doExit);
    // The row's text: the text input page "修改歌词"; confirming saves through the page's hook.
    Q_INVOKABLE void editText(int index);
    QCoro::Task<> editTextDo(int index);
    // The row's time label: the time sheet.
    Q_INVOKABLE void editTime(int index);
    // The empty view's "添加歌词内容".
    Q_INVOKABLE void tapEmptyAdd();
    // Pasted lyric text into the list: the decoded lines replace an empty list or go
    // after the current line (at the end when that is past it). How many went in.
    int addLines(const QString &text);
    // "刷新": the lines again from the lyric's source; a failed load changes nothing.
    QCoro::Task<bool> reload();
    MyListMenuItem_c buildMenuListBase_normal();

    // The time sheet over a line's time; onConfirm gets the picked seconds.
    static QCoro::Task<> showSelectLyricTime(double seconds, WvnLyricTimeSheet::OnConfirm onConfirm,
        MyRoute_c *navigator);

    // MyListAdapter
    MyListHooks_c hooks() const override;
    bool selected(int index) override { return index == m_playIndex; }
    void onItemTap(int index) override { editText(index); }
    void onPositionTap() override { scrollToIndex(); }
    QCoro::Task<Behavior> onAddTap() override;
    QString onRemoveDoItemTip(int index) override;
    QCoro::Task<Behavior> onRemoveDo(QList<int> checks) override;
    QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit) override;
    QCoro::Task<bool> onEditSave(bool isChange) override;

signals:
    void playIndexChanged();
    void reloadingChanged();

private:
    WvnAudioPlayer_c *thePlayer() const;
    void refresh();

    WvnLyricLineStore *m_ctl;
    LyricEntity_c *m_lyric;
    SaveHook m_onSave;
    MenuHook m_onMenu;
    int m_playIndex = 0;
    bool m_reloading = false;
    bool m_skipSaveHook = false;
    QPointer<LyricStore> m_store;
    QPointer<MyRoute_c> m_navigator;
    AliveToken m_alive;
};

// The state of "/lyric/srcEditList", made by its route: timing a cloud lyric's lines
// while its song plays. Stamping writes the player's position into the current line;
// Save sends the lines to the service, Download writes them as a lyric file. Without
// the lyric store nothing loads or saves; without a player nothing stamps or plays.
class WvnLyricSrcEditPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QVariant routeArgument READ routeArgument WRITE setRouteArgument)
    Q_PROPERTY(QString name READ name NOTIFY built)
    Q_PROPERTY(WvnLyricSrcEditList *lines READ lines NOTIFY built)
    Q_PROPERTY(bool hasChange READ hasChange NOTIFY hasChangeChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(MyAsyncTap *saveTap READ saveTap CONSTANT)
    Q_PROPERTY(MyAsyncTap *downloadTap READ downloadTap CONSTANT)
public:
    static constexpr qint64 shiftMs = 5000;

    // Made while its page is pushed: the navigator's top page is the one it closes.
    WvnLyricSrcEditPage(LyricStore *store, WvnAudioPlayer_c *player, MyRoute_c *navigator, QObject *parent = nullptr);
    ~WvnLyricSrcEditPage() override;

    void setRouteArgument(const QVariant &argument);
    QVariant routeArgument() const { return QVariant::fromValue(m_lyric); }
    // Builds the list; (demo > 0) over a generated lyric of that many lines, for people to look at.
    Q_INVOKABLE void init(int demo = 0);

    const LyricEntity_c &lyric() const { return m_lyric; }
    QString name() const { return m_lyric.name; }
    WvnLyricSrcEditList *lines() const { return m_list.get(); }
    bool hasChange() const { return m_hasChange; }
    bool playing() const;
    MyAsyncTap *saveTap() { return &m_saveTap; }
    MyAsyncTap *downloadTap() { return &m_downloadTap; }

    // Stamps the current line with the player's position, or (copy) with the line above's time.
    Q_INVOKABLE void insertTime(bool isLastLineTime = false);
    Q_INVOKABLE void shiftCurrent_add();
    Q_INVOKABLE void shiftCurrent_sub();
    Q_INVOKABLE void playOrPause();
    // Space: plays from the current line.
    Q_INVOKABLE void playCurrentLine();
    // Raw key events: the first held key in the order Enter, C, Space, up, down,
    // left, right acts on every press (and repeat). Whether a shortcut key was held.
    Q_INVOKABLE bool keyPressed(int key);
    Q_INVOKABLE void keyReleased(int key, bool autoRepeat = false);
    Q_INVOKABLE void showHelp();
    Q_INVOKABLE void showShortcuts();

    // Save and Download, awaitable for tests.
    QCoro::Task<bool> save();
    QCoro::Task<std::optional<QString>> download();
    // The lyric's name with * ? : " < > | . / \ taken out.
    static QString downloadName(const QString &name);
    // The shortcut sheet's rows: title and explanation.
    static QList<std::pair<QString, QString>> shortcuts();
    static QString helpText();
    // A lyric of n untimed lines and a few timed ones, for the dev route.
    static LyricEntity_c generate(int n);

signals:
    void built();
    void hasChangeChanged();
    void playingChanged();

private:
    WvnAudioPlayer_c *player() const;
    void syncLines();
    QCoro::Task<> loadLines();
    QList<MyListMenuItem_c> menu(QList<MyListMenuItem_c> entries, bool isEdit);

    LyricEntity_c m_lyric;
    bool m_taken = false;
    std::unique_ptr<WvnLyricLineStore> m_ctl;
    std::unique_ptr<WvnLyricSrcEditList> m_list;
    bool m_hasChange = false;
    QSet<int> m_held;
    QPointer<LyricStore> m_store;
    QPointer<WvnAudioPlayer_c> m_player;
    MyAsyncTap m_saveTap;
    MyAsyncTap m_downloadTap;
    QPointer<MyRoute_c> m_navigator;
    MyRoutePlace m_place; // the page this state closes
    AliveToken m_alive;
};
