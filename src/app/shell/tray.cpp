#include "app/shell/tray.h"

#include "quillon/util/logger.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

QList<WvnTrayEntry> WvnTray_c::entries(const Actions &a)
{
    return {
        {QStringLiteral("上一曲"), a.prev},
        {QStringLiteral("播放/暂停"), a.playOrPause},
        {QStringLiteral("下一曲"), a.next},
        {QString(), {}},
        {QStringLiteral("打开/关闭『悬浮歌词』"), a.toggleOverlay},
        {QString(), {}},
        {QStringLiteral("显示窗口"), a.showWindow},
        {QStringLiteral("隐藏窗口"), a.hideWindow},
        {QStringLiteral("退出塔文"), a.quit},
    };
}

std::unique_ptr<WvnTray_c> WvnTray_c::create(const Actions &actions, QObject *parent)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !QSystemTrayIcon::isSystemTrayAvailable()) {
        MyLogger::global().info(MyLogItem(QStringLiteral("initDesktopSystemTray"), {QStringLiteral("no system tray")}));
        return nullptr;
    }
    return std::unique_ptr<WvnTray_c>(new WvnTray_c(actions, parent));
}

WvnTray_c::WvnTray_c(const Actions &actions, QObject *parent)
    : QObject(parent)
    , m_menu(std::make_unique<QMenu>())
{
    for (const WvnTrayEntry &e : entries(actions)) {
        if (e.isSeparator()) {
            m_menu->addSeparator();
            continue;
        }
        QAction *item = m_menu->addAction(e.text);
        if (e.action)
            connect(item, &QAction::triggered, this, e.action);
        else
            item->setEnabled(false);
    }
    m_icon = new QSystemTrayIcon(QIcon(QStringLiteral(":/assets/images/music_icon.png")), this);
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [show = actions.showWindow](QSystemTrayIcon::ActivationReason r) {
        if ((r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) && show)
            show();
    });
    m_icon->show();
}

WvnTray_c::~WvnTray_c()
{
    if (m_icon)
        m_icon->hide();
}
