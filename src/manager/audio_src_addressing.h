#pragma once

#include "entity/song_audio_src_info.h"

// Turns audio sources into addresses with the network manager's header sets, the
// redirect probe of the plain client and the WebDAV connections' clients.
class WvnAudioSrcAddressing_c final : public IAudioSrcAddressing {
public:
    QCoro::Task<std::optional<MyHeaders>> aliDriveHeaders() override;
    QCoro::Task<std::optional<MyHeaders>> baiduPanHeaders() override;
    QCoro::Task<std::optional<QString>> redirectProbe(QString url, MyHeaders headers) override;
    QCoro::Task<std::pair<std::optional<QString>, std::optional<MyHeaders>>> webdavUrlAndHeaders(
        QString locatorText) override;
    MyHeaders serviceMediaHeaders(const QString &url) override;
    MyHeaders objectStorageHeaders(const QString &url) override;

    // Installs the one instance for SongAudioSrcInfo_c, once.
    static void install();
};
