/*
 * Runs modal sheets as awaitable operations. A show function fills in a MySheet, open() puts it on
 * the single stack held by MySheets and announces it, and the coroutine then waits in whenClosed.
 * The view or a test answers through the sheet's methods, which run the stored callbacks;
 * closeSheet takes the sheet off the stack and markClosed resumes whoever waits. The show
 * functions finish at once while m_overlayReady is false, so a layer must be attached, or the flag
 * set, beforehand. The view-facing methods near the end start the same coroutines detached and
 * report through JS callbacks.
 */
#include "quillon/manager/sheet.h"

#include "quillon/componets/global/kit.h"
#include "quillon/componets/global/scale.h"
#include "quillon/store/theme_store_base.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"

#include <QJSEngine>
#include <QJSValue>

#include <algorithm>


using namespace std::chrono_literals;

namespace {

// Measures the theme store's view where there is one, else the window. open() makes the same
// choice for the signal it connects, so the two must change together, or a sheet would be measured
// by one source and resized on the signal of the other.
double viewWidth()
{
    return MyGlobalStoreBase::hasTheme_s() ? MyGlobalStoreBase::theme_s()->viewWidth() : MyScale::get().windowWidth();
}

double viewHeight()
{
    return MyGlobalStoreBase::hasTheme_s() ? MyGlobalStoreBase::theme_s()->viewHeight()
                                           : MyScale::get().windowHeight();
}

const MyTheme_c &theme()
{
    return MyThemeStoreBase::currentTheme();
}

// Keeps fn in this coroutine's frame until its task ends. A lambda coroutine reads its captures
// from the closure object, not from a copy, so a temporary lambda passed straight to detach()
// would resume with dead captures.
QCoro::Task<> callTask(std::function<QCoro::Task<>()> fn)
{
    auto task = fn();
    co_await task;
}

} // namespace

// The share drops at the threshold, so a slightly taller view can get a lower panel: where u(1200)
// is 1200, h = 1199 gives 1079.1 and h = 1200 gives 840.
MySize_c MySheetRules::bottomSheetAutoSize(double h)
{
    return {h >= MyScale::get().u(1200) ? h * 0.7 : h * 0.9, 0.9 * viewWidth()};
}

MySize_c MySheetRules::bottomSheetMaxSize(double h)
{
    return {0.9 * h, 0.9 * viewWidth()};
}

MyAlertBox_c MySheetRules::alertBox(double h)
{
    const MyScale &s = MyScale::get();
    MyAlertBox_c b;
    b.maxPanelHeight = 0.9 * h;
    // The outer min comes last so that the floor cannot push the content past the panel, which
    // keeps contentMin <= contentMax <= maxPanelHeight. Where a unit is one pixel, h = 1000 gives
    // 900, 400 and 160; h = 300 gives a panel of 270, and the floor of 400 is cut back to 270; h =
    // 100 gives 90 for all three.
    b.contentMax = std::min(std::max(b.maxPanelHeight - s.u(500), s.u(400)), b.maxPanelHeight);
    b.contentMin = std::min(s.u(160), b.contentMax);
    return b;
}

// ---------------------------------------------------------------- one sheet

QVariantList MySheet::recentColors() const
{
    QVariantList out;
    for (const QColor &c : m_recent)
        out << c;
    return out;
}

void MySheet::cancel()
{
    if (m_closed)
        return;
    // With an action set, the sheet stays open unless the action itself closes it.
    if (m_onCancel)
        m_result = m_onCancel();
    else
        MySheets::get().closeSheet(this);
}

