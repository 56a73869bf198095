/*
 * Keeps the user's messages as state in one process-wide object and tells views of changes by
 * signals. Toast, success and loading share a single slot: fill() puts a message in, its life
 * timer or a caller leads to closeSlot(), and clearSlot() empties the slot once the closing
 * animation has run. Snack bars go their own way: each waits in m_queue, becomes m_shown, slides
 * out, and its removal brings up the next. slotChanged() goes out only after a new message's
 * fields are set, so a view reads one consistent message.
 */
#include "quillon/manager/popup.h"

#include "quillon/store/theme_store_base.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QVariant>
#include <exception>

#include <qcoro/qcorosignal.h>

// ---------------------------------------------------------------- style

MyPopupStyle_c MyPopupStyle_c::fromTheme()
{
    MyPopupStyle_c s;
    // Without a registered theme store the defaults declared in the class stand.
    if (!MyGlobalStoreBase::hasTheme_s())
        return s;
    const MyTheme_c &t = MyGlobalStoreBase::theme_s()->theme();
    if (t.loadingOverlayStyle() == MyLoadingStyle_e::Dark) {
        s.boxColor = QColor::fromRgba(0xE6000000);
        s.iconColor = Qt::white;
    } else {
        s.boxColor = Qt::white;
        s.iconColor = Qt::black;
    }
    s.textColor = t.textMainColor();
    return s;
}

// ---------------------------------------------------------------- snack bars

void MySnackBar::setState(State s)
{
    if (s == m_state)
        return;
    m_state = s;
    emit stateChanged();
}

void MySnackBar::close()
{
    // showSnackBar() makes each bar a child of the service, which owns the queue and the closing
    // steps.
    auto *popup = qobject_cast<MyPopup *>(parent());
    switch (m_state) {
    case State::Requested:
        if (popup)
            popup->dropFromQueue(this);
        break;
    case State::Shown:
        if (popup)
            popup->snackBarClosing(this);
        break;
    // A bar already on its way out ignores further calls, so closing twice neither restarts the
    // slide nor emits gone() twice.
    case State::Closing:
    case State::Gone:
        break;
    }
}

void MySnackBar::pressButton()
{
    if (m_state != State::Shown || !m_onButton)
        return;
    // The copy keeps the callable alive while it runs, whatever the action does to the bar.
    const auto action = m_onButton;
    action();
}

MySnackBarHandle::MySnackBarHandle(MySnackBar *bar)
    : m_bar(bar)
    , m_gone(std::make_shared<bool>(false))
{
    // The flag is shared by all copies of the handle and outlives the bar, so isGone() can still
    // answer after the bar is deleted.
    QObject::connect(bar, &MySnackBar::gone, bar, [flag = m_gone] { *flag = true; });
}

void MySnackBarHandle::close() const
{
    if (m_bar)
        m_bar->close();
}

QCoro::Task<> MySnackBarHandle::whenGone() const
{
    // The null check covers a bar that was deleted without emitting gone(), as resetForTests()
    // does; waiting for its signal would have no object to wait on.
    if (*m_gone || !m_bar)
        co_return;
    // From here on only locals are used, so the handle itself may be a temporary that is gone
    // before the bar is.
    QPointer<MySnackBar> bar = m_bar;
    auto signal = qCoro(bar.data(), &MySnackBar::gone);
    co_await std::move(signal);
}

// ---------------------------------------------------------------- the service

MyPopup &MyPopup::get()
{
    static MyPopup popup;
    static const bool once = [] {
        // a message still on screen at exit holds timers of the application's clock
        qAddPostRoutine([] { get().resetForTests(); });
        return true;
    }();
    Q_UNUSED(once);
    return popup;
}

MyPopup *MyPopup::create(QQmlEngine *, QJSEngine *)
{
    // The object is a function-local static, so an engine must not delete it.
    QJSEngine::setObjectOwnership(&get(), QJSEngine::CppOwnership);
    return &get();
}

QString MyPopup::defaultLoadingTitle()
{
    return QStringLiteral("正在加载...");
}

