#pragma once

#include "store/lyric/lyric_ports.h"

#include <functional>

class IPlaylistUserPort;

// The lyric store's calls to the maker's lyric service, through the program's network
// client. Texts and records loaded by id keep offline copies in their rows; the user's
// own lyrics keep theirs in the settings rows of their ids and records. The copies
// are read only when no reply came.
class LyricCloudService final : public ILyricCloudPort {
public:
    // `user` gives the sign-in state; `uploadAllowed` says whether found lyrics may be uploaded.
    LyricCloudService(const IPlaylistUserPort *user, std::function<bool()> uploadAllowed);

    bool isSignedIn() const override;
    QCoro::Task<std::optional<LyricSrcEntity_c>> loadCloudLyric(qint64 lrcid, bool doErrTip) override;
    QCoro::Task<QList<LyricEntity_c>> load_recommend_lyric(QString text, SongAudioSrc_c songSrc,
        std::optional<QString> md5, std::optional<QString> sha1) override;
    QCoro::Task<std::optional<QList<LyricEntity_c>>> load_lyric_bylrcids(QList<qint64> ids, bool doErrTip) override;
    QCoro::Task<std::optional<QList<LyricEntity_c>>> load_search(QString text) override;
    QCoro::Task<std::optional<QList<LyricEntity_c>>> load_created() override;
    QCoro::Task<std::optional<qint64>> post_add_create_lyric(LyricEntity_c record, bool doErrTip) override;
    QCoro::Task<bool> post_remove_created_lyric(LyricEntity_c record) override;
    QCoro::Task<bool> post_order_create(QList<qint64> ids) override;
    QCoro::Task<bool> post_set_create_info(LyricEntity_c record) override;
    QCoro::Task<bool> post_set_create_src(LyricEntity_c record) override;
    QCoro::Task<bool> post_addUseLyric(SongAudioSrc_c songSrc, SongLyricSrc_c binding, Json songInfo,
        std::optional<QString> md5, std::optional<QString> sha1) override;
    void createLyricSilently(LyricEntity_c lyric) override;
    bool canUpload() const override;

    // Puts records in the order of the ids: each id's record moves to the next place
    // and is marked loaded (text not loaded, not loved, not used); the rest follow.
    static QList<LyricEntity_c> orderByIds(QList<LyricEntity_c> records, const QList<qint64> &ids);

private:
    // The ids of a search or recommendation answer, with the asked text first when it reads as an id.
    QCoro::Task<std::optional<QList<LyricEntity_c>>> recordsOfIdAnswer(QString text, Json data, bool doErrTip);

    const IPlaylistUserPort *m_user;
    std::function<bool()> m_uploadAllowed;
};