// Neither branch closes the sheet; that is left to the action. The busy check comes before both,
// and only the asynchronous branch sets the flag.
void MySheet::confirm()
{
    if (m_closed || m_busy)
        return;
    if (m_onConfirmAsync) {
        // Set before the task starts, so a second tap is already turned away when the action first
        // suspends.
        m_busy = true;
        emit confirmBusyChanged();
        // The sheet can be closed and deleted while the action runs. The body therefore works on
        // its own copy of the function and tests self again after the await, dropping the result
        // if the sheet is gone.
        QPointer<MySheet> self(this);
        auto fn = m_onConfirmAsync;
        detach(callTask([self, fn]() -> QCoro::Task<> {
            auto task = fn();
            std::optional<QVariant> r = co_await std::move(task);
            if (!self)
                co_return;
            self->m_result = std::move(r);
            self->m_busy = false;
            emit self->confirmBusyChanged();
        }),
            "MySheet::confirm");
    } else if (m_onConfirm) {
        m_result = m_onConfirm();
    }
}

void MySheet::dismiss()
{
    if (!m_closed && m_dismissible)
        MySheets::get().closeSheet(this);
}

void MySheet::tapRow(int index)
{
    if (!m_closed && m_controller)
        m_controller->tap(index);
}

// An unchanged colour neither emits nor calls back, which stops a picker bound to currentColor
// from echoing its own value. The new colour is stored before m_onColor runs, so a callback that
// reads the sheet sees it.
void MySheet::pickColor(const QColor &color)
{
    if (m_closed || color == m_currentColor)
        return;
    m_currentColor = color;
    emit currentColorChanged();
    if (m_onColor)
        m_onColor(color);
}

void MySheet::setOptionValue(bool value)
{
    if (m_closed || value == m_optionValue)
        return;
    m_optionValue = value;
    emit optionValueChanged();
    if (m_onOption)
        m_onOption(value);
}

void MySheet::markClosed()
{
    // Set before the signal and the resumes, so that slots and resumed coroutines see a closed
    // sheet, and a whenClosed started from them completes instead of queueing a handle nobody
    // would resume. The waiter list is swapped out before the loop, so resumed code cannot change
    // the vector being walked.
    m_closed = true;
    emit closed();
    // resumed here, in order, so a closed sheet's operation completes before the close returns
    for (std::coroutine_handle<> h : std::exchange(m_waiters, {}))
        h.resume();
}

// ---------------------------------------------------------------- the service

MySheets &MySheets::get()
{
    static MySheets sheets;
    return sheets;
}

MySheets *MySheets::create(QQmlEngine *, QJSEngine *)
{
    // The QML engine would otherwise take ownership of the object returned here and delete it, but
    // this one is a function-local static.
    QJSEngine::setObjectOwnership(&get(), QJSEngine::CppOwnership);
    return &get();
}

void MySheets::setOverlayReady(bool ready)
{
    if (ready == m_overlayReady)
        return;
    m_overlayReady = ready;
    emit sheetsChanged();
}

void MySheets::attachLayer(QObject *layer)
{
    // Layers are held weakly, so entries of destroyed ones turn null and are dropped here first.
    // Attaching the same layer twice has no further effect.
    m_layers.removeAll(nullptr);
    if (!layer || m_layers.contains(layer))
        return;
    m_layers << layer;
    // a layer draws sheets, so they now wait for their answer
    m_overlayReady = true;
    emit sheetsChanged();
}

void MySheets::detachLayer(QObject *layer)
{
    // Open sheets stay on the stack when a layer goes. With layers A and B attached, detaching A
    // makes B the drawing layer and leaves the flag on; detaching B as well turns it off.
    m_layers.removeAll(nullptr);
    if (m_layers.removeAll(layer) > 0) {
        if (m_layers.isEmpty())
            m_overlayReady = false;
        emit sheetsChanged();
    }
}

QObject *MySheets::layer() const
{
    for (const QPointer<QObject> &l : m_layers)
        if (l)
            return l;
    return nullptr;
}

void MySheets::close(MySheet *sheet)
{
    if (sheet)
        closeSheet(sheet);
}

