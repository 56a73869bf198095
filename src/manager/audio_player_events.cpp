#include "manager/audio_player.h"

// The error, completion and background-caching policy around the player's callbacks.

QCoro::Task<> WvnAudioPlayer_c::_onPlayError(std::optional<qint64>, bool)
{
    co_return;
}

void WvnAudioPlayer_c::_onPlayerCompleteDo()
{
    if (onComplete && !errorSid)
        onComplete();
}

void WvnAudioPlayer_c::_tryCacheSource()
{
}

QCoro::Task<> WvnAudioPlayer_c::_tryGetAudioWave()
{
    co_return;
}
