#pragma once

#include "entity/playlist_entity.h"
#include "entity/song_entity.h"
#include "entity/user_data_entity.h"
#include "plugin/bili/bili_entities.h"
#include "quillon/componets/global/input.h"
#include "quillon/componets/global/search_history.h"
#include "quillon/manager/route.h"
#include "quillon/util/async.h"
#include "store/playlists/song_list.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

struct AppStores;
class BiliVideoListWidget;
template<typename T>
class MyListStore;

// The kinds of search, in the kind bar's order of the Part; stored as 3, 2, 5 and 1.
enum class SearchType_e { Playlist, LocalSong, User, BiliVideo };

struct SearchTypeCodes {
    static QString toCode(SearchType_e kind);
    // "1", "2", "3", "5"; none for anything else
    static std::optional<SearchType_e> fromCode(const QString &code);
};

// One row of a service search's result, as the result list shows it.
struct SearchResultRow {
    QString title;
    QString subtitle;
    QString picture; // an image source text; empty: none
    bool operator==(const SearchResultRow &) const = default;
};

// Where each kind of search goes. The page does not know the services: the
// application root installs these (the video site's search comes with its client);
// none installed: no kind searches.
struct SearchSources {
    std::function<QCoro::Task<std::optional<QList<PlaylistEntity_c>>>(QString)> playlists;
    std::function<QCoro::Task<std::optional<QList<UserDataEntity_c>>>(QString)> users;
    // the video site's search; none: that kind is not offered
    std::function<QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>>(QString)> videos;
    // the local songs' list (pid 101)
    std::function<PlaylistEntity_c()> localList;
    // the video site's plug-in is switched on
    std::function<QCoro::Task<bool>()> videoPluginOn;

    // The program's: the playlist, user and local-library stores and the video site's client.
    static SearchSources program(const AppStores &stores);
    static void install(SearchSources sources);
    static const SearchSources &installed();
};

// Tells open search pages that the kind of the run changed.
class SearchPageSignals : public QObject {
    Q_OBJECT
public:
    static SearchPageSignals &get();
signals:
    void kindChanged();
};

// The route's guard: applies the stored kind before the page is made.
class SearchMiddleware_c : public MyRouteMiddleware {
public:
    static const std::shared_ptr<SearchMiddleware_c> &shared();
    std::optional<QString> redirect(const QString &route) override;
};

// "/search": one text over playlists on the service, the local songs, users of the
// service and videos of the video site. Only the latest search of a kind is shown:
// an answer to a search that a newer one has replaced is dropped. The local songs
// are filtered on a worker, so a library of any size never stalls the window.
class SearchPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SearchPageCtrl)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QVariant routeArgument READ routeArgumentValue WRITE setRouteArgument)
    Q_PROPERTY(MyTextBox *text READ text CONSTANT)
    Q_PROPERTY(int kind READ kindIndex NOTIFY kindChanged)
    // {kind, title} of the kind bar, in order
    Q_PROPERTY(QVariantList kinds READ kinds NOTIFY kindChanged)
    Q_PROPERTY(MySearchHistory *history READ history CONSTANT)
    Q_PROPERTY(WvnPlaylistSongs *localSongs READ localSongs CONSTANT)
    // the current kind's service result: {title, subtitle, picture}; hasResult false
    // before a search of the kind has run (or after it failed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY resultsChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultsChanged)
    // what shows where a service result would: "请输入搜索内容" before a search of the
    // kind, "搜索失败" after one got no answer
    Q_PROPERTY(QString hint READ hint NOTIFY resultsChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY resultsChanged)
    // the video site's results as its video list (a BiliVideoListWidget); null before one
    Q_PROPERTY(QObject *videoList READ videoList NOTIFY resultsChanged)
    // for people to look at: canned answers and 10,000 generated local songs, searched
    // for this text in the kind of the route (the dev routes)
    Q_PROPERTY(QString demoText READ demoText WRITE setDemoText)
