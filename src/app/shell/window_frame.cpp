/*
 * Gives the window's QML frame its state and its buttons' actions, drawn from the global, setting
 * and theme stores. Changes in those stores are folded into one changed signal, on which the view
 * reads the values again. A missing store is allowed and leads to a default: a title bar, a
 * painted background, animated routes, and a question before closing. Closing by button or by
 * window event takes one path: the policy hides the window, ends the program or opens a dialog,
 * whose answer may be saved as the new policy.
 */
#include "app/shell/window_frame.h"

#include "app/shell/qml_singletons.h"

#include "platform/window_layer.h"
#include "quillon/manager/sheet.h"
#include "quillon/store/theme_store_base.h"
#include "quillon/util/async.h"
#include "platform/window_effect.h"
#include "store/shell/setting_store.h"
#include "store/shell/theme_store.h"

#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>

WvnWindowFrame::WvnWindowFrame(const AppStores &stores, QObject *parent)
    : QObject(parent)
    , m_global(stores.global)
    , m_setting(stores.setting)
    , m_theme(stores.theme)
{
    const auto notify = [this] { emit changed(); };
    if (m_global)
        connect(m_global, &MyStore::changed, this, notify);
    if (m_setting) {
        connect(m_setting, &MyStore::changed, this, notify);
        connect(m_setting, &SettingStore::immersionModelChanged, this, notify);
    }
    if (m_theme) {
        connect(m_theme, &MyStore::changed, this, notify);
        connect(m_theme, &MyThemeStoreBase::themeChanged, this, notify);
    }
}

WvnWindowFrame *WvnWindowFrame::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::instanceFor<WvnWindowFrame>(engine, "MyWindowFrame");
}

void WvnWindowFrame::provideTo(QQmlEngine *engine)
{
    QmlSingletons::provide(engine, "MyWindowFrame", this);
}

WvnCloseAction_e WvnWindowFrame::closeActionFor(ExitAppBtnClickEventType_e policy)
{
    // There is no default label, so the compiler can warn about a policy added later. Until it is
    // handled, such a value falls out of the switch and asks the user.
    switch (policy) {
    case ExitAppBtnClickEventType_e::HideApp:
        return WvnCloseAction_e::HideWindow;
    case ExitAppBtnClickEventType_e::CloseApp:
        return WvnCloseAction_e::CloseApp;
    case ExitAppBtnClickEventType_e::AskForUser:
        break;
    }
    return WvnCloseAction_e::AskUser;
}

bool WvnWindowFrame::isAlwaysTop() const
{
    return m_global && m_global->isAlwaysTop;
}

bool WvnWindowFrame::showTitleBar() const
{
    return !m_setting || m_setting->immersionModel != MyImmersionModel_e::Enable;
}

// Whether a see-through window effect is in force on the main window.
bool WvnWindowFrame::effectApplied() const
{
    // A missing theme store or effect layer counts as no effect, so the background is painted and
    // routes may animate.
    return m_theme && m_theme->effectLayer && m_theme->effectLayer->applied().kind != WindowEffectKind_e::Disabled;
}

bool WvnWindowFrame::paintsBackground() const
{
    return !effectApplied();
}

bool WvnWindowFrame::animatesRoutes() const
{
    // The effect overrules the animation setting, even when that allows the medium level.
    if (effectApplied())
        return false;
    return !m_setting || m_setting->isUseAnimated(MyAnimatedLevel_e::Medium);
}

bool WvnWindowFrame::dropFiles(const QVariantList &urls)
{
    QStringList paths;
    // Only local files are kept: a drop of one file and one web address plays the file alone. True
    // means the list was handed over, not that it plays.
    for (const QVariant &v : urls)
        if (const QUrl u = v.toUrl(); u.isLocalFile())
            paths << u.toLocalFile();
    if (paths.isEmpty() || !m_global || !m_global->shareList)
        return false;
    m_global->shareList->playShareList(paths);
    return true;
}

QUrl WvnWindowFrame::backgroundImage() const
{
    if (!m_theme)
        return {};
    const auto img = m_theme->getBackgroundImg();
    // a missing file paints nothing: the colour stays
    if (!img || img->src.isEmpty() || !QFileInfo(img->src).isFile())
        return {};
    return QUrl::fromLocalFile(img->src);
}

