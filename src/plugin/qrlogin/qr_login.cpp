/*
 * Drives a login by QR code as a loop of passes, each of which fetches a code or polls the current
 * one, with a pause of passMs between them. The state goes from waiting for a code to waiting for
 * the scan, then the confirmation, then Finish; an expired code leads back to the start. close()
 * or destruction can happen during any await, so results are checked against the alive watch and
 * the Finish state before they are used.
 */
#include "plugin/qrlogin/qr_login.h"

#include "manager/image_loader.h"
#include "quillon/util/clock.h"

#include <chrono>

QrLoginMachine::QrLoginMachine(std::shared_ptr<IQrLoginSource> source, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
{
}

QrLoginMachine::~QrLoginMachine() = default;

QrLoginMachine::PictureFn &QrLoginMachine::pictureLoader()
{
    static PictureFn fn = [](QString url) -> QCoro::Task<QImage> {
        // a QR picture is a few kilobytes: one far larger is not one
        constexpr int maxSide = 4096;
        auto reading = WvnImageLoader_c::to().picture(
            MySrcImage_c(url, std::make_shared<MySrcInfo_c>(MySrcType_e::UrlLink)), QSize());
        const WvnImageLoader_c::Picture got = co_await reading;
        // A side of 4096 still passes; at 4097 a null image is returned, which fetchCode treats as
        // a failed read.
        if (got.image.width() > maxSide || got.image.height() > maxSide)
            co_return QImage();
        co_return got.image;
    };
    return fn;
}

void QrLoginMachine::start()
{
    detach(run(), "QrLoginMachine.run");
}

void QrLoginMachine::close()
{
    if (m_state == QrcodeLoginState_e::Finish)
        return;
    m_state = QrcodeLoginState_e::Finish;
    emit changed();
}

void QrLoginMachine::setTip(const QString &tip)
{
    if (m_tip == tip)
        return;
    m_tip = tip;
    emit changed();
}

QCoro::Task<> QrLoginMachine::run()
{
    // A second start() while the loop runs ends here, so there are never two loops polling the
    // same code.
    if (m_running)
        co_return;
    m_running = true;
    const AliveToken::Watch alive = m_alive.watch();
    while (m_state != QrcodeLoginState_e::Finish) {
        auto passing = pass();
        co_await passing;
        if (!alive)
            co_return;
        if (m_state == QrcodeLoginState_e::Finish)
            break;
        co_await Clock::sleep(std::chrono::milliseconds(passMs));
        if (!alive)
            co_return;
    }
    m_running = false;
}

QCoro::Task<> QrLoginMachine::fetchCode()
{
    const AliveToken::Watch alive = m_alive.watch();
    // This local share keeps the source alive through the awaits even if the machine is destroyed.
    const std::shared_ptr<IQrLoginSource> source = m_source;
    auto fetching = source->fetchCode();
    const std::optional<IQrLoginSource::Code> code = co_await fetching;
    // closed meanwhile: the new code is of no use
    if (!alive || m_state == QrcodeLoginState_e::Finish || !code)
        co_return;
    QImage picture;
    if (code->picture) {
        const PictureFn load = pictureLoader();
        if (!load)
            co_return;
        auto reading = load(code->url);
        picture = co_await reading;
        // a code whose picture cannot be read is no code: the next pass asks for another
        if (!alive || m_state == QrcodeLoginState_e::Finish || picture.isNull())
            co_return;
    }
    // The fields are set together after the last await, so a failed fetch leaves no half-filled
    // code behind.
    m_url = code->url;
    m_key = code->key;
    m_picture = picture;
    m_state = QrcodeLoginState_e::WaitScan;
    // a new code waits for its scan, also after one was scanned and expired
    m_tip = source->scanTip();
    emit changed();
}

QCoro::Task<> QrLoginMachine::pass()
{
    const AliveToken::Watch alive = m_alive.watch();
    const std::shared_ptr<IQrLoginSource> source = m_source;
    switch (m_state) {
    case QrcodeLoginState_e::Finish:
        co_return;
    case QrcodeLoginState_e::WaitGetQrCode: {
        // Fetching happens only without an address, which is what makes a failed fetch repeat on
        // the next pass.
        if (!m_url.isEmpty())
            co_return;
        auto fetching = fetchCode();
        co_await fetching;
        if (alive && m_state != QrcodeLoginState_e::Finish)
            setTip(source->scanTip());
        co_return;
    }
    case QrcodeLoginState_e::WaitScan:
    case QrcodeLoginState_e::WaitConfirm: {
        if (!m_key)
            co_return;
        const QString key = *m_key;
        auto polling = source->poll(key);
        const IQrLoginSource::Poll poll = co_await polling;
        // the sheet closed, or another code replaced this one, while the poll was out
        if (!alive || m_state == QrcodeLoginState_e::Finish || m_key != key)
            co_return;
        switch (poll) {
        case IQrLoginSource::Poll::Confirmed: {
            // Finish is set before complete() runs, so a close() during it changes nothing and
            // finished() still follows.
            m_state = QrcodeLoginState_e::Finish;
            emit changed();
            auto completing = source->complete();
            co_await completing;
            if (alive)
                emit finished();
            co_return;
        }
        case IQrLoginSource::Poll::Expired: {
            m_state = QrcodeLoginState_e::WaitGetQrCode;
            m_key.reset();
            // The address must be cleared too: if the fetch below fails, the next pass would
            // otherwise skip fetching.
            m_url.clear();
            m_picture = QImage();
            emit changed();
            auto fetching = fetchCode();
            co_await fetching;
            co_return;
        }
        case IQrLoginSource::Poll::Scanned:
            m_state = QrcodeLoginState_e::WaitConfirm;
            emit changed();
            setTip(source->confirmTip());
            co_return;
        case IQrLoginSource::Poll::Waiting:
            co_return;
        }
    }
    }
}
