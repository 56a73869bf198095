/*
 * Works out which pages the app starts with and returns them as a plan; opening them is left to
 * the caller.
 */
#include "app/first_page.h"

const QStringList WvnFirstPage::startPages{QStringLiteral("/home/music"), QStringLiteral("/home/user"),
                                           QStringLiteral("/musicWarp"), QStringLiteral("/songs/local")};

WvnFirstPagePlan WvnFirstPage::choose(const WvnFirstPageInput &in)
{
    WvnFirstPagePlan plan;
    if (in.isFirstStartApp) {
        plan.agreement = true;
        plan.home = QStringLiteral("/home/user");
        plan.open << QStringLiteral("/hello");
    } else if (in.lastStartAppVersion == appVersion) {
        // The chosen start page counts when the same version ran last time. "/home/user" replaces
        // the home page, the next two open on top, and other names leave the plan as it was.
        if (in.startPageName == QStringLiteral("/home/user"))
            plan.home = QStringLiteral("/home/user");
        else if (in.startPageName == QStringLiteral("/musicWarp") || in.startPageName == QStringLiteral("/songs/local"))
            plan.open << in.startPageName;
    } else {
        plan.helloNewFuture = true;
        plan.open << QStringLiteral("/hello");
    }
    // Independent of the cases above: a first start without ffmpeg opens "/hello", then
    // "/global/initData".
    if (!in.ffmpegPresent) {
        plan.initData = true;
        plan.open << QStringLiteral("/global/initData");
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
    // Unknown routes get this name too.
    return QStringLiteral("音乐主页");
}
