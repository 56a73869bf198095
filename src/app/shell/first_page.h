#pragma once

#include <QString>
#include <QStringList>

#include "store/shell/setting_ports.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class MyRoute_c;

// What decides the first page of a start.
struct WvnFirstPageInput {
    bool isFirstStartApp = false;
    std::optional<qint64> lastStartAppVersion; // none: never recorded
    QString startPageName;                    // the configured start page
    bool ffmpegPresent = true;
};

// What the start hook does about it.
struct WvnFirstPagePlan {
    QString home = QStringLiteral("/home/music"); // the page at the bottom: the tabs page with its tab
    QStringList open;                             // opened on top of it, in order
    bool agreement = false;                       // the first-start agreement comes first
    bool helloNewFuture = false;                  // the hello page shows what is new
    bool initData = false;                        // the tools are missing: the data page, awaited

    bool operator==(const WvnFirstPagePlan &) const = default;
};

class WvnFirstPage {
public:
    static constexpr qint64 appVersion = WVN_VERSION_NUMBER;
    static WvnFirstPagePlan choose(const WvnFirstPageInput &in);
    // The start pages a user can choose, and their names shown: every other text is the music page.
    static QString getShowName(const QString &route);
    static const QStringList startPages; // "/home/music", "/home/user", "/musicWarp", "/songs/local"
    static const QString initDataRoute;   // "/global/initData"
    // The notice of a start without the media tools when there is no page to fetch them.
    static QString missingToolsTitle();
    static QString missingToolsText();

    // Opens the plan's pages that are built; with the agreement in the plan, only once
    // it was accepted (false, and nothing opens, when it was declined).
    static QCoro::Task<bool> openPages(WvnFirstPagePlan plan, std::function<QCoro::Task<bool>()> agreement,
                                       MyRoute_c *navigator);
};

// The first-start agreement as an alert sheet that a tap outside cannot close.
class WvnSheetAgreement final : public ISettingAgreementPort {
public:
    QCoro::Task<bool> askAgreement(Dialog dialog) override;
    // The answer of the last dialog.
    bool accepted() const { return m_accepted; }

private:
    bool m_accepted = false;
};
