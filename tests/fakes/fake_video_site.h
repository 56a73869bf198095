#pragma once

#include "fakes/fake_service.h"

#include <QHash>
#include <QList>
#include <QString>

// The video site's play endpoints on a FakeService: a video's page list, the play
// URLs of one page (DASH or whole files), and the URLs of an audio song.
class FakeVideoSite {
public:
    static constexpr const char *pageListPath = "/x/player/pagelist";
    static constexpr const char *playUrlPath = "/x/player/playurl";
    static constexpr const char *audioUrlPath = "/audio/music-service-c/web/url";

    explicit FakeVideoSite(FakeService &service);

    struct Page {
        qint64 page = 1;
        qint64 cid = 0;
    };
    // Pages of a video by BV id; a video not here is answered with code -404 and no "data".
    QHash<QString, QList<Page>> pages;
    // The "data" of a play URL answer by cid; a cid not here gets no "data".
    QHash<qint64, Json> playData;
    // The "data" of an audio song by its number.
    QHash<qint64, Json> audioData;

    // A DASH answer: audio streams of these bandwidths (bits per second), best first as
    // the site sends them, each URL with the deadline in its query; one video stream.
    static Json dashData(const QList<qint64> &bandwidths, qint64 deadline, double seconds);

private:
    FakeService &m_service;
};