void MySheets::closeShowing(const QObject *content)
{
    // Needed for the match below: a property that holds no object converts to a null pointer, so a
    // null content would match sheets that merely have a text property.
    if (!content)
        return;
    // Works on a copy because closeSheet changes m_stack and resumes coroutines that may close or
    // open sheets too. A sheet closed that way meanwhile is still allocated, as its deletion is
    // deferred, and closeSheet ignores it the second time.
    const QList<MySheet *> open = m_stack;
    for (MySheet *s : open) {
        const QVariantMap &props = s->contentProperties();
        if (std::any_of(props.cbegin(), props.cend(), [content](const QVariant &v) { return v.value<QObject *>() == content; }))
            closeSheet(s);
    }
}

void MySheet::setSizeRule(std::function<MySize_c(double viewHeight)> rule)
{
    // The rule is applied at once, so the sheet already has its size when open() announces it.
    m_sizeRule = std::move(rule);
    applySizeRule();
}

void MySheet::applySizeRule()
{
    if (!m_sizeRule)
        return;
    const MySize_c size = m_sizeRule(viewHeight());
    if (size == m_size)
        return;
    m_size = size;
    emit sizeChanged();
}

// The sheet is the receiver of the connection, so the connection ends with it. The returned
// pointer stays valid even if a slot closes the sheet during the signals below, because closing
// only schedules the deletion.
MySheet *MySheets::open(MySheet *sheet)
{
    // a window resized while the sheet is open resizes the sheet
    if (MyGlobalStoreBase::hasTheme_s())
        connect(MyGlobalStoreBase::theme_s(), &MyThemeStoreBase::viewChanged, sheet, &MySheet::applySizeRule);
    else
        connect(&MyScale::get(), &MyScale::changed, sheet, &MySheet::applySizeRule);
    // Stacked before the signals, so that slots find the sheet in sheets() and as top().
    m_stack << sheet;
    emit sheetsChanged();
    emit sheetOpened(sheet);
    return sheet;
}

void MySheets::closeSheet(MySheet *sheet)
{
    // Makes a repeated close harmless: waiters are resumed once and deletion is scheduled once.
    // The sheet leaves the stack before its waiters resume, so resumed code sees the sheet beneath
    // as top(). A pointer that is not on the stack is only compared, not followed.
    if (!m_stack.removeOne(sheet))
        return;
    emit sheetsChanged();
    sheet->markClosed();
    // Deferred because the close often comes from inside the sheet: confirm() runs m_onConfirm,
    // which calls back(), which ends here. Deleting now would destroy the function being run and
    // the m_result it is about to fill.
    sheet->deleteLater();
}

QVariantMap MySheets::alertBox(double viewHeight) const
{
    const MyAlertBox_c b = MySheetRules::alertBox(viewHeight);
    return {{QStringLiteral("maxPanelHeight"), b.maxPanelHeight}, {QStringLiteral("contentMax"), b.contentMax},
        {QStringLiteral("contentMin"), b.contentMin}};
}

void MySheets::back()
{
    if (MySheet *t = top())
        closeSheet(t);
}

bool MySheets::takesEscape(int routeDepth) const
{
    const MySheet *t = top();
    // A sheet with no depth yet takes the key. One opened at depth 2 takes it at depth 2 or less,
    // and leaves it to the page on top at depth 3.
    return t && !t->isClosed() && (t->openedAtDepth() < 0 || routeDepth <= t->openedAtDepth());
}

void MySheets::escape()
{
    if (MySheet *t = top())
        t->dismiss();
}

void MySheets::resetForTests()
{
    // Looks at the stack afresh on each turn, since a coroutine resumed by a close may open
    // another sheet while the flag is still on.
    while (!m_stack.isEmpty())
        back();
    m_overlayReady = false;
    emit sheetsChanged();
}

// Completes without suspending when the sheet is gone or already closed, as happens when a
// sheetOpened slot answers it immediately. Otherwise the handle waits in the sheet's m_waiters,
// which only markClosed resumes, so a sheet being waited on has to be closed and not simply
// deleted.
QCoro::Task<> MySheets::whenClosed(QPointer<MySheet> sheet)
{
    struct Closed {
        QPointer<MySheet> sheet;
        bool await_ready() const { return !sheet || sheet->isClosed(); }
        void await_suspend(std::coroutine_handle<> h) const { sheet->m_waiters.push_back(h); }
        void await_resume() const {}
    };
    // named, never a braced temporary: g++ 12 destroys the members of an aggregate
    // awaited as a temporary twice, and this one's QPointer would give its weak
    // reference back twice, freeing the count the sheet still uses
    Closed closed{sheet};
    co_await closed;
}