IWindowLayer *WvnWindowFrame::windowLayer() const
{
    return m_global ? m_global->window : nullptr;
}

void WvnWindowFrame::startDrag()
{
    if (IWindowLayer *w = windowLayer())
        w->startDrag();
}

void WvnWindowFrame::togglePin()
{
    // The call is asynchronous, so the pin state may still be the old one when this returns.
    if (m_global)
        detach(m_global->setAlwaysTopWindow(std::nullopt, true), "MyWindowFrame.togglePin");
}

void WvnWindowFrame::minimize()
{
    if (IWindowLayer *w = windowLayer())
        w->minimize();
}

void WvnWindowFrame::toggleMaximize()
{
    IWindowLayer *w = windowLayer();
    if (!w)
        return;
    if (w->isMaximized())
        w->restore();
    else
        w->maximize();
}

void WvnWindowFrame::closeByPolicy()
{
    // close() returns true only when the user has to be asked; for the other policies it has
    // already acted.
    if (close())
        askExitDialog();
}

bool WvnWindowCloseFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    // the program's own exit ends the process without closing the window
    event->ignore();
    if (m_frame)
        m_frame->closeByPolicy();
    // The ignored event keeps the window open, and true keeps it from the window's own handler.
    // Both hold also when the frame is gone.
    return true;
}

bool WvnWindowFrame::close()
{
    const auto policy = m_global ? m_global->exitAppBtnClickEventType.value() : ExitAppBtnClickEventType_e::AskForUser;
    switch (closeActionFor(policy)) {
    case WvnCloseAction_e::HideWindow:
        GlobalStore::desktopHideWindow();
        return false;
    case WvnCloseAction_e::CloseApp:
        MyGlobalStoreBase::closeApp();
        return false;
    case WvnCloseAction_e::AskUser:
        break;
    }
    return true;
}

void WvnWindowFrame::askExitDialog()
{
    // The checkbox callback writes this flag and both answers read it after this function has
    // returned, so they share it on the heap.
    auto remember = std::make_shared<bool>(false);
    // True stands for playing on in the background, the confirm button, and false for leaving, the
    // cancel button. If the frame has gone by then, the sheet still closes but nothing is saved,
    // hidden or ended.
    const auto answer = [remember, frame = QPointer<WvnWindowFrame>(this)](bool hide) -> std::optional<QVariant> {
        const bool keep = *remember;
        MySheets::get().back();
        if (frame)
            detach(frame->answerExit(hide, keep), "MyWindowFrame.askExit");
        return hide;
    };
    MyAlertOptions o;
    o.optionText = QStringLiteral("记住我的选择");
    o.onOption = [remember](bool value) { *remember = value; };
    o.textCancel = QStringLiteral("退出应用");
    o.textConfirm = QStringLiteral("后台播放");
    o.onCancel = [answer] { return answer(false); };
    o.onConfirm = [answer] { return answer(true); };
    auto asking = MySheets::showAlert(QStringLiteral("退出应用"), std::move(o));
    // The task is passed as a parameter, which moves it into the coroutine. A capture would live
    // in the temporary lambda and be gone while the coroutine still waits.
    detach([](QCoro::Task<std::optional<QVariant>> asking) -> QCoro::Task<> { co_await std::move(asking); }(
               std::move(asking)),
        "MyWindowFrame.askExit");
}

void WvnWindowFrame::exitApp(bool remember)
{
    detach(answerExit(false, remember), "MyWindowFrame.exitApp");
}

void WvnWindowFrame::playInBackground(bool remember)
{
    detach(answerExit(true, remember), "MyWindowFrame.playInBackground");
}

QCoro::Task<> WvnWindowFrame::answerExit(bool hide, bool remember)
{
    // The save is awaited before the window hides or the program ends, so that leaving does not
    // overtake it. Remembering with hide true stores HideApp, and the next close hides without
    // asking.
    if (remember) {
        if (GlobalStore *g = m_global) {
            auto save = g->setExitAppBtnClickEventType(hide ? ExitAppBtnClickEventType_e::HideApp
                                                            : ExitAppBtnClickEventType_e::CloseApp);
            co_await save;
        }
    }
    if (hide)
        GlobalStore::desktopHideWindow();
    else
        MyGlobalStoreBase::closeApp();
}
