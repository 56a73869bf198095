#pragma once

#include "entity/lyric_entity.h"
#include "quillon/componets/global/button.h"
#include "quillon/componets/global/input.h"
#include "quillon/componets/global/list_store.h"
#include "quillon/util/async.h"
#include "quillon/manager/route.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>

class LyricStore;
class MyRoute_c;

using WvnLyricListStore = MyListStore<LyricEntity_c>;

// A list of cloud lyric records on the kit's editable list: the item menu ("修改信息",
// "删除"), the top menu's "搜索", saving the order, the empty view. The user's lyrics
// page, its search sheet and anything else that lists lyrics use it with their hooks.
class WvnLyricCtrlList : public QObject, public MyListAdapter {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its page")
    Q_PROPERTY(MyListBaseStore *list READ listBase CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool emptyAdd READ emptyAdd NOTIFY changed)
    Q_PROPERTY(bool signedOut READ signedOut NOTIFY changed)
public:
    using Behavior = std::optional<MyListCtrlBehavior_e>;
    using AddFn = std::function<QCoro::Task<Behavior>()>;
    using RemoveTickedFn = std::function<QCoro::Task<Behavior>(QList<int>)>;
    using SaveFn = std::function<QCoro::Task<bool>(QList<LyricEntity_c>, bool isChange)>;
    using EditFn = std::function<QCoro::Task<bool>(LyricEntity_c, int)>;
    using RemoveFn = std::function<QCoro::Task<bool>(WvnLyricListStore &, LyricEntity_c, int)>;
    using ReflushFn = std::function<QCoro::Task<bool>()>;

    struct Options {
        MyListCtrlBtnState_e onEditOpen = MyListCtrlBtnState_e::Show;
        std::function<void(const LyricEntity_c &, int)> onItemTap;
        bool enableCheck = true;
        bool enableDrop = true;
        bool enableSearch = true;
        bool enableShowEmptyAdd = false;
        std::optional<MyListCtrlBtn_c<AddFn>> onAddTap;
        std::optional<MyListCtrlBtn_c<SaveFn>> onEditSave; // none: save the order on the service
        std::optional<MyListCtrlBtn_c<EditFn>> onItemEdit;
        RemoveFn onItemRemoveDo;
        std::optional<MyListCtrlBtn_c<RemoveTickedFn>> onRemoveDo;
        std::optional<MyListEvent_c<ReflushFn>> onReflush;
        // the lyrics the search sheet filters: the list's own items when none
        std::function<QList<LyricEntity_c>()> searchSource;
        // signed in (the empty view's text); the lyric store's user when none
        std::function<bool()> signedIn;
        // the store the order is saved through and reloaded after an edit, and that the
        // search sheet reads and removes in; none: none of these happen
        QPointer<LyricStore> store;
    };

    WvnLyricCtrlList(WvnLyricListStore *controller, Options options, QObject *parent = nullptr);
    ~WvnLyricCtrlList() override;

    static std::unique_ptr<WvnLyricListStore> makeController(QList<LyricEntity_c> lyrics, bool allShimmer);
    static QList<MyListRole_c<LyricEntity_c>> roles();

    MyListBaseStore *listBase() const { return m_ctl; }
    WvnLyricListStore *controller() const { return m_ctl; }
    const Options &options() const { return m_opt; }
    bool signedOut() const;
    QString emptyText() const;
    bool emptyAdd() const;
    // The empty view's "添加歌词": the add control's flow.
    Q_INVOKABLE void tapEmptyAdd();

    // The lyrics whose name, artist or description (in that order, empty ones skipped)
    // contains the query or is contained in it, both in lower case; all for an empty query.
    static QList<LyricEntity_c> searchLyrics(const QList<LyricEntity_c> &lyrics, const QString &query);

    // MyListAdapter
    MyListHooks_c hooks() const override;
    void onItemTap(int index) override;
    QCoro::Task<std::optional<MyListMenuAnswer_c>> onItemMenu(int index, QList<MyListMenuItem_c> entries) override;
    QCoro::Task<bool> onReflush() override;
    void onPositionTap() override {}
    QCoro::Task<Behavior> onAddTap() override;
    QString onRemoveDoItemTip(int index) override;
    QCoro::Task<Behavior> onRemoveDo(QList<int> checks) override;
    QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit) override;
    QCoro::Task<bool> onEditSave(bool isChange) override;

    // The item menu's "删除" flow, awaitable for tests: the confirmation, the hook, the checks.
    QCoro::Task<Behavior> removeOne(LyricEntity_c lyric, int index);
    // The top menu's "搜索": the search sheet until it closes.
    QCoro::Task<> openSearch();

signals:
    void changed();

private:
    WvnLyricListStore *m_ctl;
    Options m_opt;
    AliveToken m_alive;
};