QCoro::Task<> MySheets::showBottomSheet(QString title, QUrl content, MyBottomSheetOptions options)
{
    MySheets &self = get();
    if (!self.m_overlayReady)
        co_return;
    // Filled in completely before open(): most of these properties are CONSTANT, so a view would
    // not hear of a later change.
    auto *sheet = new MySheet(MySheet::Kind::Content, &self);
    sheet->m_title = std::move(title);
    sheet->m_depict = std::move(options.depict);
    sheet->m_dismissible = options.enableDismissible;
    // The builder is asked again on each resize. It may decline a given height by returning none,
    // and the automatic size is then used for that height.
    sheet->setSizeRule([builder = std::move(options.sizeBuilder)](double h) {
        std::optional<MySize_c> size = builder ? builder(h) : std::nullopt;
        return size.value_or(MySheetRules::bottomSheetAutoSize(h));
    });
    sheet->m_color = theme().bottomSheetColor();
    sheet->m_content = std::move(content);
    sheet->m_contentProperties = std::move(options.contentProperties);
    sheet->m_textConfirm = std::move(options.textConfirm);
    // Wraps the plain callback in the form alerts use, so that hasConfirm() and confirm() serve
    // both kinds. The empty result means the button gives no value, and pressing it does not by
    // itself close the sheet.
    if (options.onConfirm) {
        sheet->m_onConfirm = [fn = std::move(options.onConfirm)]() -> std::optional<QVariant> {
            fn();
            return std::nullopt;
        };
    }
    co_await whenClosed(self.open(sheet));
}

// Keeps the order of m_links, because openLink takes an index into this list.
QStringList MySheet::linkTexts() const
{
    QStringList texts;
    for (const auto &link : m_links)
        texts << link.first;
    return texts;
}

bool MySheet::openLink(int index) const
{
    if (index < 0 || index >= m_links.size())
        return false;
    return MyLinkOpener_c::open(m_links.at(index).second);
}

QCoro::Task<std::optional<QVariant>> MySheets::showAlert(QString title, MyAlertOptions options)
{
    MySheets &self = get();
    if (!self.m_overlayReady)
        co_return std::nullopt;
    auto *sheet = new MySheet(MySheet::Kind::Alert, &self);
    sheet->m_title = std::move(title);
    sheet->m_contentStr = std::move(options.contentStr);
    sheet->m_dismissible = options.enableDismissible;
    sheet->m_onCancel = std::move(options.onCancel);
    sheet->m_onConfirm = std::move(options.onConfirm);
    sheet->m_onConfirmAsync = std::move(options.onConfirmAsync);
    sheet->m_textConfirm = options.textConfirm.isEmpty() ? QStringLiteral(" 确定 ") : options.textConfirm;
    sheet->m_optionText = std::move(options.optionText);
    sheet->m_links = std::move(options.links);
    // Written directly and not through setOptionValue, so onOption does not hear the starting
    // value as a change.
    sheet->m_optionValue = options.optionValue;
    sheet->m_onOption = std::move(options.onOption);
    // Has to follow the confirm handlers above, since hasConfirm() reads them. With no text given,
    // an alert with a handler offers to cancel, and one without offers to close.
    sheet->m_textCancel = !options.textCancel.isEmpty() ? options.textCancel
        : sheet->hasConfirm()                            ? QStringLiteral(" 取消 ")
                                                         : QStringLiteral(" 关闭 ");
    sheet->setSizeRule([](double h) { return MySize_c{MySheetRules::alertBox(h).maxPanelHeight, viewWidth()}; });
    sheet->m_color = theme().contentDecoration().contentBlockColor;
    QPointer<MySheet> p(self.open(sheet));
    co_await whenClosed(p);
    // Waiters resume inside closeSheet, before the deletion is scheduled, so the sheet can still
    // be read here.
    co_return p ? p->m_result : std::nullopt;
}