// Callers set what is special to their kind after this call, since it resets those fields, and
// then emit slotChanged() themselves. A lifeMs of 0 starts no timer.
void MyPopup::fill(Slot kind, const QString &text, qint64 lifeMs)
{
    // the old content goes at once, without its closing animation; its timer with it
    m_slotTimer.cancel();
    m_slot = kind;
    m_text = text;
    m_closing = false;
    m_dismissOnTap = false;
    m_loadingAction.reset();
    m_slotStyle = m_style;
    // A new number for each message lets a view tell two messages with the same text apart.
    ++m_serial;
    if (!m_loadingDetail.isEmpty()) {
        m_loadingDetail.clear();
        emit loadingDetailChanged();
    }
    if (lifeMs > 0)
        m_slotTimer.start(lifeMs, [this] { closeSlot(); });
}

void MyPopup::closeSlot()
{
    m_slotTimer.cancel();
    if (m_slot == Slot::Empty || m_closing)
        return;
    m_closing = true;
    emit slotChanged();
    // The length comes from the style the message was shown with, so a theme change in between
    // does not alter its closing.
    m_slotTimer.start(m_slotStyle.animationMs, [this] { clearSlot(); });
}

void MyPopup::clearSlot()
{
    m_slotTimer.cancel();
    m_slot = Slot::Empty;
    m_text.clear();
    m_closing = false;
    m_loadingAction.reset();
    if (!m_loadingDetail.isEmpty()) {
        m_loadingDetail.clear();
        emit loadingDetailChanged();
    }
    emit slotChanged();
}

void MyPopup::showSWinToast(const QString &text)
{
    if (text.isEmpty())
        return;
    MyPopup &p = get();
    // With the default style a toast starts closing after 3000 ms and leaves the slot empty at
    // 3300 ms.
    p.fill(Slot::Toast, text, toastMs);
    emit p.slotChanged();
    emit p.toastShown(text);
}

void MyPopup::showEasySuccess(const QString &text)
{
    MyPopup &p = get();
    p.fill(Slot::Success, text, successMs);
    emit p.slotChanged();
    emit p.successShown(text);
}

void MyPopup::showEasyLoading(const QString &title, std::optional<bool> dismissOnTap,
    std::optional<MyLoadingAction_c> action)
{
    MyPopup &p = get();
    p.fill(Slot::Loading, title, 0);
    p.m_dismissOnTap = dismissOnTap.value_or(false);
    p.m_loadingAction = std::move(action);
    emit p.slotChanged();
    emit p.loadingShown(title);
}

void MyPopup::closeEasy(std::optional<qint64> closeDelayMs)
{
    MyPopup &p = get();
    if (!closeDelayMs || *closeDelayMs <= 0) {
        p.closeSlot();
        return;
    }
    // Spent timers are removed here, on the next delayed close, and not from inside their own
    // callback. The list keeps the remaining timers at fixed addresses while others come and go.
    p.m_delayedCloses.remove_if([](const ClockTimer &t) { return !t.isActive(); });
    ClockTimer &timer = p.m_delayedCloses.emplace_back();
    // This timer is not tied to a message, and fill() does not cancel it: after closeEasy(500), a
    // toast shown at 200 ms starts closing at 500 ms.
    timer.start(*closeDelayMs, [&p] { p.closeSlot(); });
}

void MyPopup::setLoadingDetail(const QString &text)
{
    MyPopup &p = get();
    if (p.m_slot != Slot::Loading || text == p.m_loadingDetail)
        return;
    p.m_loadingDetail = text;
    emit p.loadingDetailChanged();
}

void MyPopup::tapSlot()
{
    if (m_slot == Slot::Loading && m_dismissOnTap)
        closeSlot();
}

void MyPopup::pressLoadingStop()
{
    if (m_slot != Slot::Loading || !m_loadingAction || !m_loadingAction->onStop)
        return;
    // The action may close or replace the loading box, which resets m_loadingAction; the copy
    // keeps the running callable alive through that.
    const auto stop = m_loadingAction->onStop;
    stop();
}

template<typename T>
QCoro::Task<T> MyPopup::showLoadingFuture(QCoro::Task<T> operation, QString title)
{
    showEasyLoading(title);
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(operation);
            closeEasy(loadingCloseDelayMs);
        } else {
            T result = co_await std::move(operation);
            // The closing delay counts from the end of the operation, and the caller gets the
            // result without waiting for it.
            closeEasy(loadingCloseDelayMs);
            co_return result;
        }
    } catch (...) {
        // a failed operation must not leave the box up for good
        closeEasy(loadingCloseDelayMs);
        throw;
    }
}

