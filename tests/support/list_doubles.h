/*
 * Doubles and sample data for testing lists without a user interface. ScriptedListPrompts listens
 * to the global prompt and popup objects, writes down what they show and answers alerts at once
 * from a queue, so a test queues its answers before the action that raises the alert.
 * FnListAdapter lets a test replace single list hooks with functions, and the row helpers supply
 * numbered records with their roles.
 */
#pragma once

#include "quillon/componets/global/list_store.h"
#include "quillon/manager/popup.h"

#include <QMetaObject>
#include <QStringList>
#include <functional>

// The list framework's prompts as a test sees them: each alert is recorded
// ("title|text") and answered from a script (confirm or cancel, in order; cancel
// when the script has run out); sheets are recorded with their entry titles.
class ScriptedListPrompts {
public:
    ScriptedListPrompts()
    {
        MyListPrompts &p = MyListPrompts::get();
        // Both singletons outlive a test, so prompts left by an earlier one are cleared before the
        // handlers are connected.
        p.resetForTests();
        m_connections << QObject::connect(&p, &MyListPrompts::alertShown, [this, &p](const QString &) {
            alerts << p.alertTitle() + u'|' + p.alertText();
            // Runs inside the alertShown signal, after the alert's title and text have been read.
            // With answers true, false queued, the first alert is confirmed, the second cancelled
            // and a third cancelled too, as the empty check keeps takeFirst() off an empty list.
            p.answerAlert(!m_answers.isEmpty() && m_answers.takeFirst());
        });
        m_connections << QObject::connect(&p, &MyListPrompts::sheetShown, [this, &p](const QString &title) {
            QStringList titles;
            for (const MyListMenuItem_c &e : p.entries())
                titles << e.title;
            sheets << title + u':' + titles.join(u',');
        });
        m_connections << QObject::connect(
            &MyPopup::get(), &MyPopup::toastShown, [this](const QString &t) { toasts << t; });
    }
    ~ScriptedListPrompts()
    {
        // The handlers capture this object and were connected without a context object, so Qt
        // would not drop them by itself; a later prompt would call into a destroyed recorder.
        for (const QMetaObject::Connection &c : std::as_const(m_connections))
            QObject::disconnect(c);
        MyListPrompts::get().resetForTests();
    }
    ScriptedListPrompts(const ScriptedListPrompts &) = delete;
    ScriptedListPrompts &operator=(const ScriptedListPrompts &) = delete;

    // the next alerts' answers, in order
    void answer(QList<bool> answers) { m_answers << answers; }
    // runs the entry of the open sheet titled `title`
    static bool choose(const QString &title)
    {
        // Of several entries with the same title the first is run; false means that no entry has
        // it. The loop ends right after the choice, so entries that the choice may change are not
        // read again.
        MyListPrompts &p = MyListPrompts::get();
        for (int i = 0; i < p.entries().size(); ++i)
            if (p.entries()[i].title == title) {
                p.chooseEntry(i);
                return true;
            }
        return false;
    }

    QStringList alerts;
    QStringList sheets;
    QStringList toasts;

private:
    QList<bool> m_answers;
    QList<QMetaObject::Connection> m_connections;
};

// A list's hooks given as functions; a hook left empty keeps the default.
class FnListAdapter : public MyListAdapter {
public:
    MyListHooks_c config;
    std::function<bool(int)> selectedFn;
    std::function<void(int)> tapFn;
    // When one of these functions is a coroutine lambda with captures, the captures live in this
    // member: do not reassign it or destroy the adapter while its task is suspended.
    std::function<QCoro::Task<bool>()> reflushFn;
    std::function<QCoro::Task<MyListLoadResult_e>()> loadMoreFn;
    std::function<QCoro::Task<std::optional<MyListCtrlBehavior_e>>()> addFn;
    std::function<QString(int)> tipFn;
    std::function<QCoro::Task<std::optional<MyListCtrlBehavior_e>>(QList<int>)> removeFn;
    std::function<QCoro::Task<bool>(bool)> saveFn;
    std::function<QCoro::Task<bool>()> discardFn;

    MyListHooks_c hooks() const override { return config; }
    // With no function set nothing is selected; the base class is not asked.
    bool selected(int i) override { return selectedFn && selectedFn(i); }
    void onItemTap(int i) override
    {
        if (tapFn)
            tapFn(i);
    }
    QCoro::Task<bool> onReflush() override { return reflushFn ? reflushFn() : MyListAdapter::onReflush(); }
    QCoro::Task<MyListLoadResult_e> onLoadMore() override
    {
        return loadMoreFn ? loadMoreFn() : MyListAdapter::onLoadMore();
    }
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onAddTap() override
    {
        return addFn ? addFn() : MyListAdapter::onAddTap();
    }
    // An unset tipFn gives an empty tip, again without asking the base class.
    QString onRemoveDoItemTip(int i) override { return tipFn ? tipFn(i) : QString(); }
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onRemoveDo(QList<int> checks) override
    {
        return removeFn ? removeFn(checks) : MyListAdapter::onRemoveDo(checks);
    }
    QCoro::Task<bool> onEditSave(bool isChange) override
    {
        return saveFn ? saveFn(isChange) : MyListAdapter::onEditSave(isChange);
    }
    QCoro::Task<bool> onEditDiscard() override { return discardFn ? discardFn() : MyListAdapter::onEditDiscard(); }
};

// A plain record for list tests: a number and its name.
struct TestRow {
    int id = 0;
    QString name;
    bool operator==(const TestRow &) const = default;
};

inline QList<MyListRole_c<TestRow>> testRowRoles()
{
    return {{"rowId", [](const TestRow &r) { return QVariant(r.id); }},
        {"name", [](const TestRow &r) { return QVariant(r.name); }}};
}

// Ids count up from `first`: testRows(3, 10) gives 10, 11 and 12, each with its id in its name, so
// a second page can follow the first without repeated ids.
inline QList<TestRow> testRows(int n, int first = 0)
{
    QList<TestRow> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows << TestRow{first + i, QStringLiteral("歌曲 %1").arg(first + i)};
    return rows;
}
