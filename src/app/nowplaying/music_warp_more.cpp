/*
 * Backs the now-playing "more" page: it formats the audio engine's state as text, offers stepper
 * sheets for volume, speed, pitch and seek step, and runs the page's actions. Store and player
 * signals are passed on as the page's own, so the getters read live values and cache nothing. Taps
 * start coroutines that write through the audio or setting store, or straight to the player. Those
 * that wait for a picker hold the store in a guarded pointer and test it again before they write.
 * The text helpers keep no state, and the page and the sheet share them.
 */
#include "app/nowplaying/music_warp_more.h"

#include "app/shell/qml_singletons.h"

#include "app/nowplaying/clocking_view.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "store/playback/audio_store.h"
#include "store/shell/setting_store.h"

#include <QQmlEngine>
#include <QUrl>

#include <cmath>
#include <memory>

// ---------------------------------------------------------------- texts

namespace MusicWarpMoreText {

namespace {

// Looks up the engine's hyphenated key first and falls back to the second name. A first key that
// is present but empty still wins, because presence is tested and not content.
QString field(const QVariantMap &m, const char *engineName, const char *name)
{
    const QString key = QString::fromLatin1(engineName);
    return (m.contains(key) ? m.value(key) : m.value(QString::fromLatin1(name))).toString();
}

QString orNone(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("[无]") : text;
}

} // namespace

// Builds two lines, or none while the format is unknown. With format "flac", sample rate 44100 and
// a forced rate of 48000 the first is "FLAC   44100 -> 48000". With 2 channels, both layouts
// "stereo" and a bitrate of 320000 the second is "2:STEREO/STEREO   312.5 Kbps", since 320000 /
// 1024 = 312.5.
QStringList info(const QVariantMap &params, std::optional<double> bitrate, int forcedSampleRate)
{
    const QString format = field(params, "format", "format");
    if (format.isEmpty())
        return {};
    QString first = format.toUpper() + QStringLiteral("   ") + field(params, "samplerate", "sampleRate");
    // A forced rate below 1 means none is set, so no arrow is added.
    if (forcedSampleRate >= 1)
        first += QStringLiteral(" -> ") + QString::number(forcedSampleRate);
    QString second = field(params, "channel-count", "channelCount") + u':'
        + field(params, "channels", "channels").toUpper() + u'/' + field(params, "hr-channels", "hrChannels").toUpper()
        + QStringLiteral("   ");
    // A missing, infinite or NaN bitrate drops only this part; the channel text stays.
    if (bitrate && std::isfinite(*bitrate))
        second += QString::number(*bitrate / 1024, 'f', 1) + QStringLiteral(" Kbps");
    return {first, second};
}

// Rounds where volumePercent truncates, so 0.876 gives "88" here and "87%" there.
QString volumeTag(double volume)
{
    return QString::number(qint64(std::round(volume * 100)));
}

QString volumePercent(double volume)
{
    // truncated, but 1.15 (1.1499…) is still 115
    return QString::number(qint64(std::trunc(volume * 100 + 1e-6))) + u'%';
}

QString speed(double speed)
{
    return QStringLiteral("速度 ") + QString::number(speed, 'f', 2);
}

QString pitch(double pitch)
{
    return QStringLiteral("音调 ") + QString::number(pitch, 'f', 2);
}

QString step(double seconds)
{
    return QStringLiteral("步长：") + QString::number(seconds, 'f', 1) + QStringLiteral("秒");
}

// Keeps the engine's order and drops entries of any other type. The button's count and the
// picker's rows both come from this list, so they agree.
QVariantList audioTracks(const QVariantList &tracks)
{
    QVariantList out;
    for (const QVariant &t : tracks)
        if (t.toMap().value(QStringLiteral("type")).toString() == u"audio")
            out << t;
    return out;
}

QVariantMap currentAudioTrack(const QVariantMap &selection)
{
    // the engine reports the selection by kind; a single track may come alone
    const QVariant audio = selection.value(QStringLiteral("audio"));
    return audio.isValid() ? audio.toMap() : selection;
}

// Id and title are each cut to four characters to fit the button. Id "1" titled "Stereo" among 3
// audio tracks gives "分轨 1.Ster/3"; an untitled "auto" gives "分轨 auto.[无]/3". Empty until the
// engine has reported both the selection and the tracks.
QString trackButton(const std::optional<QVariantMap> &selection, const std::optional<QVariantList> &tracks)
{
    if (!selection || !tracks)
        return {};
    const QVariantMap current = currentAudioTrack(*selection);
    return QStringLiteral("分轨 ") + current.value(QStringLiteral("id")).toString().left(4) + u'.'
        + orNone(current.value(QStringLiteral("title")).toString().left(4)) + u'/'
        + QString::number(audioTracks(*tracks).size());
}

QString trackRow(const QVariantMap &track)
{
    const QString id = track.value(QStringLiteral("id")).toString();
    QString row = id + QStringLiteral(": ") + orNone(track.value(QStringLiteral("title")).toString());
    if (id == u"auto")
        row += QStringLiteral("（默认）");
    return row;
}

QString trackLanguage(const QVariantMap &track)
{
    return orNone(track.value(QStringLiteral("lang")).toString());
}

QString deviceButton(const QString &name)
{
    return QStringLiteral("输出设备 ") + name.left(6);
}

} // namespace MusicWarpMoreText