QCoro::Task<> MySheets::showSelect(QString title, MySimpleListController *controller, QString depict,
    QList<int> selectedRows)
{
    MySheets &self = get();
    if (!self.m_overlayReady)
        co_return;
    auto *sheet = new MySheet(MySheet::Kind::Select, &self);
    sheet->m_title = std::move(title);
    sheet->m_depict = std::move(depict);
    sheet->setSizeRule(&MySheetRules::bottomSheetAutoSize);
    sheet->m_color = theme().contentDecoration().contentBlockColor;
    // The sheet does not own the controller. It holds it weakly, and tapRow does nothing once the
    // controller is gone.
    sheet->m_controller = controller;
    sheet->m_selected = std::move(selectedRows);
    co_await whenClosed(self.open(sheet));
}

QCoro::Task<> MySheets::showSelect(QString title, QList<MySettingListItemData_c> data, QString depict,
    QList<int> selectedRows)
{
    if (!get().m_overlayReady)
        co_return;
    // This overload owns the controller it makes. The parent covers the case where the service
    // goes first, and guard then keeps the code after the await from touching a deleted object.
    auto *controller = new MySimpleListController(std::move(data), false, &get());
    QPointer<MySimpleListController> guard(controller);
    auto task = showSelect(std::move(title), controller, std::move(depict), std::move(selectedRows));
    co_await std::move(task);
    // Deferred because a row's tap may be what closed the sheet, in which case the controller can
    // still be on the call stack.
    if (guard)
        guard->deleteLater();
}

// The loader is started detached and runs alongside the sheet; awaiting it first would delay the
// opening, and awaiting the sheet first would wait until it closed.
QCoro::Task<> MySheets::showListInfo(std::function<QCoro::Task<QList<MySettingListItemData_c>>()> builder,
    QString title)
{
    if (!get().m_overlayReady)
        co_return;
    auto *controller = new MySimpleListController({}, true, &get());
    QPointer<MySimpleListController> guard(controller);
    // the rows load after the sheet's entry; a sheet closed early still lets them land
    detach(callTask([guard, builder]() -> QCoro::Task<> {
        co_await Clock::sleep(500ms);
        auto task = builder();
        QList<MySettingListItemData_c> rows = co_await std::move(task);
        for (MySettingListItemData_c &r : rows)
            if (r.infoCross.isEmpty())
                r.infoCross = QStringLiteral("『未知』");
        // Tested only after the load, so the builder runs even for a sheet that has closed. If it
        // closes after 200 ms, the controller is deleted, the builder still starts at 500 ms, and
        // its rows are dropped here.
        if (!guard)
            co_return;
        guard->update_list(std::move(rows));
        guard->setIsAllShimmer();
    }),
        "MySheets::showListInfo");
    auto task = showSelect(std::move(title), controller);
    co_await std::move(task);
    // the loader may still hold the controller; it is parented to the service and
    // goes with the next notice of the loader or stays empty
    if (guard)
        guard->deleteLater();
}