public:
    static constexpr qint64 kindKey = 1300001;
    static constexpr qint64 historyKey = 1300007;

    // A playlist row opens its songs on `navigator`.
    explicit SearchPage(MyRoute_c *navigator, QObject *parent = nullptr);
    ~SearchPage() override;

    // --- the kind for the run
    static SearchType_e searchType();
    // Sets the kind and writes its row.
    static void setSearchType(SearchType_e kind);
    // The stored kind, then the fall-back to the local songs without the video site.
    static QCoro::Task<> initSearchType();
    static void resetForTests();
    // The video site's search is offered: its client is installed and its plug-in on
    // (as last read by initSearchType).
    static bool videoOffered();

    void setRouteArgument(const QVariant &argument);
    QVariant routeArgumentValue() const { return {}; }
    MyTextBox *text() const { return m_text; }
    int kindIndex() const { return int(searchType()); }
    QVariantList kinds() const;
    MySearchHistory *history() { return &m_history; }
    WvnPlaylistSongs *localSongs() const { return m_localView.get(); }
    QVariantList rows() const;
    bool hasResult() const;
    QString hint() const;
    bool searching() const;
    QObject *videoList() const;
    void setSources(SearchSources sources) { m_sources = std::move(sources); }

    // The results of the last search of a kind in this visit; none before one.
    std::optional<QList<SearchResultRow>> results(SearchType_e kind) const;
    const QList<PlaylistEntity_c> &playlists() const { return m_playlists; }

    // A tap in the kind bar: "本地歌曲" only switches; the others search again when the text is not empty.
    Q_INVOKABLE void chooseKind(int kind);
    QCoro::Task<> setSearchTypeAndReflush(SearchType_e kind);
    // Enter, "搜索", or a past text.
    Q_INVOKABLE void search();
    Q_INVOKABLE void searchFor(const QString &text);
    QCoro::Task<> onSearchBtnTap();
    // A tap on a service result (a playlist opens its songs).
    Q_INVOKABLE void openRow(int index);

    // This visit's kind, the stored one left as it is.
    Q_INVOKABLE void visitKind(int kind);
    QString demoText() const { return m_demoText; }
    void setDemoText(const QString &text);
    static SearchSources demoSources();

    // Awaitable states for tests: the local filter of the latest search has landed.
    bool localIdle() const { return m_localPending == 0; }

signals:
    void kindChanged();
    void resultsChanged();
    void focusOut();
    // the text was put in from elsewhere (a past text): the input shows it again
    void textReplaced();

private:
    struct Kind {
        std::optional<QList<SearchResultRow>> rows;
        bool failed = false; // the last search got no answer
        Generation requests;
        int running = 0;
    };
    Kind &slot(SearchType_e kind);
    const Kind &slot(SearchType_e kind) const;
    QCoro::Task<> searchService(SearchType_e kind, QString text);
    QCoro::Task<> searchLocal(QString text);
    void ensureLocalView();
    void showVideos(const QList<BiliVideoInfoEntity_c> &videos);

    MyTextBox *m_text;
    MySearchHistory m_history{historyKey};
    bool m_kindGiven = false;
    Kind m_kinds[4];
    QList<PlaylistEntity_c> m_playlists;
    std::unique_ptr<WvnSongListStore> m_localCtl;
    std::unique_ptr<WvnPlaylistSongs> m_localView;
    std::unique_ptr<MyListStore<BiliVideoInfoEntity_c>> m_videoCtl;
    std::unique_ptr<BiliVideoListWidget> m_videoView;
    Generation m_localRequests;
    int m_localPending = 0;
    SearchSources m_sources;
    QString m_demoText;
    QPointer<MyRoute_c> m_navigator;
    AliveToken m_alive;
};

// The encouragement some search words bring.
class MyLifeHelp_c {
public:
    static bool matches(const QString &text); // "自杀|自残|自殺"
    static void showTip();
};
Q_DECLARE_METATYPE(SearchType_e)
