#pragma once

#include "manager/player_ports.h"
#include "store/playback/audio_settings.h"
#include "quillon/util/json_fwd.h"
#include "quillon/util/setting_codec.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

// The play queue's small records and enumerations, with their display texts and the
// codes their settings rows hold (which differ from the declaration order).

// The play model (Order loops the list, Only repeats the song, Rand plays at random)
// is the audio settings' MyPlayModel_e, with its codes and names there.
namespace WvnPlaylist {
Q_NAMESPACE
// Whether song lists remember their last song and its place.
enum class SonglistAutoScrollType_e { None, Songsid };
Q_ENUM_NS(SonglistAutoScrollType_e)
} // namespace WvnPlaylist

using WvnPlaylist::SonglistAutoScrollType_e;

class MyAbilityState_c {
public:
    static int toCode(MyAbilityState_e s);                  // Auto 1, Enable 2, Disable 3
    static std::optional<MyAbilityState_e> toEnum(qint64 code);
    static QString toName(MyAbilityState_e s);              // "自动", "开启", "关闭"
};

class SonglistAutoScrollType_c {
public:
    static int toCode(SonglistAutoScrollType_e t);          // None 1, Songsid 3
    static std::optional<SonglistAutoScrollType_e> toEnum(qint64 code); // 1; 2 or 3
    static QString toName(SonglistAutoScrollType_e t);
    static QString toExplain(SonglistAutoScrollType_e t);
};

template<> struct MySettingCodec<MyPlayModel_e>
    : MySettingCodes<MyPlayModel_e, &MyAudioSettingEnums::toCode, &MyAudioSettingEnums::playModelToEnum> {};
template<> struct MySettingCodec<MyAbilityState_e>
    : MySettingCodes<MyAbilityState_e, &MyAbilityState_c::toCode, &MyAbilityState_c::toEnum> {};
template<> struct MySettingCodec<SonglistAutoScrollType_e>
    : MySettingCodes<SonglistAutoScrollType_e, &SonglistAutoScrollType_c::toCode, &SonglistAutoScrollType_c::toEnum> {};
template<> struct MySettingCodec<MyAudioQuality_e>
    : MySettingCodes<MyAudioQuality_e, &MyAudioQuality_c::toCode, &MyAudioQuality_c::toEnum> {};

// Whether one song's list of audio sources plays: successes and failures since the
// queue was set; three more failures than successes mark it unplayable.
struct SongSrcAvailableValue_c {
    bool isAvailable = true;
    int succNum = 0;
    int faildNum = 0;

    void flushIsAvailable() { isAvailable = faildNum - succNum < 3; }
};

// A list's remembered place: the song last played from it and how far it got.
struct SonglistItemScrollPostion_c {
    qint64 sid = -1;
    qint64 current = 0; // whole seconds

    Json toJson() const;
    // An object; a missing "sid" gives -1, a missing "current" 0. A value of the wrong type throws.
    static SonglistItemScrollPostion_c fromJson(const Json &j);
    bool operator==(const SonglistItemScrollPostion_c &) const = default;
};

// The places of the lists by pid text, as settings row 1100014 keeps them.
class SonglistScrollPlaces {
public:
    // The row's text: one object of places; legacy integer values are sids at 0 s, other
    // values are skipped. None (and one warning) for text that is not a JSON object.
    static std::optional<QMap<QString, SonglistItemScrollPostion_c>> fromText(const QString &text);
    static QString toText(const QMap<QString, SonglistItemScrollPostion_c> &places);
};
