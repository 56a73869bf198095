#include "manager/playback_settings.h"

#include <QMetaEnum>

namespace {

template<typename E>
QString enumLogName(const char *type, E v)
{
    const QMetaEnum me = QMetaEnum::fromType<E>();
    return QString::fromLatin1(type) + u'.' + QString::fromLatin1(me.valueToKey(int(v)));
}

} // namespace

QString WvnPlaybackEnums::logName(WvnAudioState_e v)
{
    return enumLogName("WvnAudioState_e", v);
}

QString WvnPlaybackEnums::logName(MyAVSrcType_e v)
{
    return enumLogName("MyAVSrcType_e", v);
}

QString WvnPlaybackEnums::logName(MyIconShowType_e v)
{
    return enumLogName("MyIconShowType_e", v);
}

// Codes are the members' positions from 1, for all three.
int WvnPlaybackEnums::toCode(MyVolumeFadeType_e v)
{
    return int(v) + 1;
}

std::optional<MyVolumeFadeType_e> WvnPlaybackEnums::fadeToEnum(qint64 code)
{
    if (code < 1 || code > 4)
        return std::nullopt;
    return MyVolumeFadeType_e(code - 1);
}

QString WvnPlaybackEnums::toName(MyVolumeFadeType_e v)
{
    switch (v) {
    case MyVolumeFadeType_e::Never:
        return QStringLiteral("从不");
    case MyVolumeFadeType_e::Awaly:
        return QStringLiteral("总是");
    case MyVolumeFadeType_e::OnlySwitchSong:
        return QStringLiteral("仅切换歌曲时");
    case MyVolumeFadeType_e::OnlyPlayPause:
        return QStringLiteral("仅播放/暂停时");
    }
    return {};
}

bool WvnPlaybackEnums::fadesOnSwitch(MyVolumeFadeType_e v)
{
    return v == MyVolumeFadeType_e::Awaly || v == MyVolumeFadeType_e::OnlySwitchSong;
}

bool WvnPlaybackEnums::fadesOnPlayPause(MyVolumeFadeType_e v)
{
    return v == MyVolumeFadeType_e::Awaly || v == MyVolumeFadeType_e::OnlyPlayPause;
}

int WvnPlaybackEnums::toCode(MyAudioGainSendBehavior_e v)
{
    return int(v) + 1;
}

std::optional<MyAudioGainSendBehavior_e> WvnPlaybackEnums::gainBehaviorToEnum(qint64 code)
{
    if (code < 1 || code > 3)
        return std::nullopt;
    return MyAudioGainSendBehavior_e(code - 1);
}

int WvnPlaybackEnums::toCode(MyAudioGainSendType_e v)
{
    return int(v) + 1;
}

std::optional<MyAudioGainSendType_e> WvnPlaybackEnums::gainTypeToEnum(qint64 code)
{
    if (code < 1 || code > 4)
        return std::nullopt;
    return MyAudioGainSendType_e(code - 1);
}
