/*
 * Joins the sleep timer to the user interface in two parts. The singleton view carries out the
 * timer's requests on the message store, the snack bars and the sheet manager. Each sheet object
 * holds the switches and the picked length, fills them from the stored settings once, and passes
 * them to the timer in choose(). Changes of the running timer come back through a listener that
 * re-emits changed(), so the properties are read again.
 */
#include "app/nowplaying/clocking_view.h"

#include "database/manager/database.h"
#include "database/manager/settings_rows_port.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/clock.h"
#include "quillon/util/setting_keys/clocking.h"
#include "store/shell/msg_store.h"

#include <QJSEngine>
#include <QVariantMap>

using namespace std::chrono_literals;

namespace {

const QString labelText_setClocking = QStringLiteral("定时停止播放");

void writeClockingRow(qint64 key, const QString &value)
{
    // Without a port the value is simply not stored. The write is detached, so callers do not
    // learn its outcome.
    if (ISettingsRowsPort *port = ISettingsRowsPort::get())
        detach(port->setRow(key, value), "MyClockingSheet.writeRow");
}

QString boolRowText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// ---------------------------------------------------------------- the port

WvnClockingView &WvnClockingView::get()
{
    static WvnClockingView view;
    return view;
}

WvnClockingView *WvnClockingView::create(QQmlEngine *, QJSEngine *)
{
    // The object is a function-local static, so the QML engine must not take ownership and delete
    // it.
    QJSEngine::setObjectOwnership(&get(), QJSEngine::CppOwnership);
    return &get();
}

QUrl WvnClockingView::sheetUrl()
{
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/ClockingSheet.qml"));
}

int WvnClockingView::insertTask(const QString &icon, const QString &message, std::function<void()> onTap)
{
    MsgStore *store = MsgStore::to();
    // With no message store there is no entry, and -1 stands for its id.
    if (!store)
        return -1;
    // The callback is held by value since the entry outlives this call; an empty one makes the tap
    // do nothing.
    return store->insert(MsgItem_c{icon, message, [onTap](int, const MsgItem_c &) {
                                       if (onTap)
                                           onTap();
                                   }});
}

bool WvnClockingView::hasTask(int id) const
{
    MsgStore *store = MsgStore::to();
    return store && store->getItem(id);
}

void WvnClockingView::setTaskMessage(int id, const QString &message)
{
    MsgStore *store = MsgStore::to();
    MsgItem_c *item = store ? store->getItem(id) : nullptr;
    if (!item)
        return;
    // The item is edited in place, so the store has to be told through refresh().
    item->msg = message;
    store->refresh();
}

void WvnClockingView::removeTask(int id)
{
    if (MsgStore *store = MsgStore::to())
        store->remove(id);
}

void WvnClockingView::spreadClose()
{
    if (MsgStore *store = MsgStore::to())
        store->spreadClose();
}

void WvnClockingView::showSnackBar(const QString &title, const QString &message,
    std::optional<WvnSnackButton_c> button)
{
    MySnackBarOptions o;
    if (button) {
        o.buttonText = button->text;
        o.onButton = button->onClick;
    }
    MyPopup::showSnackBar(title, message, std::move(o));
}

void WvnClockingView::showSetClocking()
{
    MyBottomSheetOptions o;
    detach(MySheets::showBottomSheet(labelText_setClocking, sheetUrl(), std::move(o)), "MyClocking.showSetClocking");
}

// ---------------------------------------------------------------- the sheet

WvnClockingSheet::WvnClockingSheet(QObject *parent)
    : QObject(parent)
{
    // The listener captures this, so the destructor must remove it by the id kept here.
    m_listener = WvnClocking_c::instanceChanges().addListener([this](const WvnClocking_c *) { emit changed(); });
}

WvnClockingSheet::~WvnClockingSheet()
{
    WvnClocking_c::instanceChanges().removeListener(m_listener);
}

QVariantList WvnClockingSheet::quickChoices() const
{
    const auto choice = [](const QString &text, qint64 seconds) {
        return QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("seconds"), seconds}};
    };
    QVariantList out{choice(QStringLiteral("1 小时"), 3600), choice(QStringLiteral("30分钟"), 1800)};
    // The stored length is in seconds while formatLength() takes milliseconds: 2700 is passed as
    // 2700000. Zero means no custom length and adds no choice.
    if (m_rowsRead && m_custom > 0)
        out << choice(WvnClocking_c::formatLength(m_custom * 1000), m_custom);
    return out;
}