// The search sheet "搜索歌词": the input, its busy state and the result list over the
// lyrics the page's list held when the sheet opened.
class WvnLyricSearchSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the lyric list")
    Q_PROPERTY(MyTextBox *input READ input CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(WvnLyricCtrlList *results READ results CONSTANT)
public:
    // `source` answers the lyrics to filter; `pageList` is the page's list, which the
    // removes hand the store's new list to as well.
    WvnLyricSearchSheet(QList<LyricEntity_c> lyrics, WvnLyricCtrlList *pageList, QObject *parent = nullptr);
    ~WvnLyricSearchSheet() override;

    MyTextBox *input() { return &m_input; }
    bool busy() const { return m_busy; }
    WvnLyricCtrlList *results() const { return m_results.get(); }
    Q_INVOKABLE void search();

private:
    QCoro::Task<> start();
    MyTextBox m_input;
    bool m_busy = false;
    QList<LyricEntity_c> m_lyrics;
    QPointer<WvnLyricCtrlList> m_pageList;
    std::unique_ptr<WvnLyricListStore> m_ctl;
    std::unique_ptr<WvnLyricCtrlList> m_results;
    AliveToken m_alive;

signals:
    void busyChanged();
};

// The state of "/lyrics", made by its route: the signed-in user's cloud lyrics. The list
// follows the lyric store's list of own lyrics; it opens the add, information and timing
// pages. Without the store the list stays empty; without a navigator it opens nothing.
class WvnLyricsPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(WvnLyricCtrlList *lyrics READ lyrics NOTIFY builtChanged)
public:
    WvnLyricsPage(LyricStore *store, MyRoute_c *navigator, QObject *parent = nullptr);
    ~WvnLyricsPage() override;

    // Builds the list: over the lyric store, or (demo > 0) over that many generated lyrics
    // of a signed-in user, for people to look at.
    Q_INVOKABLE void init(int demo = 0);
    WvnLyricCtrlList *lyrics() const { return m_list.get(); }

    // The store's list of own lyrics (empty when it has none).
    QList<LyricEntity_c> storeLyrics() const;
    // Opens the timing editor; when it saved, the record's text is loaded again.
    QCoro::Task<> onItemTap(LyricEntity_c lyric, int index);
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> addLyric();
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> removeTicked(QList<int> checks);
    QCoro::Task<bool> removeOne(WvnLyricListStore &ctl, LyricEntity_c lyric);
    QCoro::Task<bool> editInfo(LyricEntity_c lyric);

    // A signed-in user's n lyrics, some with an artist and a description.
    static QList<LyricEntity_c> generate(int n);

signals:
    void builtChanged();

private:
    void follow();

    std::unique_ptr<WvnLyricListStore> m_ctl;
    std::unique_ptr<WvnLyricCtrlList> m_list;
    bool m_demo = false;
    QPointer<LyricStore> m_store;
    QPointer<MyRoute_c> m_navigator;
    AliveToken m_alive;
};

// The state of "/lyric/addlyric" and "/lyric/editlyric", made by their routes: the name
// and artist inputs, the copyright switch and the button that checks the form and
// creates or changes the lyric. Without the lyric store nothing is sent.
class WvnLyricInfoEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY changed)
    Q_PROPERTY(QVariant routeArgument READ routeArgument WRITE setRouteArgument)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(MyTextBox *nameBox READ nameBox CONSTANT)
    Q_PROPERTY(MyTextBox *artistBox READ artistBox CONSTANT)
    Q_PROPERTY(int copyright READ copyright WRITE setCopyright NOTIFY changed)
    Q_PROPERTY(QString copyrightTip READ copyrightTip NOTIFY changed)
    Q_PROPERTY(QString nameLabel READ nameLabel CONSTANT)
    Q_PROPERTY(int nameMax READ nameMax CONSTANT)
    Q_PROPERTY(int artistMax READ artistMax CONSTANT)
    Q_PROPERTY(MyAsyncTap *tap READ tap CONSTANT)
public:
    static constexpr int c_nameMax = 1000;
    static constexpr int c_artistMax = 100;
    static constexpr int c_depictMax = 255;

    // Made while its page is pushed: the navigator's top page is the one it closes.
    WvnLyricInfoEditor(LyricStore *store, MyRoute_c *navigator, QObject *parent = nullptr);

    bool editing() const { return m_editing; }
    void setEditing(bool on);
    void setRouteArgument(const QVariant &argument);
    QVariant routeArgument() const { return QVariant::fromValue(m_lyric); }

    const LyricEntity_c &lyric() const { return m_lyric; }
    QString title() const { return m_editing ? QStringLiteral("修改歌词信息") : QStringLiteral("创建歌词"); }
    QString buttonText() const;
    MyTextBox *nameBox() { return &m_name; }
    MyTextBox *artistBox() { return &m_artist; }
    MyTextBox *depictBox() { return &m_depict; }
    int copyright() const { return int(m_lyric.copyright); }
    void setCopyright(int code);
    QString copyrightTip() const;
    static QString nameLabel();
    static int nameMax() { return c_nameMax; }
    static int artistMax() { return c_artistMax; }
    MyAsyncTap *tap() { return &m_tap; }

    // The first failing field's message (name, artist, description), none when all fit.
    static std::optional<QString> checkField(int field, const QString &text);
    // Copies the boxes field by field into the record; false (with the toast) at the first failure.
    bool copyForm();
    // The button: check, then create (and reload the user's lyrics) or change; back with the result.
    QCoro::Task<bool> submitDo();

signals:
    void changed();

private:
    void loadBoxes();

    bool m_editing = false;
    bool m_taken = false;
    LyricEntity_c m_lyric;
    MyTextBox m_name;
    MyTextBox m_artist;
    MyTextBox m_depict;
    MyAsyncTap m_tap;
    QPointer<LyricStore> m_store;
    MyRoutePlace m_place; // the page this state closes
    AliveToken m_alive;
};
