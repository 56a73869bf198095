/*
 * Sends a typed property name and value to the running player and keeps a text log for the view. A
 * send appends a separator to the log, awaits the property set if a store is there, then empties
 * both boxes and asks the view to scroll after a delay.
 */
#include "app/settings/mpv_console_page.h"

#include "store/playback/audio_store.h"

const QString LibmpvConsole::separator = QStringLiteral("\n\n----------------------\n\n");

LibmpvConsole::LibmpvConsole(AudioStore *audio, QObject *parent)
    : QObject(parent)
    , m_key(new MyTextBox(this))
    , m_value(new MyTextBox(this))
    , m_audio(audio)
{
}

void LibmpvConsole::send()
{
    detach(sendDo(), "LibmpvConsole.send");
}

QCoro::Task<> LibmpvConsole::sendDo()
{
    const QString name = m_key->value();
    const QString value = m_value->value();
    if (name.isEmpty() && value.isEmpty())
        co_return;
    const auto alive = m_alive.watch();
    m_log += separator;
    emit logChanged();
    if (AudioStore *audio = m_audio) {
        // a property set, so neither text can reach libmpv's command parser
        auto setting = audio->player->setMKPlayerProperty(name, value);
        co_await setting;
    }
    // The page may be destroyed during the await above, so no member is touched again until the
    // token is checked.
    if (!alive)
        co_return;
    m_key->setValue(QString());
    m_value->setValue(QString());
    emit sent();
    m_scroll.start(scrollDelayMs, [this] { emit scrollToEndRequested(); });
}

void LibmpvConsole::clear()
{
    if (m_log.isEmpty())
        return;
    m_log.clear();
    emit logChanged();
}
