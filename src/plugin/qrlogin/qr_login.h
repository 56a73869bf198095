#pragma once

#include "quillon/util/async.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// Where a QR sign-in stands.
enum class QrcodeLoginState_e { WaitGetQrCode, WaitScan, WaitConfirm, Finish };

// What a QR sign-in needs of one service (the video site, a cloud drive): fetching a
// code, polling it, and finishing once the user has confirmed on the phone.
class IQrLoginSource {
public:
    struct Code {
        QString url; // what the QR code encodes, or with `picture` the address of its picture
        QString key; // what identifies it when polling
        // the service hands out a picture of the code: it is shown as it is, since
        // encoding its address would make a code that names a picture
        bool picture = false;
    };
    enum class Poll { Waiting, Scanned, Expired, Confirmed };

    virtual ~IQrLoginSource() = default;
    // A new code; none when none could be had.
    virtual QCoro::Task<std::optional<Code>> fetchCode() = 0;
    // One poll of a code. A failed poll is Waiting: the next pass asks again.
    virtual QCoro::Task<Poll> poll(QString key) = 0;
    // After a Confirmed poll, with what that poll gave: keep the account (or tell the
    // user why not). The sheet closes when it completes.
    virtual QCoro::Task<> complete() = 0;
    // The tip while a code waits for its scan, and after the scan.
    virtual QString scanTip() const = 0;
    virtual QString confirmTip() const = 0;
};

// One QR sign-in sheet's state and its poll loop on the program's clock: a pass every
// second until the sign-in ends or the sheet closes.
//   WaitGetQrCode: no code shown → fetch one (WaitScan on success), tip scanTip.
//   Every new code (also the one after an expiry) shows scanTip: it waits for a scan.
//   A code that comes as a picture counts as fetched once its picture has been read.
//   WaitScan/WaitConfirm: poll the code → Scanned: WaitConfirm, tip confirmTip;
//     Expired: the code goes and a new one is fetched at once; Confirmed: Finish,
//     complete(), then finished(); Waiting: nothing.
//   Closing the sheet: Finish; the loop stops at its next check and nothing it awaits
//   acts any more.
// An expired code is taken off the sheet even when its replacement cannot be fetched,
// so the loop keeps trying each second instead of showing a dead code for ever.
class QrLoginMachine : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString url READ url NOTIFY changed)
    Q_PROPERTY(QString tip READ tip NOTIFY changed)
    // the code's picture when the service hands one out (null while it draws its own)
    Q_PROPERTY(QImage picture READ picture NOTIFY changed)
    Q_PROPERTY(int state READ stateCode NOTIFY changed)
public:
    static constexpr qint64 passMs = 1000;

    explicit QrLoginMachine(std::shared_ptr<IQrLoginSource> source, QObject *parent = nullptr);
    ~QrLoginMachine() override;

    QString url() const { return m_url; }
    QString tip() const { return m_tip; }
    QImage picture() const { return m_picture; }
    QrcodeLoginState_e state() const { return m_state; }
    int stateCode() const { return int(m_state); }
    std::optional<QString> key() const { return m_key; }

    // Reads the picture of a code at an address; a null image when it cannot be had.
    using PictureFn = std::function<QCoro::Task<QImage>(QString url)>;
    // The program's image loader (web addresses only, bounded in size); tests may replace it.
    static PictureFn &pictureLoader();

    // Starts the loop; nobody awaits it.
    void start();
    // The loop itself, for tests to await.
    QCoro::Task<> run();
    // The sheet has closed.
    Q_INVOKABLE void close();

signals:
    void changed();
    // The sign-in has ended (successfully or not): close the sheet.
    void finished();

private:
    QCoro::Task<> pass();
    QCoro::Task<> fetchCode();
    void setTip(const QString &tip);

    std::shared_ptr<IQrLoginSource> m_source;
    QString m_url;
    QString m_tip;
    QImage m_picture;
    std::optional<QString> m_key;
    QrcodeLoginState_e m_state = QrcodeLoginState_e::WaitGetQrCode;
    bool m_running = false;
    AliveToken m_alive;
};