QString WvnClockingSheet::runningText() const
{
    const WvnClocking_c *c = WvnClocking_c::to();
    if (!c)
        return {};
    // An empty text for the remaining time is shown as about to stop.
    const QString left = WvnClocking_c::formatLength(c->remaining);
    return QStringLiteral("已有定时: ") + (left.isEmpty() ? QStringLiteral("即将停止") : QStringLiteral("剩") + left)
        + QStringLiteral(" ");
}

void WvnClockingSheet::start()
{
    // The flag is set before the reading begins, so a second call while it is still under way does
    // nothing.
    if (m_started)
        return;
    m_started = true;
    detach(readRows(), "MyClockingSheet.start");
}

QCoro::Task<> WvnClockingSheet::readRows()
{
    // The sheet may be destroyed while this coroutine is suspended. After each co_await the watch
    // is checked before a member is touched.
    const AliveToken::Watch alive = m_alive.watch();
    if (!WvnDataBase::isOpen()) {
        // nothing stored to read (a gallery without the database): the sheet as it starts
        m_rowsRead = true;
        emit changed();
        co_return;
    }
    QList<qint64> ids{WvnSettingKey::ClockingLength, WvnSettingKey::ClockingWaitSongComplete,
        WvnSettingKey::ClockingSleepMode};
    auto reading = DbSettingsRowsPort::instance().getRows(std::move(ids));
    const std::optional<QList<std::optional<QString>>> rows = co_await reading;
    if (!alive)
        co_return;
    m_rowsRead = true;
    // The answers come in the order of the ids above. A length that is not a number counts as 0.
    if (rows && rows->size() == 3 && rows->at(0)) {
        bool ok = false;
        const qint64 seconds = rows->at(0)->toLongLong(&ok);
        m_custom = ok ? seconds : 0;
    }
    // Sent even when the reading failed, so that rowsRead still reaches the view.
    emit changed();
    if (!rows || rows->size() != 3)
        co_return;
    const std::optional<QString> wait = rows->at(1);
    const std::optional<QString> sleep = rows->at(2);
    if (!wait && !sleep)
        co_return;
    co_await Clock::sleep(100ms);
    // The pause is a second suspension and needs its own check.
    if (!alive)
        co_return;
    // only the switches move: nothing is written and a running timer is left as it is
    if (wait)
        m_wait = *wait == QLatin1String("true");
    // A missing row leaves its switch alone; a stored one turns it on only if it is exactly
    // "true".
    if (sleep)
        m_sleep = *sleep == QLatin1String("true");
    emit changed();
}

bool WvnClockingSheet::choose(int seconds)
{
    // Widened before multiplying, because an int of milliseconds overflows past 2147483 seconds.
    // When the timer refuses, nothing is stored and the sheet stays open.
    if (!WvnClocking_c::setClock(qint64(seconds) * 1000, m_wait, m_sleep))
        return false;
    // the two quick lengths are always offered: only another length is kept
    if (seconds != 1800 && seconds != 3600)
        writeClockingRow(WvnSettingKey::ClockingLength, QString::number(seconds));
    MySheets &sheets = MySheets::get();
    // Goes back only if this sheet's page is on top; otherwise another sheet would be closed in
    // its place.
    if (MySheet *top = sheets.top(); top && top->content() == WvnClockingView::sheetUrl())
        sheets.back();
    emit done();
    return true;
}

void WvnClockingSheet::pick(int seconds)
{
    if (seconds == m_picked)
        return;
    // A negative length is kept as 0.
    m_picked = std::max(0, seconds);
    emit changed();
}

void WvnClockingSheet::cancelRunning()
{
    if (WvnClocking_c *c = WvnClocking_c::to())
        c->cancle();
}

void WvnClockingSheet::setWaitSongComplete(bool value)
{
    // The value goes to three places: the sheet's copy, which choose() passes to the next timer,
    // the timer class, and the stored row for later sheets.
    m_wait = value;
    emit changed();
    WvnClocking_c::setWaitSongComplete(value);
    writeClockingRow(WvnSettingKey::ClockingWaitSongComplete, boolRowText(value));
}

void WvnClockingSheet::setSleepMode(bool value)
{
    m_sleep = value;
    emit changed();
    // Same order as in setWaitSongComplete(): the sheet first, then the timer class, then the row.
    WvnClocking_c::setSleepMode(value);
    writeClockingRow(WvnSettingKey::ClockingSleepMode, boolRowText(value));
}