// ---------------------------------------------------------------- the stepper sheets

MusicWarpMoreSheet::MusicWarpMoreSheet(Kind kind, AudioStore *audio, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_audio(audio)
{
    if (!audio)
        return;
    WvnAudioPlayer_c *p = audio->player;
    // Only the signal of this sheet's own kind is connected, so a speed change does not refresh an
    // open volume sheet. A new kind needs a case here and in the getters below.
    switch (kind) {
    case Kind::Volume:
        connect(p, &WvnAudioPlayer_c::volumeChanged, this, &MusicWarpMoreSheet::valueChanged);
        break;
    case Kind::Speed:
        connect(p, &WvnAudioPlayer_c::speedChanged, this, &MusicWarpMoreSheet::valueChanged);
        break;
    case Kind::Pitch:
        connect(p, &WvnAudioPlayer_c::pitchChanged, this, &MusicWarpMoreSheet::valueChanged);
        break;
    case Kind::Step:
        connect(audio, &AudioStore::forwordRewindStepChanged, this, &MusicWarpMoreSheet::valueChanged);
        break;
    }
}

double MusicWarpMoreSheet::value() const
{
    // Without a store the sheet shows the same default that a reset would write: 5 for the step, 1
    // for the others.
    if (!m_audio)
        return target(m_kind, std::nullopt);
    switch (m_kind) {
    case Kind::Volume:
        return m_audio->player->volume();
    case Kind::Speed:
        return m_audio->player->speed();
    case Kind::Pitch:
        return m_audio->player->pitch();
    case Kind::Step:
        return m_audio->forwordRewindStep.value();
    }
    return 0;
}

QString MusicWarpMoreSheet::valueText() const
{
    const double v = value();
    switch (m_kind) {
    case Kind::Volume:
        return MusicWarpMoreText::volumePercent(v);
    case Kind::Speed:
    case Kind::Pitch:
        return QString::number(v, 'f', 2);
    case Kind::Step:
        return QString::number(v, 'f', 1) + QStringLiteral(" 秒");
    }
    return {};
}

QString MusicWarpMoreSheet::svgName() const
{
    switch (m_kind) {
    case Kind::Volume:
        return QStringLiteral("volume");
    case Kind::Speed:
        return QStringLiteral("rate");
    case Kind::Pitch:
    case Kind::Step:
        break;
    }
    return {};
}

// The coarse step per tap; littleInterval() gives the fine one. For speed that is 0.25 against
// 0.01, for the seek step 1 second against 0.1.
double MusicWarpMoreSheet::interval() const
{
    switch (m_kind) {
    case Kind::Volume:
        return 0.1;
    case Kind::Speed:
        return 0.25;
    case Kind::Pitch:
        return 0.05;
    case Kind::Step:
        return 1;
    }
    return 1;
}

double MusicWarpMoreSheet::littleInterval() const
{
    return m_kind == Kind::Step ? 0.1 : 0.01;
}

// Pitch alone has presets; the other kinds return an empty list.
QVariantList MusicWarpMoreSheet::presets() const
{
    if (m_kind != Kind::Pitch)
        return {};
    return {QVariantMap{{QStringLiteral("text"), QStringLiteral(" 绿巨人 ")}, {QStringLiteral("value"), 0.5}},
            QVariantMap{{QStringLiteral("text"), QStringLiteral(" 小黄人 ")}, {QStringLiteral("value"), 1.5}}};
}

QString MusicWarpMoreSheet::title() const
{
    switch (m_kind) {
    case Kind::Volume:
        return QStringLiteral("音量调节");
    case Kind::Speed:
        return QStringLiteral("调整播放速度");
    case Kind::Pitch:
        return QStringLiteral("调整音调");
    case Kind::Step:
        return QStringLiteral("调整 前进/后退 步长");
    }
    return {};
}

QString MusicWarpMoreSheet::depict() const
{
    return m_kind == Kind::Volume ? QStringLiteral("可超过 100% 音量，增益最高可到 130% ，但太高可能导致破音。") : QString();
}

// Turns a choice into the value to write. None, NaN and infinity become the kind's default. Other
// values are rounded to two decimals, so that repeated steps do not pile up floating-point error:
// 1.2345 gives round(123.45) / 100 = 1.23.
double MusicWarpMoreSheet::target(Kind kind, const std::optional<double> &chosen)
{
    if (!chosen || !std::isfinite(*chosen))
        return kind == Kind::Step ? 5.0 : 1.0;
    return std::round(*chosen * 100) / 100;
}

// Works out the value and reads the kind before the first suspension, and uses no member after it,
// so the sheet object may go away while the setting is still being written. The seek step is set
// directly and needs no wait.
QCoro::Task<> MusicWarpMoreSheet::apply(std::optional<double> chosen)
{
    QPointer<AudioStore> audio = m_audio;
    if (!audio)
        co_return;
    const double v = target(m_kind, chosen);
    switch (m_kind) {
    case Kind::Volume: {
        auto setting = audio->setVolume(v, true);
        co_await setting;
        break;
    }
    case Kind::Speed: {
        auto setting = audio->setSpeed(v);
        co_await setting;
        break;
    }
    case Kind::Pitch: {
        auto setting = audio->setPitch(v);
        co_await setting;
        break;
    }
    case Kind::Step:
        audio->setForwordRewindStep(v);
        break;
    }
}

// A null value, or one that does not convert to a number, is passed on as no choice, which
// target() turns into the default. That makes null the way to reset.
void MusicWarpMoreSheet::choose(const QVariant &value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    detach(apply(value.isNull() || !ok ? std::nullopt : std::optional<double>(v)), "MusicWarpMoreSheet.choose");
}

QCoro::Task<> MusicWarpMoreSheet::show(Kind kind, AudioStore *audio)
{
    // The coroutine owns the sheet object, which must live as long as the QML that holds it as a
    // property. It is released when the wait below ends, and deleteLater puts the deletion off to
    // the event loop, so QML still closing does not lose it mid-call.
    std::unique_ptr<MusicWarpMoreSheet, void (*)(MusicWarpMoreSheet *)> sheet(
        new MusicWarpMoreSheet(kind, audio), [](MusicWarpMoreSheet *s) { s->deleteLater(); });
    MyBottomSheetOptions o;
    o.depict = sheet->depict();
    o.contentProperties.insert(QStringLiteral("sheet"), QVariant::fromValue(sheet.get()));
    auto showing = MySheets::showBottomSheet(sheet->title(),
        QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/MusicWarpMoreSheet.qml")), o);
    co_await showing;
}

// ---------------------------------------------------------------- the page

MusicWarpMore *MusicWarpMore::create(QQmlEngine *engine, QJSEngine *)
{
    // The key must be the same string that provideTo() registers under, or QML and C++ would not
    // meet at one object.
    return QmlSingletons::instanceFor<MusicWarpMore>(engine, "MusicWarpMoreState");
}

void MusicWarpMore::provideTo(QQmlEngine *engine)
{
    QmlSingletons::provide(engine, "MusicWarpMoreState", this);
}

MusicWarpMore::MusicWarpMore(const AppStores &stores, QObject *parent)
    : QObject(parent)
    , m_audio(stores.audio)
    , m_settings(stores.setting)
{
    AudioStore *audio = stores.audio;
    SettingStore *settings = stores.setting;
    if (audio) {
        WvnAudioPlayer_c *p = audio->player;
        // An empty id list is taken as a change of everything, so the info lines are refreshed for
        // it too.
        connect(audio, &MyStore::changed, this, [this](const QStringList &ids) {
            if (ids.isEmpty() || ids.contains(QStringLiteral("audioInfo")))
                emit infoChanged();
        });
        // The forced sample rate is part of the first info line, so it shares that line's signal.
        connect(audio, &AudioStore::mpvAudioSamplerateChanged, this, &MusicWarpMore::infoChanged);
        connect(audio, &AudioStore::forwordRewindStepChanged, this, &MusicWarpMore::stepChanged);
        connect(p, &WvnAudioPlayer_c::volumeChanged, this, &MusicWarpMore::volumeChanged);
        connect(p, &WvnAudioPlayer_c::speedChanged, this, &MusicWarpMore::speedChanged);
        connect(p, &WvnAudioPlayer_c::pitchChanged, this, &MusicWarpMore::pitchChanged);
    }
    if (settings)
        connect(settings, &SettingStore::isWakelockChanged, this, &MusicWarpMore::wakelockChanged);
}

QStringList MusicWarpMore::infoLines() const
{
    if (!m_audio)
        return {};
    const WvnAudioPlayer_c *p = m_audio->player;
    return MusicWarpMoreText::info(p->audioParams(), p->audioBitrate(), m_audio->mpvAudioSamplerate.value());
}

double MusicWarpMore::volume() const
{
    // With no store the volume reads 0, while the speed and pitch texts fall back to 1.
    return m_audio ? m_audio->volume() : 0;
}

bool MusicWarpMore::wakelock() const
{
    return m_settings && m_settings->isWakelock.value();
}

QString MusicWarpMore::speedText() const
{
    return MusicWarpMoreText::speed(m_audio ? m_audio->speed() : 1);
}

QString MusicWarpMore::pitchText() const
{
    return MusicWarpMoreText::pitch(m_audio ? m_audio->player->pitch() : 1);
}

QString MusicWarpMore::trackText() const
{
    return m_audio ? MusicWarpMoreText::trackButton(m_audio->player->track(), m_audio->player->tracks()) : QString();
}

QString MusicWarpMore::deviceText() const
{
    // The device is optional in the player; until it is known the text is empty.
    if (!m_audio || !m_audio->player->audioDevice())
        return {};
    return MusicWarpMoreText::deviceButton(*m_audio->player->audioDevice());
}

bool MusicWarpMore::deviceChoosable() const
{
    // Both an unreported and an empty device list count as nothing to choose. chooseDevice()
    // relies on this test before it reads the list.
    return m_audio && m_audio->player->audioDevices() && !m_audio->player->audioDevices()->isEmpty();
}

QString MusicWarpMore::stepText() const
{
    return MusicWarpMoreText::step(m_audio ? m_audio->forwordRewindStep.value() : 5.0);
}

QCoro::Task<> MusicWarpMore::muteTap()
{
    if (!m_audio)
        co_return;
    // Exactly 0 counts as muted, whether it came from the mute tap or from dragging the bar down,
    // and the tap then resumes.
    if (m_audio->player->volume() != 0) {
        auto muting = m_audio->muteVolume();
        co_await muting;
    } else {
        auto resuming = m_audio->resumeVolume();
        co_await resuming;
    }
}

QCoro::Task<> MusicWarpMore::setVolumeFraction(double fraction)
{
    // NaN must be refused here, because std::clamp would hand it through unchanged.
    if (!m_audio || std::isnan(fraction))
        co_return;
    // The bar spans 0 to 1 only, so 1.2 is set as 1. Louder values come from the volume sheet,
    // which does not pass through here.
    auto setting = m_audio->setVolume(std::clamp(fraction, 0.0, 1.0));
    co_await setting;
}

QCoro::Task<> MusicWarpMore::seekBack()
{
    if (!m_audio)
        co_return;
    // The step is held in seconds and the shift is in milliseconds: 5.0 becomes -5000 here and
    // +5000 in seekForward(). Fractions of a millisecond are cut off.
    auto seeking = m_audio->player->shiftCurrent(-qint64(std::trunc(m_audio->forwordRewindStep.value() * 1000)));
    co_await seeking;
}

QCoro::Task<> MusicWarpMore::seekForward()
{
    if (!m_audio)
        co_return;
    auto seeking = m_audio->player->shiftCurrent(qint64(std::trunc(m_audio->forwordRewindStep.value() * 1000)), true);
    co_await seeking;
}

QCoro::Task<> MusicWarpMore::toggleWakelock()
{
    QPointer<SettingStore> s = m_settings;
    if (!s)
        co_return;
    // The new state is the opposite of the store's value at the tap, not of what the page last
    // drew.
    auto setting = s->setWakelock(!s->isWakelock.value());
    co_await setting;
}

QCoro::Task<> MusicWarpMore::flushWakelock()
{
    QPointer<SettingStore> s = m_settings;
    if (!s)
        co_return;
    auto reading = s->flushIsWakelock();
    co_await reading;
}

// Offers the audio tracks by id and sets the chosen one on the player. Nothing is written when the
// picker closes without a choice, the store is gone or other media was opened meanwhile.
QCoro::Task<> MusicWarpMore::chooseTrack()
{
    QPointer<AudioStore> audio = m_audio;
    if (!audio || !audio->player->track() || !audio->player->tracks())
        co_return;
    const QVariantList tracks = MusicWarpMoreText::audioTracks(*audio->player->tracks());
    // The picker handles bare ids, and its row texts are looked up here. The callbacks capture the
    // table by value, so they do not depend on this coroutine's locals.
    QHash<QString, QVariantMap> byId;
    QVariantList ids;
    for (const QVariant &t : tracks) {
        const QVariantMap m = t.toMap();
        const QString id = m.value(QStringLiteral("id")).toString();
        byId.insert(id, m);
        ids << id;
    }
    MySelectSimpleOptions o;
    o.depict = QStringLiteral("注意：如果您不了解分轨请勿修改该设置项");
    o.selectValue = MusicWarpMoreText::currentAudioTrack(*audio->player->track()).value(QStringLiteral("id")).toString();
    o.toInfoCross = [byId](const QVariant &id) { return MusicWarpMoreText::trackLanguage(byId.value(id.toString())); };
    // the tracks listed are those of the media playing now
    const Generation::Ticket opening = audio->player->openingTicket();
    auto choosing = MySheets::showSelectSimple(ids, QStringLiteral("分轨选择"),
        [byId](const QVariant &id) { return MusicWarpMoreText::trackRow(byId.value(id.toString())); }, o);
    const std::optional<QVariant> chosen = co_await choosing;
    // The store may have been destroyed while the picker was open, so the guarded pointer is
    // tested again before use.
    if (!chosen || !audio)
        co_return;
    // Track ids belong to one opened media. Track "2" of the old song could be another track, or
    // none, in the new one, so a changed ticket discards the choice and tells the user.
    if (audio->player->openingTicket() != opening) {
        MyPopup::showSWinToast(QStringLiteral("歌曲已切换，分轨未更改"));
        co_return;
    }
    auto setting = audio->player->setAudioTrack(chosen->toString());
    co_await setting;
}

QCoro::Task<> MusicWarpMore::chooseDevice()
{
    QPointer<AudioStore> audio = m_audio;
    // This also covers a missing store, so the pointer copied above is valid up to the first
    // suspension.
    if (!deviceChoosable())
        co_return;
    QHash<QString, QString> descriptions;
    QVariantList names;
    for (const QVariant &d : std::as_const(*audio->player->audioDevices())) {
        const QVariantMap m = d.toMap();
        const QString name = m.value(QStringLiteral("name")).toString();
        descriptions.insert(name, m.value(QStringLiteral("description")).toString());
        names << name;
    }
    MySelectSimpleOptions o;
    // With no known current device the picker opens without a preselected row.
    if (audio->player->audioDevice())
        o.selectValue = *audio->player->audioDevice();
    o.toInfoCross = [descriptions](const QVariant &name) { return descriptions.value(name.toString()); };
    auto choosing = MySheets::showSelectSimple(names, QStringLiteral("输出设备"),
        [](const QVariant &name) { return name.toString(); }, o);
    const std::optional<QVariant> chosen = co_await choosing;
    // Unlike chooseTrack(), a song change during the picker does not cancel the choice, as the
    // device list is not tied to the opened media.
    if (!chosen || !audio)
        co_return;
    // The engine gets the device's name, which is also the row text; the description only serves
    // as extra information in the picker.
    auto setting = audio->player->setMKPlayerProperty(QStringLiteral("audio-device"), chosen->toString());
    co_await setting;
}

void MusicWarpMore::tapMute()
{
    // This handler and those below that use detach return before their work is done. The task goes
    // on by itself, and the text passed along names it.
    detach(muteTap(), "MusicWarpMore.muteTap");
}

void MusicWarpMore::barVolume(double fraction)
{
    detach(setVolumeFraction(fraction), "MusicWarpMore.setVolumeFraction");
}

void MusicWarpMore::tapSeekBack()
{
    detach(seekBack(), "MusicWarpMore.seekBack");
}

void MusicWarpMore::tapSeekForward()
{
    detach(seekForward(), "MusicWarpMore.seekForward");
}

void MusicWarpMore::tapWakelock()
{
    detach(toggleWakelock(), "MusicWarpMore.toggleWakelock");
}

void MusicWarpMore::firstBuild()
{
    // Refreshes the wakelock state from the setting store when the page is first built.
    detach(flushWakelock(), "MusicWarpMore.flushWakelock");
}

void MusicWarpMore::tapTrack()
{
    detach(chooseTrack(), "MusicWarpMore.chooseTrack");
}

void MusicWarpMore::tapDevice()
{
    detach(chooseDevice(), "MusicWarpMore.chooseDevice");
}

void MusicWarpMore::tapClocking()
{
    WvnClockingView::get().showSetClocking();
}

void MusicWarpMore::showSheet(int kind)
{
    // QML passes the kind as a plain number, so it is checked before the cast. The bound assumes
    // that the kinds start at 0 and Step is the last; a kind added after Step would be refused
    // until this line changes.
    if (kind < 0 || kind > int(MusicWarpMoreSheet::Kind::Step))
        return;
    detach(MusicWarpMoreSheet::show(MusicWarpMoreSheet::Kind(kind), m_audio), "MusicWarpMoreSheet.show");
}
