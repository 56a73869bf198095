/*
 * Asks the user for a confirmation or a menu choice, and keeps the open question as state that
 * either QML or the sheet layer can answer. alert is a coroutine that publishes its question and
 * waits until answerAlert files a result under its serial. select returns at once, and the choice
 * arrives later through chooseEntry or choosePosition, which run the entry's callback. The serials
 * let a late close of an older sheet be told from the question now open.
 */
#include "quillon/componets/global/list_prompts.h"

#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"

#include <QJSEngine>
#include <QVariantMap>

#include <qcoro/qcorosignal.h>

MyListPrompts &MyListPrompts::get()
{
    static MyListPrompts prompts;
    return prompts;
}

MyListPrompts *MyListPrompts::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&get(), QJSEngine::CppOwnership);
    return &get();
}

QCoro::Task<bool> MyListPrompts::alert(QString title, QString text, QString cancelText, QString confirmText)
{
    // The older question is answered with false so that its coroutine can finish. This must come
    // before the serial goes up, because answerAlert files the answer under the current one.
    if (m_alertOpen)
        answerAlert(false);
    const quint64 serial = ++m_alertSerial;
    m_alertOpen = true;
    m_alertTitle = title;
    m_alertText = text;
    m_alertCancel = cancelText;
    m_alertConfirm = confirmText;
    emit alertChanged();
    emit alertShown(title);
    // a scripted answer may have come already
    if (m_alertOpen && m_alertSerial == serial && MySheets::get().overlayReady()) {
        MyAlertOptions o;
        o.contentStr = text;
        o.textCancel = cancelText;
        o.textConfirm = confirmText;
        // Both buttons share this. The serial check ignores a button of a superseded alert, and
        // answering here means the code waiting for the sheet to end finds no open alert and does
        // not overwrite a confirmation.
        const auto answer = [this, serial](bool confirmed) -> std::optional<QVariant> {
            if (m_alertOpen && m_alertSerial == serial)
                answerAlert(confirmed);
            return confirmed;
        };
        o.onCancel = [answer] { return answer(false); };
        o.onConfirm = [answer] { return answer(true); };
        auto shown = MySheets::showAlert(title, std::move(o));
        // Relies on showAlert having put its sheet on top by the time it returns; answerAlert
        // needs the pointer to close it.
        m_alertSheet = MySheets::get().top();
        // The values go in as parameters, which the coroutine frame keeps; captures would die with
        // the temporary lambda at the first suspension.
        detach([](QCoro::Task<std::optional<QVariant>> shown, MyListPrompts *self, quint64 serial) -> QCoro::Task<> {
            co_await std::move(shown);
            // closed by a tap outside: cancelled
            if (self->m_alertOpen && self->m_alertSerial == serial)
                self->answerAlert(false);
        }(std::move(shown), this, serial),
            "MyListPrompts.alert");
    }
    // the prompts live as long as the process, so waiting on them is safe
    while (!m_answers.contains(serial)) {
        // The signal does not say which alert was answered, so each waiter looks for its own
        // serial again after waking.
        auto answered = qCoro(this, &MyListPrompts::alertAnswered);
        co_await std::move(answered);
    }
    // Taking the answer removes it, so the hash does not grow with each alert.
    co_return m_answers.take(serial);
}

void MyListPrompts::answerAlert(bool confirmed)
{
    if (!m_alertOpen)
        return;
    // Cleared before the sheet closes, so anything the close sets off finds no open alert and
    // cannot answer a second time.
    m_alertOpen = false;
    m_answers.insert(m_alertSerial, confirmed);
    if (MySheet *sheet = m_alertSheet.data()) {
        m_alertSheet.clear();
        MySheets::get().close(sheet);
    }
    emit alertChanged();
    emit alertAnswered();
}

void MyListPrompts::select(QString title, QString depict, QList<MyListMenuItem_c> entries)
{
    if (MySheet *old = m_menuSheet.data()) {
        // superseded: its close must not close the new menu
        ++m_sheetSerial;
        m_menuSheet.clear();
        MySheets::get().close(old);
    }
    const quint64 serial = ++m_sheetSerial;
    m_sheetOpen = true;
    m_sheetTitle = std::move(title);
    m_sheetDepict = std::move(depict);
    m_entries = std::move(entries);
    emit sheetChanged();
    emit sheetShown(m_sheetTitle);
    // A handler of the signals above may already have chosen an entry or opened another menu; then
    // no sheet is shown for this one.
    if (!m_sheetOpen || m_sheetSerial != serial || !MySheets::get().overlayReady())
        return;
    MyBottomSheetOptions o;
    auto shown = MySheets::showBottomSheet(m_sheetTitle, menuSheetUrl(), std::move(o));
    m_menuSheet = MySheets::get().top();
    detach([](QCoro::Task<> shown, MyListPrompts *self, quint64 serial) -> QCoro::Task<> {
        co_await std::move(shown);
        if (self->m_sheetOpen && self->m_sheetSerial == serial) {
            // This sheet has already ended, so the pointer is dropped first and closeSheet only
            // resets the state and tells the views.
            self->m_menuSheet.clear();
            self->closeSheet();
        }
    }(std::move(shown), this, serial),
        "MyListPrompts.select");
}

QUrl MyListPrompts::menuSheetUrl()
{
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quillon/MyListMenuSheet.qml"));
}

QVariantList MyListPrompts::sheetEntries() const
{
    QVariantList out;
    out.reserve(m_entries.size());
    // The callbacks stay behind in m_entries; QML gets plain values and names an entry by its
    // index, so the order here must match.
    for (const MyListMenuItem_c &e : m_entries) {
        QVariantList positions;
        for (int p : e.positions)
            positions << p;
        out << QVariantMap{{QStringLiteral("title"), e.title}, {QStringLiteral("depict"), e.depict},
            {QStringLiteral("icon"), e.icon}, {QStringLiteral("picture"), e.picture},
            {QStringLiteral("enabled"), e.enabled}, {QStringLiteral("arrow"), e.arrow},
            {QStringLiteral("positions"), positions}};
    }
    return out;
}

void MyListPrompts::chooseEntry(int entry)
{
    if (!m_sheetOpen || entry < 0 || entry >= m_entries.size())
        return;
    // A copy, because closeSheet clears m_entries and a reference would dangle when the action
    // runs. Closing first also lets the action open a new menu without having it closed here.
    const MyListMenuItem_c e = m_entries[entry];
    if (!e.enabled || !e.action)
        return;
    closeSheet();
    e.action();
}

void MyListPrompts::choosePosition(int entry, int position)
{
    if (!m_sheetOpen || entry < 0 || entry >= m_entries.size())
        return;
    const MyListMenuItem_c e = m_entries[entry];
    if (!e.enabled || !e.onPosition)
        return;
    closeSheet();
    // The number is passed on as given, without a look at the entry's positions.
    e.onPosition(position);
}

void MyListPrompts::closeSheet()
{
    if (!m_sheetOpen)
        return;
    // Set before the sheet closes, so a nested call stops at the check above.
    m_sheetOpen = false;
    m_entries.clear();
    if (MySheet *sheet = m_menuSheet.data()) {
        m_menuSheet.clear();
        MySheets::get().close(sheet);
    }
    emit sheetChanged();
}

// Ends open questions the usual way, so views get their signals, then drops answers nobody took.
// The serials keep counting, so a late close from before the reset cannot match a later question.
void MyListPrompts::resetForTests()
{
    answerAlert(false);
    closeSheet();
    m_answers.clear();
}
