#pragma once

#include "cantrel/overlay_type.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/route.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class LyricStore;
class ThemeStore;
class WvnBarrageOverlay;
struct BarrageMsg_c;

// The lyric settings page ("/setting/lyric") as QML makes it: the desktop lyric's
// switch and kind, the ways to its style pages, the lyric store's switches, the lyric
// cache, the global offset and the codec's note.
class WvnLyricSettingPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MySimpleListController *controller READ controller CONSTANT)
    Q_PROPERTY(MySimpleListController *codecController READ codecController CONSTANT)
    Q_PROPERTY(int kind READ kind NOTIFY changed) // the overlay kind's code
    Q_PROPERTY(QString kindExplain READ kindExplain NOTIFY changed)
    Q_PROPERTY(double offset READ offset NOTIFY changed)
    Q_PROPERTY(QString offsetLabel READ offsetLabel NOTIFY changed)
    Q_PROPERTY(QString codecNote READ codecNote CONSTANT)
public:
    // the switch stays busy this long after each toggle, while the process starts or stops
    static constexpr qint64 barrageHoldMs = 1500;
    // a placeholder that resolves nowhere until a deployment names the page (its row)
    static constexpr const char *codecUrlDefault = "https://cantrel.tavrinmusic.invalid/";

    // The desktop lyric as this page reaches it; the application root installs it.
    struct Ports {
        WvnBarrageOverlay *overlay = nullptr;
        std::function<QCoro::Task<>()> toggle;
        std::function<void()> sendDesktopAppendInfo;
    };
    static void setPorts(Ports ports);
    static Ports &ports();
    // Opens routes; tests record instead.
    static void setRouteOpener(std::function<void(const QString &)> opener);

    // Over these stores (a missing one leaves its rows at their defaults); the style
    // pages open on `navigator`.
    WvnLyricSettingPage(ThemeStore *theme, LyricStore *lyric, MyRoute_c *navigator, QObject *parent = nullptr);

    MySimpleListController *controller() const { return m_controller; }
    MySimpleListController *codecController() const { return m_codecController; }
    int kind() const;
    QString kindExplain() const;
    double offset() const;
    QString offsetLabel() const { return offsetLabelOf(offset()); }
    QString codecNote() const;

    // The two-way switch: barrage (1) or desktop (3); the desktop kind also gets the caption.
    Q_INVOKABLE void chooseKind(int code);
    // The global offset; none puts the default back.
    Q_INVOKABLE void setOffset(const QVariant &seconds);
    QCoro::Task<> onLyricBarrageTap();
    QCoro::Task<> onLyricBarrageStyleTapDo(CantrelOverlayType_e kind, QString message);
    QCoro::Task<> openCodecPage();
    QCoro::Task<> clearLyricCache();

    // "提前" ahead, "延后" behind, nothing at 0
    static QString offsetLabelOf(double seconds);
    // one decimal and " 秒"
    Q_INVOKABLE static QString offsetText(double seconds);
    // the plain decimal text, such as "51.0"
    Q_INVOKABLE static QString fontSizeText(double size);
    static bool isLoading();
    // The main rows afresh (the overlay's state and the busy flag).
    void rebuild();

signals:
    void changed();

private:
    void openRoute(const QString &route);
    QPointer<ThemeStore> m_theme;
    QPointer<LyricStore> m_lyric;
    QPointer<MyRoute_c> m_navigator;
    MySimpleListController *m_controller;
    MySimpleListController *m_codecController;
};

// The middleware of the three overlay style pages: the overlay shows the area its
// lines use while one of them is open.
class LyricBarrageStyleMiddleware_c : public MyRouteMiddleware {
public:
    static const std::shared_ptr<LyricBarrageStyleMiddleware_c> &shared();
    // where the range mask's messages go; none: nowhere
    std::function<void(const BarrageMsg_c &)> send;
    std::optional<QString> redirect(const QString &route) override;
    void onPageDisposed(const QString &route) override;
};