// toName is called for each value without a check and must be set; the other callbacks may be
// empty.
QCoro::Task<std::optional<QVariant>> MySheets::showSelectSimple(QVariantList values, QString title,
    std::function<QString(const QVariant &)> toName, MySelectSimpleOptions options)
{
    if (!get().m_overlayReady)
        co_return std::nullopt;
    // Shared with the row callbacks, because an onTap still running when the sheet closes may
    // finish after this coroutine has ended and must still have somewhere valid to write.
    auto chosen = std::make_shared<std::optional<QVariant>>();
    QList<MySettingListItemData_c> rows;
    QList<int> selected;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant value = values[i];
        MySettingListItemData_c row;
        row.title = toName(value);
        if (options.defaultValue && *options.defaultValue == value)
            row.title += QStringLiteral("（默认）");
        if (options.toInfoCross)
            row.infoCross = options.toInfoCross(value);
        row.onTap = [value, chosen, onTap = options.onTap](MySimpleListController *c, const MySettingListItemData_c &,
                        int) {
            // The controller may be deleted while onTap is awaited. A choice that arrives after
            // that is discarded.
            QPointer<MySimpleListController> controller(c);
            detach(callTask([value, chosen, onTap, controller]() -> QCoro::Task<> {
                std::optional<bool> answer;
                if (onTap) {
                    auto task = onTap(value);
                    answer = co_await std::move(task);
                }
                // An empty optional does not equal false, so both none and true go on to take the
                // value, and only an explicit false leaves the sheet open.
                if (answer == false || !controller)
                    co_return;
                *chosen = value;
                // close the sheet showing this list (the top-most, when it still is)
                for (MySheet *s : MySheets::get().sheets())
                    if (s->controller() == controller.data()) {
                        // The choice must be stored before this call: closing resumes the waiting
                        // showSelectSimple at once, and it reads *chosen before control returns
                        // here.
                        MySheets::get().closeSheet(s);
                        break;
                    }
            }),
                "MySheets::showSelectSimple");
        };
        if (!options.selectAll && options.selectValue && *options.selectValue == value)
            selected << int(i);
        rows << std::move(row);
    }
    auto task = showSelect(std::move(title), std::move(rows), std::move(options.depict), std::move(selected));
    co_await std::move(task);
    co_return *chosen;
}

QCoro::Task<> MySheets::showSelectColor(QColor color, std::function<void(const QColor &)> onChanged,
    QList<QColor> recentColors, QString title)
{
    MySheets &self = get();
    if (!self.m_overlayReady)
        co_return;
    auto *sheet = new MySheet(MySheet::Kind::Color, &self);
    sheet->m_title = std::move(title);
    sheet->setSizeRule(&MySheetRules::bottomSheetMaxSize);
    sheet->m_color = theme().bottomSheetColor();
    sheet->m_currentColor = color;
    sheet->m_onColor = std::move(onChanged);
    // Keeps the first five, so seven become five and three stay three. Without the check, resize
    // would pad a shorter list with invalid colours.
    if (recentColors.size() > 5)
        recentColors.resize(5);
    sheet->m_recent = std::move(recentColors);
    co_await whenClosed(self.open(sheet));
}

// An empty content repeats the title on the second line: title A alone gives "•『A』" and "• A",
// while title A with content B gives "•『A』" and "• B".
QString MySheets::launchUrlText(const QString &title, const QString &content)
{
    return QStringLiteral("•『") + title + QStringLiteral("』\n• ") + (content.isEmpty() ? title : content);
}

QCoro::Task<> MySheets::showLaunchUrl(QString url, QString content)
{
    // Built in its own statement before url is moved from; within the call below, the order in
    // which the arguments are evaluated is not fixed.
    QString text = launchUrlText(url, content);
    co_await launchUrlAsking(std::move(url), std::move(text));
}

QCoro::Task<> MySheets::showLaunchUrlNamed(QString name, QString url)
{
    QString text = launchUrlText(name, url);
    co_await launchUrlAsking(std::move(url), std::move(text));
}

QCoro::Task<> MySheets::launchUrlAsking(QString url, QString text)
{
    MyAlertOptions o;
    o.contentStr = std::move(text);
    o.textCancel = QStringLiteral(" 取消 ");
    // The alert closes whether the address was opened or refused. No cancel action is set, so the
    // cancel button simply closes it.
    o.onConfirm = [url]() -> std::optional<QVariant> {
        // only web addresses open; anything else is refused by the opener
        MyLinkOpener_c::open(QUrl(url));
        get().back();
        return std::nullopt;
    };
    auto task = showAlert(QStringLiteral("即将跳转浏览器访问"), std::move(o));
    co_await std::move(task);
}

// ---------------------------------------------------------------- from views

