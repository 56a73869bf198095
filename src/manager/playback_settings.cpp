/*
 * Turns the playback enumerations into log text, Chinese labels and the integer codes the settings
 * store, and back again. Codes go through MyCodeFromOne, which counts from 1 and answers none for
 * a number outside its range. The two fade predicates reduce the four-way fade choice to a yes or
 * no for each occasion.
 */
#include "manager/playback_settings.h"

#include <QMetaEnum>

namespace {

template<typename E>
QString enumLogName(const char *type, E v)
{
    const QMetaEnum me = QMetaEnum::fromType<E>();
    // A value with no enumerator makes valueToKey return null, and the text then ends after the
    // dot.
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

int WvnPlaybackEnums::toCode(MyVolumeFadeType_e v)
{
    // The 4 is the count of enumerators and bounds fadeToEnum: OnlyPlayPause is 3 and stores as 4,
    // while code 0 or 5 reads back as none. A new enumerator needs it raised in both calls.
    return MyCodeFromOne<MyVolumeFadeType_e, 4>::toCode(v);
}

std::optional<MyVolumeFadeType_e> WvnPlaybackEnums::fadeToEnum(qint64 code)
{
    return MyCodeFromOne<MyVolumeFadeType_e, 4>::toEnum(code);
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
    // Reached for a value outside the four enumerators, which gets a null string.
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
    return MyCodeFromOne<MyAudioGainSendBehavior_e, 3>::toCode(v);
}

std::optional<MyAudioGainSendBehavior_e> WvnPlaybackEnums::gainBehaviorToEnum(qint64 code)
{
    return MyCodeFromOne<MyAudioGainSendBehavior_e, 3>::toEnum(code);
}

int WvnPlaybackEnums::toCode(MyAudioGainSendType_e v)
{
    return MyCodeFromOne<MyAudioGainSendType_e, 4>::toCode(v);
}

std::optional<MyAudioGainSendType_e> WvnPlaybackEnums::gainTypeToEnum(qint64 code)
{
    return MyCodeFromOne<MyAudioGainSendType_e, 4>::toEnum(code);
}