// The template's body is visible only here, so a further result type needs its own line or its
// callers fail to link.
template QCoro::Task<> MyPopup::showLoadingFuture<void>(QCoro::Task<>, QString);
template QCoro::Task<bool> MyPopup::showLoadingFuture<bool>(QCoro::Task<bool>, QString);
template QCoro::Task<int> MyPopup::showLoadingFuture<int>(QCoro::Task<int>, QString);
template QCoro::Task<QString> MyPopup::showLoadingFuture<QString>(QCoro::Task<QString>, QString);
template QCoro::Task<QVariant> MyPopup::showLoadingFuture<QVariant>(QCoro::Task<QVariant>, QString);

MySnackBarHandle MyPopup::showSnackBar(const QString &title, const QString &message, MySnackBarOptions options)
{
    MyPopup &p = get();
    auto *bar = new MySnackBar(&p);
    bar->m_title = title;
    bar->m_message = message;
    bar->m_buttonText = options.buttonText;
    bar->m_onButton = std::move(options.onButton);
    // A negative duration counts as 0: such a bar slides in and at once starts to leave.
    bar->m_durationMs = std::max<qint64>(0, options.durationMs);
    bar->m_icon = options.icon;
    // The handle connects to gone() before the bar can be shown or closed, so it cannot miss the
    // signal.
    MySnackBarHandle handle(bar);
    p.m_queue.append(bar);
    emit p.snackBarQueued(bar);
    if (!p.m_shown)
        p.showNextSnackBar();
    return handle;
}

void MyPopup::snack(const QString &title, const QString &message, int durationMs)
{
    MySnackBarOptions options;
    options.durationMs = durationMs;
    showSnackBar(title, message, std::move(options));
}

void MyPopup::showNextSnackBar()
{
    if (m_shown || m_queue.isEmpty())
        return;
    MySnackBar *bar = m_queue.takeFirst();
    // Set before any signal, so a bar queued by a listener waits its turn. With the default 3000
    // ms, a bar starts closing at 4000 ms and is gone at 5000 ms.
    m_shown = bar;
    // it stays for its duration once it has slid in; the timer first, since a view
    // told of the bar may close it at once
    bar->m_timer.start(MySnackBar::slideMs + bar->m_durationMs, [this, bar] { snackBarClosing(bar); });
    bar->setState(MySnackBar::State::Shown);
    emit snackBarChanged();
}

void MyPopup::snackBarClosing(MySnackBar *bar)
{
    // Both the life timer and an early close() lead here; only the first of them starts the slide
    // out.
    if (bar->state() != MySnackBar::State::Shown)
        return;
    bar->setState(MySnackBar::State::Closing);
    bar->m_timer.start(MySnackBar::slideMs, [this, bar] { snackBarGone(bar); });
}

void MyPopup::snackBarGone(MySnackBar *bar)
{
    bar->m_timer.cancel();
    bar->setState(MySnackBar::State::Gone);
    if (m_shown == bar) {
        // Cleared before gone() is emitted, so a listener that queues another bar can have the
        // next one shown right away; the call at the end then finds m_shown set and returns.
        m_shown = nullptr;
        emit snackBarChanged();
    }
    emit bar->gone();
    // This runs inside the bar's own timer callback, so the bar must outlive the call.
    bar->deleteLater();
    showNextSnackBar();
}

void MyPopup::dropFromQueue(MySnackBar *bar)
{
    // A bar no longer waiting is left alone. One that is dropped was never on screen, so
    // snackBarChanged() is not needed.
    if (!m_queue.removeOne(bar))
        return;
    bar->setState(MySnackBar::State::Gone);
    emit bar->gone();
    bar->deleteLater();
}

void MyPopup::setStyle()
{
    MyPopup &p = get();
    // Only the style for later messages changes; fill() copies it into m_slotStyle for each new
    // one.
    p.m_style = MyPopupStyle_c::fromTheme();
    emit p.styleChanged();
}

void MyPopup::resetForTests()
{
    m_delayedCloses.clear();
    m_slotTimer.cancel();
    m_slot = Slot::Empty;
    m_text.clear();
    m_closing = false;
    m_loadingAction.reset();
    m_loadingDetail.clear();
    m_style = MyPopupStyle_c();
    m_slotStyle = m_style;
    // Bars are deleted at once, with their timers and without gone(), because at exit no event
    // loop is left to run a deferred delete.
    for (MySnackBar *bar : std::as_const(m_queue))
        delete bar;
    m_queue.clear();
    delete m_shown;
    m_shown = nullptr;
    emit slotChanged();
    emit snackBarChanged();
}