namespace {

// A callback left out by the view arrives as undefined, which is not callable, and is skipped.
void callJs(QJSValue fn, const QJSValueList &args = {})
{
    if (fn.isCallable())
        fn.call(args);
}

} // namespace

void MySheets::alert(const QString &title, const QString &text, const QJSValue &onConfirm)
{
    MyAlertOptions o;
    o.contentStr = text;
    // The handler is set only for a real callback, because its presence is what gives the alert a
    // confirm button.
    if (onConfirm.isCallable()) {
        o.onConfirm = [onConfirm]() -> std::optional<QVariant> {
            callJs(onConfirm);
            get().back();
            return true;
        };
    }
    detach(callTask([title, o]() -> QCoro::Task<> { co_await showAlert(title, o); }), "MySheets::alert");
}

void MySheets::selectSimple(const QString &title, const QStringList &names, int selected, const QJSValue &onChosen,
    const QString &depict)
{
    // The values are row numbers and not names, so equal names stay distinct: for the names A, A,
    // choosing the second reports 1.
    QVariantList values;
    for (int i = 0; i < names.size(); ++i)
        values << i;
    MySelectSimpleOptions o;
    o.depict = depict;
    if (selected >= 0)
        o.selectValue = selected;
    // The captures are copies because onChosen is used after the sheet has closed, when the
    // caller's references are long gone. Closing without a choice leaves r empty and calls
    // nothing.
    detach(callTask([title, values, names, o, onChosen]() -> QCoro::Task<> {
        auto task = showSelectSimple(values, title, [names](const QVariant &v) { return names.value(v.toInt()); }, o);
        std::optional<QVariant> r = co_await std::move(task);
        if (r)
            callJs(onChosen, {r->toInt()});
    }),
        "MySheets::selectSimple");
}

void MySheets::selectColor(const QString &title, const QColor &color, const QJSValue &onChanged)
{
    detach(callTask([title, color, onChanged]() -> QCoro::Task<> {
        // Called for each change while the sheet is open, not once at the end. The colour goes to
        // JS as text with alpha first, so opaque red becomes "#ffff0000".
        co_await showSelectColor(color, [onChanged](const QColor &c) {
            if (onChanged.isCallable())
                QJSValue(onChanged).call({QJSValue(c.name(QColor::HexArgb))});
        }, {}, title);
    }),
        "MySheets::selectColor");
}

void MySheets::bottomSheet(const QString &title, const QUrl &content, const QVariantMap &properties, bool dismissible)
{
    MyBottomSheetOptions o;
    o.enableDismissible = dismissible;
    o.contentProperties = properties;
    detach(callTask([title, content, o]() -> QCoro::Task<> { co_await showBottomSheet(title, content, o); }),
        "MySheets::bottomSheet");
}

void MySheets::bottomSheetMax(const QString &title, const QUrl &content, const QVariantMap &properties)
{
    MyBottomSheetOptions o;
    o.contentProperties = properties;
    o.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    detach(callTask([title, content, o]() -> QCoro::Task<> { co_await showBottomSheet(title, content, o); }),
        "MySheets::bottomSheetMax");
}

void MySheets::help(const QString &title, const QString &markdown)
{
    MyBottomSheetOptions o;
    o.contentProperties = {{QStringLiteral("markdown"), markdown}};
    const QUrl content(QStringLiteral("qrc:/qt-project.org/imports/Quillon/MyHelpSheetContent.qml"));
    detach(callTask([title, content, o]() -> QCoro::Task<> { co_await showBottomSheet(title, content, o); }),
        "MySheets::help");
}

void MySheets::launchUrl(const QString &url, const QString &content)
{
    // Needs no callTask: showLaunchUrl is not a lambda and takes its arguments by value, so its
    // own frame holds all it uses.
    detach(showLaunchUrl(url, content), "MySheets::launchUrl");
}

