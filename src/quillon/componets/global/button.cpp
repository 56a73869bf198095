/*
 * Works out a button's width, content colour and box decoration from its state and theme, and
 * guards an asynchronous tap against re-entry. The QML methods supply the current scale factor and
 * theme, then forward to the static rules. In the guard, trigger() detaches run(), or with no
 * action set emits started() and stays busy until finish().
 */
#include "quillon/componets/global/button.h"

#include "quillon/componets/global/scale.h"
#include "quillon/store/theme_store_base.h"
#include "quillon/util/async.h"

#include <QJSEngine>

double MyBtnRules_c::width(double h, bool hasIcon, bool shadow, const QString &text, double factor)
{
    double w = 0;
    if (hasIcon)
        w = shadow ? h : h / 2 + iconGap * factor;
    // Only the gap is scaled, as h is already in pixels: h 72, an icon without shadow, factor 0.5
    // and four code units give 36 + 10 + 144 = 190.
    return w + double(text.size()) * h / 2;
}

QColor MyBtnRules_c::contentColor(
    const MyTheme_c &theme, bool selected, bool shadow, bool hasTap, const std::optional<QColor> &color)
{
    // A given colour wins even over the disabled one.
    if (color)
        return *color;
    if (!hasTap)
        return theme.btnDisabledColor();
    if (selected)
        return theme.btnSelectedColor();
    return shadow ? theme.btnShadowColor() : theme.iconColor();
}

std::optional<MyDecoration_c> MyBtnRules_c::decoration(
    const MyTheme_c &theme, double h, double w, bool selected, bool shadow, bool isInContentBlock)
{
    const MyTheme_c::Fields &f = theme.fields();
    // Selected hides the shadow builder: if the theme has no selected builder, the result is none,
    // with no fallback.
    const MyBtnDecorationFn &fn = selected ? f.btnSelectedDecorationFn : (shadow ? f.btnShadowDecorationFn : nullptr);
    if (!fn)
        return std::nullopt;
    return fn(h, w, MyBoxShape_e::Rectangle, isInContentBlock);
}

std::optional<MyDecoration_c> MyBtnRules_c::fullDecoration(
    const MyTheme_c &theme, double h, double w, bool selected, bool shadow, bool isInContentBlock)
{
    std::optional<MyDecoration_c> d = decoration(theme, h, w, selected, shadow, isInContentBlock);
    if (d && !d->isCircle())
        d->corners = MyCorners_c::all(MyLen_c::units(fullRadius));
    return d;
}

// ---------------------------------------------------------------- QML rules

MyBtnRules *MyBtnRules::create(QQmlEngine *, QJSEngine *engine)
{
    return new MyBtnRules(engine);
}

double MyBtnRules::width(double h, bool hasIcon, bool shadow, const QString &text) const
{
    return MyBtnRules_c::width(h, hasIcon, shadow, text, MyScale::get().factor());
}

QColor MyBtnRules::contentColor(bool selected, bool shadow, bool hasTap, const QVariant &color) const
{
    std::optional<QColor> given;
    if (color.isValid() && !color.isNull()) {
        // A value that doesn't convert to a valid colour counts as none given.
        const QColor c = color.value<QColor>();
        if (c.isValid())
            given = c;
    }
    return MyBtnRules_c::contentColor(MyThemeStoreBase::currentTheme(), selected, shadow, hasTap, given);
}

QVariant MyBtnRules::decoration(double h, double w, bool selected, bool shadow, bool isInContentBlock) const
{
    return myDecorationOrNull(MyBtnRules_c::decoration(MyThemeStoreBase::currentTheme(), h, w, selected, shadow, isInContentBlock));
}

QVariant MyBtnRules::fullDecoration(double h, double w, bool selected, bool shadow, bool isInContentBlock) const
{
    return myDecorationOrNull(MyBtnRules_c::fullDecoration(MyThemeStoreBase::currentTheme(), h, w, selected, shadow, isInContentBlock));
}

// ---------------------------------------------------------------- the busy guard

MyAsyncTap::MyAsyncTap(QObject *parent)
    : QObject(parent)
{
}

// Tells a run() still suspended that the members are gone.
MyAsyncTap::~MyAsyncTap()
{
    *m_alive = false;
}

void MyAsyncTap::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit isLoadingChanged();
}

bool MyAsyncTap::trigger()
{
    if (m_loading)
        return false;
    if (!m_action) {
        // Busy comes before the signal, so a handler that calls finish() at once leaves the button
        // idle.
        setLoading(true);
        emit started();
        return true;
    }
    detach(run(), "MyAsyncTap");
    return true;
}

QCoro::Task<bool> MyAsyncTap::run()
{
    if (m_loading)
        co_return false;
    setLoading(true);
    // This copy lives in the coroutine frame, so the flag stays readable after the object is
    // destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    try {
        Action action = m_action; // the action may replace itself while it runs
        if (action) {
            // The local action must outlive the await: a coroutine lambda reads its captures
            // through it after resuming.
            QCoro::Task<> task = action();
            co_await std::move(task);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // a failed action must not leave the button refusing every later tap
    if (*alive)
        setLoading(false);
    // Only locals are used from here, since the object may be gone.
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

void MyAsyncTap::finish()
{
    setLoading(false);
}
