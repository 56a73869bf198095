#include "app/shell/window_frame.h"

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

WvnWindowFrame::WvnWindowFrame(QObject *parent)
    : QObject(parent)
{
    follow();
}

WvnWindowFrame *WvnWindowFrame::create(QQmlEngine *, QJSEngine *)
{
    return new WvnWindowFrame(); // the engine owns it
}

void WvnWindowFrame::follow()
{
    for (const auto &c : std::as_const(m_follow))
        disconnect(c);
    m_follow.clear();
    const auto notify = [this] { emit changed(); };
    if (GlobalStore *g = GlobalStore::to())
        m_follow << connect(g, &MyStore::changed, this, notify);
    if (SettingStore *s = SettingStore::to()) {
        m_follow << connect(s, &MyStore::changed, this, notify);
        m_follow << connect(s, &SettingStore::immersionModelChanged, this, notify);
    }
    if (MyGlobalStoreBase::hasTheme_s()) {
        MyThemeStoreBase *t = MyGlobalStoreBase::theme_s();
        m_follow << connect(t, &MyStore::changed, this, notify);
        m_follow << connect(t, &MyThemeStoreBase::themeChanged, this, notify);
    }
}

WvnCloseAction_e WvnWindowFrame::closeActionFor(ExitAppBtnClickEventType_e policy)
{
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
    const GlobalStore *g = GlobalStore::to();
    return g && g->isAlwaysTop;
}

bool WvnWindowFrame::showTitleBar() const
{
    const SettingStore *s = SettingStore::to();
    return !s || s->immersionModel != MyImmersionModel_e::Enable;
}

namespace {
// Whether a see-through window effect is in force on the main window.
bool effectApplied()
{
    const ThemeStore *theme = ThemeStore::to();
    return theme && theme->effectLayer && theme->effectLayer->applied().kind != WindowEffectKind_e::Disabled;
}
} // namespace

bool WvnWindowFrame::paintsBackground() const
{
    return !effectApplied();
}

bool WvnWindowFrame::animatesRoutes() const
{
    if (effectApplied())
        return false;
    return !MyGlobalStoreBase::hasSetting_s() || MyGlobalStoreBase::setting_s()->isUseAnimated(MyAnimatedLevel_e::Medium);
}

bool WvnWindowFrame::dropFiles(const QVariantList &urls)
{
    QStringList paths;
    for (const QVariant &v : urls)
        if (const QUrl u = v.toUrl(); u.isLocalFile())
            paths << u.toLocalFile();
    GlobalStore *g = GlobalStore::to();
    if (paths.isEmpty() || !g || !g->shareList)
        return false;
    g->shareList->playShareList(paths);
    return true;
}

QUrl WvnWindowFrame::backgroundImage() const
{
    if (!MyGlobalStoreBase::hasTheme_s())
        return {};
    const auto img = MyGlobalStoreBase::theme_s()->getBackgroundImg();
    // a missing file paints nothing: the colour stays
    if (!img || img->src.isEmpty() || !QFileInfo(img->src).isFile())
        return {};
    return QUrl::fromLocalFile(img->src);
}

namespace {
IWindowLayer *windowLayer()
{
    GlobalStore *g = GlobalStore::to();
    return g ? g->window : nullptr;
}
} // namespace

void WvnWindowFrame::startDrag()
{
    if (IWindowLayer *w = windowLayer())
        w->startDrag();
}

void WvnWindowFrame::togglePin()
{
    if (GlobalStore *g = GlobalStore::to())
        detach(g->setAlwaysTopWindow(std::nullopt, true), "MyWindowFrame.togglePin");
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
    WvnWindowFrame frame;
    if (frame.close())
        askExitDialog();
}

bool WvnWindowCloseFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    // the program's own exit ends the process without closing the window
    event->ignore();
    WvnWindowFrame::closeByPolicy();
    return true;
}

bool WvnWindowFrame::close()
{
    const GlobalStore *g = GlobalStore::to();
    const auto policy = g ? g->exitAppBtnClickEventType.value() : ExitAppBtnClickEventType_e::AskForUser;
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
    auto remember = std::make_shared<bool>(false);
    const auto answer = [remember](bool hide) -> std::optional<QVariant> {
        const bool keep = *remember;
        MySheets::get().back();
        detach(answerExit(hide, keep), "MyWindowFrame.askExit");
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
    if (remember) {
        if (GlobalStore *g = GlobalStore::to()) {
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