// The sheet never enters m_stack, so closing it does nothing, and with no size rule it keeps the
// size computed here. It is parented to the service.
MySheet *MySheets::sampleContent(const QString &title, const QUrl &content, const QVariantMap &properties)
{
    auto *sheet = new MySheet(MySheet::Kind::Content, this);
    sheet->m_title = title;
    sheet->m_content = content;
    sheet->m_contentProperties = properties;
    sheet->m_size = MySheetRules::bottomSheetAutoSize(viewHeight());
    sheet->m_color = theme().bottomSheetColor();
    return sheet;
}

MySheet *MySheets::sample(int kind)
{
    // The number is not checked. One outside the enum matches no case below and gives a sheet with
    // just the common size and colour.
    auto *sheet = new MySheet(MySheet::Kind(kind), this);
    const double h = viewHeight();
    sheet->m_size = MySheetRules::bottomSheetAutoSize(h);
    sheet->m_color = theme().bottomSheetColor();
    switch (sheet->m_kind) {
    case MySheet::Kind::Alert:
        sheet->m_title = QStringLiteral("删除歌单");
        sheet->m_contentStr = QStringLiteral("确定要删除歌单『夏日午后』吗？\n歌单中的 42 首歌曲不会被删除。");
        // Does nothing when pressed, but its presence makes hasConfirm() true, so the sample shows
        // its confirm button.
        sheet->m_onConfirm = [] { return std::optional<QVariant>(); };
        sheet->m_textConfirm = QStringLiteral(" 确定 ");
        sheet->m_textCancel = QStringLiteral(" 取消 ");
        sheet->m_size = {MySheetRules::alertBox(h).maxPanelHeight, viewWidth()};
        sheet->m_color = theme().contentDecoration().contentBlockColor;
        break;
    case MySheet::Kind::Select: {
        sheet->m_title = QStringLiteral("播放音质");
        sheet->m_depict = QStringLiteral("音质越高，占用的流量与缓存越多");
        QList<MySettingListItemData_c> rows;
        const QStringList names{QStringLiteral("标准"), QStringLiteral("较高（默认）"), QStringLiteral("极高"),
            QStringLiteral("无损")};
        // Read by the same index as names, so both lists need the same length.
        const QStringList infos{QStringLiteral("128kbps"), QStringLiteral("192kbps"), QStringLiteral("320kbps"),
            QStringLiteral("FLAC，最高 48kHz/24bit")};
        for (int i = 0; i < names.size(); ++i) {
            MySettingListItemData_c r;
            r.title = names[i];
            r.infoCross = infos[i];
            rows << r;
        }
        // Parented to the sheet, unlike the controllers of opened sheets, so it is deleted along
        // with the sample. The selection below is a row index counted from 0 and marks the third
        // row.
        sheet->m_controller = new MySimpleListController(rows, false, sheet);
        sheet->m_selected = {2};
        sheet->m_color = theme().contentDecoration().contentBlockColor;
        break;
    }
    case MySheet::Kind::Color:
        sheet->m_title = QStringLiteral("歌词颜色");
        sheet->m_currentColor = QColor::fromRgba(0xFF66CCFF);
        sheet->m_recent = {QColor::fromRgba(0xFFFD7040), QColor::fromRgba(0xFF05D676)};
        sheet->m_size = MySheetRules::bottomSheetMaxSize(h);
        break;
    case MySheet::Kind::Content:
        // a help text as the content, so the body is seen filled and scrolling
        sheet->m_title = QStringLiteral("缓存说明");
        sheet->m_content = QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quillon/MyHelpSheetContent.qml"));
        sheet->m_contentProperties = {{QStringLiteral("markdown"),
            QStringLiteral("## 边听边存\n\n播放网络歌曲时，音频会保存到缓存文件夹，下次播放无需再次下载。\n\n"
                           "- 缓存上限在 **设置 → 缓存** 中调整\n- 超出上限时，最久未播放的歌曲先被清理\n"
                           "- 已下载的歌曲不计入缓存\n\n清理缓存不会删除你的歌单与下载的文件。")}};
        sheet->m_textConfirm = QStringLiteral("确定");
        sheet->m_onConfirm = [] { return std::optional<QVariant>(); };
        break;
    }
    return sheet;
}
