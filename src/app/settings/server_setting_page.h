#pragma once

#include "quillon/componets/global/button.h"
#include "quillon/componets/global/input.h"
#include "quillon/manager/route.h"
#include "quillon/util/async.h"
#include "quillon/util/headers.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <functional>

class GlobalStore;
class UserStore;
class WvnNetManager_c;

// What the custom server page needs of the program; the real stores by default.
struct ServerSettingPort {
    // Asks a server whether it is available: the status (500 when unreachable).
    std::function<QCoro::Task<qint64>(QString prefix, MyHeaders headers)> probe;
    // Signs out here and clears the stored credentials, before another server is used.
    std::function<QCoro::Task<>()> forgetSignIn;
    // Whether someone is signed in, and the question asked before signing them out.
    std::function<bool()> signedIn;
    std::function<QCoro::Task<bool>(QString title, QString text)> confirm;
    // Writes the four address values to their row and points the client at them.
    std::function<QCoro::Task<bool>()> save;

    // The program's: the global store probes, the user store signs out, the network
    // manager follows the saved server; a missing one does nothing (a probe answers 500).
    static ServerSettingPort program(GlobalStore *global, UserStore *user, WvnNetManager_c *net);
};

// "/setting/hideSetting/serverNetworkSetting": the service's base URL and the three
// headers derived from it, a probe of a server, and saving them.
//
// A base URL is https, or http on this machine only: the session token and the
// saved sign-in go to whatever server is saved here. Saving checks the URL again,
// and a change of server signs out first, once the user agreed to it.
class ServerNetWorkSettingPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ServerNetWorkSettingPageCtrl)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MyTextBox *baseUrl READ baseUrl CONSTANT)
    Q_PROPERTY(MyTextBox *referer READ referer CONSTANT)
    Q_PROPERTY(MyTextBox *origin READ origin CONSTANT)
    Q_PROPERTY(MyTextBox *host READ host CONSTANT)
    Q_PROPERTY(QString serverUnderTest READ serverUnderTest NOTIFY probeChanged)
    Q_PROPERTY(QString status READ status NOTIFY probeChanged)
    Q_PROPERTY(MyAsyncTap *saveTap READ saveTap CONSTANT)
    Q_PROPERTY(QString pattern READ pattern CONSTANT)
public:
    static const QString basePattern; // "^http[s]?://.*/$"
    static const QString signOutTitle;
    static const QString signOutText;

    // The status text of a probe's answer; none leaves it as it is.
    static std::optional<QString> statusText(qint64 status);

    // Made while its page is pushed on `navigator`: the top page is the one it closes.
    ServerNetWorkSettingPage(ServerSettingPort port, MyRoute_c *navigator, QObject *parent = nullptr);
    ~ServerNetWorkSettingPage() override;

    MyTextBox *baseUrl() const { return m_baseUrl; }
    MyTextBox *referer() const { return m_referer; }
    MyTextBox *origin() const { return m_origin; }
    MyTextBox *host() const { return m_host; }
    QString serverUnderTest() const { return m_underTest; }
    QString status() const { return m_status; }
    MyAsyncTap *saveTap() const { return m_saveTap; }
    QString pattern() const { return basePattern; }

    void setPort(ServerSettingPort port) { m_port = std::move(port); }

    // The "download" button: blanks out, a final "/", then the three headers.
    Q_INVOKABLE void apply();
    // "检查服务器状态"; only the latest probe's answer is shown.
    Q_INVOKABLE void probe();
    QCoro::Task<> probeDo();
    // " 确定 "
    QCoro::Task<> saveDo();

signals:
    void probeChanged();
    // the boxes were rewritten: the inputs show them again
    void applied();

private:
    MyTextBox *m_baseUrl;
    MyTextBox *m_referer;
    MyTextBox *m_origin;
    MyTextBox *m_host;
    MyAsyncTap *m_saveTap;
    QString m_underTest;
    QString m_status;
    Generation m_probes;
    ServerSettingPort m_port;
    MyRoutePlace m_place; // the page this state closes
    AliveToken m_alive;
};
