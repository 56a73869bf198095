/*
 * Works out which pages a start opens and then opens them. The choice is a plain mapping from the
 * facts of the start to a plan, with no side effects, and openPages carries that plan out in a
 * fixed order: agreement, hello tab, bottom page, then the pages on top. The agreement arrives as
 * a callable, so opening pages does not depend on how the question is asked; the alert sheet at
 * the end is one way to ask it.
 */
#include "app/shell/first_page.h"

#include "app/shell/hello_page.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"

const QString WvnFirstPage::initDataRoute = QStringLiteral("/global/initData");

QString WvnFirstPage::missingToolsTitle()
{
    return QStringLiteral("未找到 ffmpeg 或 ffprobe");
}

QString WvnFirstPage::missingToolsText()
{
    return QStringLiteral("读取歌曲信息、封面和波形需要它们，请用系统的软件包管理器安装 ffmpeg 后重新打开塔文");
}

const QStringList WvnFirstPage::startPages{QStringLiteral("/home/music"), QStringLiteral("/home/user"),
                                           QStringLiteral("/musicWarp"), QStringLiteral("/songs/local")};

WvnFirstPagePlan WvnFirstPage::choose(const WvnFirstPageInput &in)
{
    WvnFirstPagePlan plan;
    // The first start wins over the version and the configured page: it gives "/home/user" with
    // "/hello" on top, after the agreement.
    if (in.isFirstStartApp) {
        plan.agreement = true;
        plan.home = QStringLiteral("/home/user");
        plan.open << QStringLiteral("/hello");
    } else if (in.lastStartAppVersion == appVersion) {
        // "/home/user" replaces the bottom page, while the other two open over the default one:
        // "/songs/local" gives "/home/music" with "/songs/local" on top. Any other text leaves
        // just "/home/music".
        if (in.startPageName == QStringLiteral("/home/user"))
            plan.home = QStringLiteral("/home/user");
        else if (in.startPageName == QStringLiteral("/musicWarp") || in.startPageName == QStringLiteral("/songs/local"))
            plan.open << in.startPageName;
    } else {
        // Reached when the recorded version is older, newer or absent, since an empty optional
        // never equals a number. The configured start page is not used for this start.
        plan.helloNewFuture = true;
        plan.open << QStringLiteral("/hello");
    }
    // Added last so that it ends up on top: a first start without the tools plans "/home/user",
    // "/hello", "/global/initData".
    if (!in.ffmpegPresent) {
        plan.initData = true;
        plan.open << initDataRoute;
    }
    return plan;
}

QString WvnFirstPage::getShowName(const QString &route)
{
    if (route == QStringLiteral("/home/user"))
        return QStringLiteral("功能主页");
    if (route == QStringLiteral("/musicWarp"))
        return QStringLiteral("播放页面");
    if (route == QStringLiteral("/songs/local"))
        return QStringLiteral("本地歌曲");
    return QStringLiteral("音乐主页");
}

QCoro::Task<bool> WvnFirstPage::openPages(WvnFirstPagePlan plan, std::function<QCoro::Task<bool>()> agreement,
                                          MyRoute_c *navigator)
{
    if (plan.agreement && agreement) {
        auto asking = agreement();
        if (!co_await asking)
            co_return false;
    }
    // Set before any page opens, so the hello page comes up on the right tab.
    if (plan.helloNewFuture)
        HelloPageState::get().setShowType(HelloPageShowType_e::NewFuture);
    // Without a navigator there is nothing to open, yet the start still counts as accepted.
    if (!navigator)
        co_return true;
    navigator->open(plan.home);
    // only pages that are built open: a start never lands on "/unknown"
    for (const QString &route : plan.open)
        if (navigator->has(route))
            navigator->open(route);
    // When the data page is built, the loop above has already opened it and no notice is needed.
    if (plan.initData && !navigator->has(initDataRoute)) {
        // the tools come from the system's packages here: say what is missing and why it matters
        MySnackBarOptions o;
        o.durationMs = 8000;
        MyPopup::showSnackBar(missingToolsTitle(), missingToolsText(), o);
    }
    co_return true;
}

QCoro::Task<bool> WvnSheetAgreement::askAgreement(Dialog dialog)
{
    MyAlertOptions o;
    o.contentStr = dialog.text;
    o.enableDismissible = false;
    o.textCancel = dialog.cancelText;
    o.textConfirm = dialog.confirmText;
    o.links = {{dialog.userAgreementLink, QUrl(dialog.userAgreementUrl)},
               {dialog.privacyPolicyLink, QUrl(dialog.privacyPolicyUrl)}};
    // Stays false unless confirm is pressed, so a sheet that ends in any other way counts as
    // declined. It is shared because the callback is stored with the sheet's options.
    const auto agreed = std::make_shared<bool>(false);
    o.onConfirm = [agreed] {
        *agreed = true;
        MySheets::get().back();
        return std::optional<QVariant>();
    };
    // Cleared first, so accepted() does not give the previous answer while this dialog is open.
    m_accepted = false;
    auto asking = MySheets::showAlert(dialog.title, std::move(o));
    co_await asking;
    m_accepted = *agreed;
    co_return *agreed;
}
