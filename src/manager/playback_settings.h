#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Values of playback that the player and the audio store above it share.
namespace WvnPlayback {
Q_NAMESPACE

enum class WvnAudioState_e { Play, Pause, Stop, Completed };
Q_ENUM_NS(WvnAudioState_e)

// Whether the open media has a picture.
enum class MyAVSrcType_e { None, OnlyAudio, Video };
Q_ENUM_NS(MyAVSrcType_e)

// What the cover area shows.
enum class MyIconShowType_e { Photo, Video };
Q_ENUM_NS(MyIconShowType_e)

// When the player fades the volume.
enum class MyVolumeFadeType_e { Never, Awaly, OnlySwitchSong, OnlyPlayPause };
Q_ENUM_NS(MyVolumeFadeType_e)

// How the player claims the audio session before it plays.
enum class MyAudioGainSendBehavior_e { None, Send, SendAndCheck };
Q_ENUM_NS(MyAudioGainSendBehavior_e)

// The kind of audio session the player asks for.
enum class MyAudioGainSendType_e { Music, Speech, Call, Tip };
Q_ENUM_NS(MyAudioGainSendType_e)

} // namespace WvnPlayback

using WvnPlayback::MyAudioGainSendBehavior_e;
using WvnPlayback::MyAudioGainSendType_e;
using WvnPlayback::MyAVSrcType_e;
using WvnPlayback::MyIconShowType_e;
using WvnPlayback::MyVolumeFadeType_e;
using WvnPlayback::WvnAudioState_e;

// An enumeration stored as its member's position counted from 1.
template<typename E, int Count>
struct MyCodeFromOne {
    static int toCode(E v) { return int(v) + 1; }
    static std::optional<E> toEnum(qint64 code)
    {
        if (code < 1 || code > Count)
            return std::nullopt;
        return E(code - 1);
    }
};

// Printed forms ("WvnAudioState_e.Play") and the stored codes of the settings.
struct WvnPlaybackEnums {
    static QString logName(WvnAudioState_e v);
    static QString logName(MyAVSrcType_e v);
    static QString logName(MyIconShowType_e v);

    static int toCode(MyVolumeFadeType_e v);
    static std::optional<MyVolumeFadeType_e> fadeToEnum(qint64 code);
    static QString toName(MyVolumeFadeType_e v);
    // Fades at the start of a new song / on resume, pause and stop without an explicit choice.
    static bool fadesOnSwitch(MyVolumeFadeType_e v);
    static bool fadesOnPlayPause(MyVolumeFadeType_e v);

    static int toCode(MyAudioGainSendBehavior_e v);
    static std::optional<MyAudioGainSendBehavior_e> gainBehaviorToEnum(qint64 code);

    static int toCode(MyAudioGainSendType_e v);
    static std::optional<MyAudioGainSendType_e> gainTypeToEnum(qint64 code);
};
