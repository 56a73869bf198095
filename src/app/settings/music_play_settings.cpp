/*
 * Builds two lists of setting rows, plus the audio-quality choice, over the playlist, setting and
 * audio stores. The constructor fills both list controllers once, and the rows of a null store are
 * left out. Rows carry closures that read a store field and call into that store: a switch row
 * negates the current value, while a choice row opens a select sheet and passes on what was
 * picked. The equalizer row opens a page through a replaceable route opener, and exclusive output
 * asks for confirmation before it is turned on.
 */
#include "app/settings/music_play_settings.h"

#include "app/shell/route_table.h"
#include "quillon/componets/global/layout.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"
#include "store/playback/audio_store.h"
#include "store/playlists/playlist_models.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"

namespace {

using Row = MySettingListItemData_c;
using NameFn = std::function<QString(const QVariant &)>;

// Returns the one function-local opener by reference, so setRouteOpener can assign to it. It is
// made on first use with the default below, which starts the navigation as a detached coroutine.
std::function<void(const QString &)> &musicPlayRouteOpener()
{
    static std::function<void(const QString &)> opener = [](const QString &route) {
        // The route is a parameter of the coroutine and not a capture: this temporary closure is
        // destroyed at the end of the statement, while parameters live in the coroutine's own
        // frame until it finishes.
        detach([](QString name) -> QCoro::Task<> { co_await WvnRoute_c::toNamed(std::move(name)); }(route),
               "WvnMusicPlaySettingPage.toNamed");
    };
    return opener;
}

// What a choice row offers and where a choice goes.
struct MusicPlayChoice {
    QString title;
    QString infoCross;
    QString dialogTitle; // empty: the row's title
    QString depict;
    // The codes or texts offered, in the order they are handed to the sheet; toName turns each
    // into its label.
    QVariantList values;
    // Reads the store's current value. It is called again at each tap, so the sheet starts from
    // the value of that moment and not from the one at building time.
    std::function<QVariant()> get;
    NameFn toName;
    std::function<void(const QVariant &)> set;
    // Without a value the row and the sheet are given no default, as in the row for failed
    // playback.
    std::optional<QVariant> defaultValue;
    // Gives one explanatory line per option. It may be an empty function, as in the fade row,
    // where the options have names only.
    NameFn toInfoCross;
};

// Makes a row that follows its store and opens a sheet on tap. S stays the concrete store type so
// that followOf can work on it; the tap handler needs only a QObject guard.
template<class S>
Row musicPlayChoiceRow(S *store, MusicPlayChoice c)
{
    // The kit builds the whole row first and only onTap is replaced afterwards, so the display and
    // the sheet share the same get, set and toName.
    Row r = Row::buildSwitchTextFollowing(store, Row::followOf(store), c.values, c.get, c.title, c.set, c.toName,
                                          c.infoCross, c.depict, c.defaultValue);
    // the kit's choice sheet, with a title and per-option lines of this row's own
    r.onTap = [c, guard = QPointer<QObject>(store)](MySimpleListController *, const Row &, int) {
        // The closures in c hold plain store pointers, so neither get nor set may run before the
        // guard has been checked.
        if (!guard)
            return;
        MySelectSimpleOptions o;
        o.depict = c.depict;
        o.defaultValue = c.defaultValue;
        o.selectValue = c.get();
        o.toInfoCross = c.toInfoCross;
        // The choice, options and guard go in as parameters for the same reason as in the route
        // opener: the coroutine outlives this closure while the sheet is open, and captures would
        // be gone by then.
        detach([](MusicPlayChoice c, MySelectSimpleOptions o, QPointer<QObject> guard) -> QCoro::Task<> {
            auto asking = MySheets::showSelectSimple(c.values, c.dialogTitle.isEmpty() ? c.title : c.dialogTitle,
                                                     c.toName, std::move(o));
            // An empty result means that nothing was picked, and the store then keeps its value. A
            // picked value goes to set as it is, so checking or converting it is the job of each
            // row's own set function.
            const std::optional<QVariant> chosen = co_await std::move(asking);
            // the store may have gone while the dialog was open
            if (chosen && guard)
                c.set(*chosen);
        }(c, std::move(o), guard),
               "WvnMusicPlaySettingPage.choice");
    };
    return r;
}

// The flip closure gets no new value. Each caller reads the field at the moment of the tap and
// passes its opposite to the setter, so a change made elsewhere after the row was built is still
// respected.
template<class S>
Row musicPlaySwitchRow(S *store, std::function<bool()> get, QString title, std::function<void()> flip,
                       QString infoCross = {})
{
    return Row::buildSwitchBoolFollowing(store, Row::followOf(store), std::move(get), std::move(title),
                                         std::move(flip), std::move(infoCross));
}

// A switch row with its help button; without a row tap only the switch acts.
Row withHelp(Row r, QString title, QString text, bool rowTap)
{
    r.helpTitle = std::move(title);
    r.helpText = std::move(text);
    r.isRowTap = rowTap;
    return r;
}

// Wraps enum codes for a choice row and keeps their order, which is also the order of the options.
// An empty list gives an empty result.
QVariantList intValues(std::initializer_list<int> codes)
{
    QVariantList out;
    for (int c : codes)
        out << c;
    return out;
}

// The same for options that are stored as text, such as the decoder and Anime4K modes.
QVariantList textValues(const QStringList &texts)
{
    QVariantList out;
    for (const QString &t : texts)
        out << t;
    return out;
}

// Maps a stored fit code to the kit's own fit enum and borrows its display name. There is no
// default branch, so a code that matches no case gives an empty name, and a new WvnVideoFit_e
// value needs its own case here.
QString fitName(const QVariant &code)
{
    switch (WvnVideoFit_e(code.toInt())) {
    case WvnVideoFit_e::Contain:
        return MyBoxFit_c::toName(MyBoxFit_e::contain);
    case WvnVideoFit_e::Cover:
        return MyBoxFit_c::toName(MyBoxFit_e::cover);
    case WvnVideoFit_e::Fill:
        return MyBoxFit_c::toName(MyBoxFit_e::fill);
    case WvnVideoFit_e::FitHeight:
        return MyBoxFit_c::toName(MyBoxFit_e::fitHeight);
    case WvnVideoFit_e::FitWidth:
        return MyBoxFit_c::toName(MyBoxFit_e::fitWidth);
    case WvnVideoFit_e::ScaleDown:
        return MyBoxFit_c::toName(MyBoxFit_e::scaleDown);
    case WvnVideoFit_e::None:
        return MyBoxFit_c::toName(MyBoxFit_e::none);
    }
    return {};
}

} // namespace

WvnMusicPlaySettingPage::WvnMusicPlaySettingPage(AudioStore *audio, PlaylistStore *playlist, SettingStore *setting, QObject *parent)
    : QObject(parent)
    , m_controller(new MySimpleListController(this))
    , m_libmkController(new MySimpleListController(this))
    , m_audio(audio)
    , m_playlist(playlist)
    , m_setting(setting)
{
    // quality and qualityExplain share this one signal. It follows the store's general change
    // signal, so it can also fire when the quality itself is the same as before.
    if (playlist)
        connect(playlist, &MyStore::changed, this, &WvnMusicPlaySettingPage::qualityChanged);
    // The builders read the three store members, so those must be set before this point. The rows
    // are built only here: whether a store's rows exist is decided by the pointers passed to the
    // constructor.
    m_controller->update_list(buildSettingList());
    m_controller->notify();
    // Without an audio store this is an empty list, which is still handed to the controller.
    m_libmkController->update_list(buildLibmkSettingList());
    m_libmkController->notify();
}

void WvnMusicPlaySettingPage::setRouteOpener(std::function<void(const QString &)> opener)
{
    // The opener is shared by the whole program and not held per page. It has to be a callable
    // function, because the equalizer row calls it without testing it. Rows already built use the
    // new one too, since they fetch it when tapped.
    musicPlayRouteOpener() = std::move(opener);
}

// ---------------------------------------------------------------- audio quality

QVariantList WvnMusicPlaySettingPage::qualityValues()
{
    // This list is both what the dropdown offers and what chooseQuality accepts. Undefined is left
    // out, so it can be shown as a name but not chosen.
    QVariantList out;
    for (MyAudioQuality_e q : {MyAudioQuality_e::Upper, MyAudioQuality_e::Hifi, MyAudioQuality_e::SQ,
                               MyAudioQuality_e::HQ, MyAudioQuality_e::Standard, MyAudioQuality_e::Lower})
        out << MyAudioQuality_c::toCode(q);
    return out;
}

int WvnMusicPlaySettingPage::quality() const
{
    return m_playlist ? MyAudioQuality_c::toCode(m_playlist->useAudioQuality) : 0;
}

// Always gives a name. Text such as "abc" sets ok to false and skips toEnum, a number may match no
// quality, and both cases end at the name of Undefined.
QString WvnMusicPlaySettingPage::qualityName(const QVariant &code)
{
    bool ok = false;
    const qint64 c = code.toLongLong(&ok);
    const std::optional<MyAudioQuality_e> q = ok ? MyAudioQuality_c::toEnum(c) : std::nullopt;
    return MyAudioQuality_c::toViewName(q.value_or(MyAudioQuality_e::Undefined));
}

QString WvnMusicPlaySettingPage::qualityExplainOf(int code)
{
    // An unknown code is folded into Undefined first, so the switch handles both in one place and
    // they give an empty explanation. Without a store, quality() passes 0 here.
    switch (MyAudioQuality_c::toEnum(code).value_or(MyAudioQuality_e::Undefined)) {
    case MyAudioQuality_e::Upper:
        return QStringLiteral("在可选音质中选择最高的，触发悔恨之泪");
    case MyAudioQuality_e::Hifi:
        return QStringLiteral("选择Hi-Res音质播放，若不存在，则选择最接近的音质");
    case MyAudioQuality_e::SQ:
        return QStringLiteral("选择SQ音质播放，若不存在，则选择最接近的音质");
    case MyAudioQuality_e::HQ:
        return QStringLiteral("选择HQ音质播放，若不存在，则选择最接近的音质");
    case MyAudioQuality_e::Standard:
        return QStringLiteral("选择标准音质播放，若不存在，则选择最接近的音质");
    case MyAudioQuality_e::Lower:
        return QStringLiteral("在可选音质中选择最低的，节省流量");
    case MyAudioQuality_e::Undefined:
        break;
    }
    return {};
}

// Takes an untyped value from QML and lets it through in three steps: it must convert to a number,
// be a known quality and be one of those offered. If a step fails, or the store is gone, the call
// ends silently.
void WvnMusicPlaySettingPage::chooseQuality(const QVariant &code)
{
    bool ok = false;
    const qint64 c = code.toLongLong(&ok);
    const std::optional<MyAudioQuality_e> q = ok ? MyAudioQuality_c::toEnum(c) : std::nullopt;
    // Being known to toEnum is not enough, because Undefined is an enum value as well; the test
    // against qualityValues() keeps it from being stored. The q test must come before *q is read.
    if (m_playlist && q && qualityValues().contains(QVariant(int(c))))
        m_playlist->setUseAudioQuality(*q);
}

// ---------------------------------------------------------------- the general rows

QList<MySettingListItemData_c> WvnMusicPlaySettingPage::buildSettingList()
{
    // Append order is the order on the page. Rows of the playlist and setting stores alternate,
    // which is why the tests for pl and st repeat below; grouping the rows by store would reorder
    // the page.
    QList<Row> rows;
    PlaylistStore *pl = m_playlist;
    SettingStore *st = m_setting;
    AudioStore *au = m_audio;
    if (pl)
        rows << withHelp(musicPlaySwitchRow(pl, [pl] { return pl->doRestartOnPrev.value(); },
                                            QStringLiteral("切换上一曲时重新播放"),
                                            [pl] { pl->setDoRestartOnPrev(!pl->doRestartOnPrev); }),
                         QStringLiteral("切换上一曲时重新播放"),
                         QStringLiteral("* 默认关闭。当点击切换上一曲时，如果播放进度较长，则回到开头重新播放，否则切换上一曲。\n"
                                        "* 如果打开，并且当前已经播放了一段时间，点击一次『上一曲』将回到开头重新播放，再点击一次才会切换上一曲。\n"
                                        "* 如果关闭，则点击『上一曲』时就是普通的切换到上一曲。\n"),
                         true);
    if (st)
        rows << musicPlaySwitchRow(st, [st] { return st->autoStartPlay.value(); }, QStringLiteral("自动播放"),
                                   [st] { st->setAutoStartPlay(!st->autoStartPlay); },
                                   QStringLiteral("在启动『塔文』后自动开始播放"));
    if (pl)
        rows << musicPlaySwitchRow(pl, [pl] { return pl->doAutoScanLocalSongsWhenStartApp.value(); },
                                   QStringLiteral("自动更新本地歌曲"),
                                   [pl] { pl->setDoAutoScanLocalSongsWhenStartApp(!pl->doAutoScanLocalSongsWhenStartApp); },
                                   QStringLiteral("• 启动『塔文』时自动增量扫描本地歌曲以更新本地歌曲列表。\n• 这会增加启动时间和性能负担"));
    if (st)
        rows << musicPlaySwitchRow(st, [st] { return st->autoIntoMusicWarp.value(); }, QStringLiteral("自动进入播放页面"),
                                   [st] { st->setAutoIntoMusicWarp(!st->autoIntoMusicWarp); },
                                   QStringLiteral("在歌曲列表内点击歌曲播放时自动进入播放页面"));
    if (pl)
        rows << musicPlaySwitchRow(pl, [pl] { return pl->doScrollToSSong.value(); }, QStringLiteral("自动滚动到当前歌曲"),
                                   [pl] { pl->setDoScrollToSSong(!pl->doScrollToSSong); },
                                   QStringLiteral("开启后，在播放页面的播放列表中，当切换歌曲时会自动滚动到当前播放的歌曲"));
    if (st)
        rows << musicPlaySwitchRow(st, [st] { return st->autoScrollToCurrentPlaySong.value(); },
                                   QStringLiteral("进入歌单时自动滚动"), [st] { st->setAutoScrollToCurrentPlaySong(); },
                                   QStringLiteral("开启后，在进入歌单时自动滚动到正在播放的歌曲位置"));
    if (pl) {
        // Reads a code as a state, with Auto for unknown codes. The label, the explanation and the
        // setter all go through it, so an unexpected code is shown and stored as the same state.
        const auto ability = [](const QVariant &v) {
            return MyAbilityState_c::toEnum(v.toLongLong()).value_or(MyAbilityState_e::Auto);
        };
        // Offers just Auto and Disable, and passes no default.
        rows << musicPlayChoiceRow(pl, MusicPlayChoice{
            QStringLiteral("播放失败时切换歌曲"), QStringLiteral("播放失败时自动切换下一曲尝试"), {}, {},
            intValues({MyAbilityState_c::toCode(MyAbilityState_e::Auto), MyAbilityState_c::toCode(MyAbilityState_e::Disable)}),
            [pl] { return QVariant(MyAbilityState_c::toCode(pl->switchNextWhenPlayFaild_)); },
            [ability](const QVariant &v) { return MyAbilityState_c::toName(ability(v)); },
            [pl, ability](const QVariant &v) { pl->setSwitchNextWhenPlayFaild(ability(v)); }, std::nullopt,
            [ability](const QVariant &v) {
                // Only Disable is compared, so each other state, including the Auto fallback, gets
                // the automatic description.
                return ability(v) == MyAbilityState_e::Disable
                    ? QStringLiteral("• 播放失败时暂停播放，不会自动切换歌曲。\n• 适合 听书、看剧 的情况下选择。")
                    : QStringLiteral("• 自动判断是否应当切换；出错时自动重试，多次播放失败后切换歌曲。\n• 适合 听音乐、看剧 等情况选择。");
            }});
        // A boolean shown as a choice and not as a switch, because both modes need a name and an
        // explanation. True stands for real random and is the default; false plays a shuffled list
        // in order.
        rows << musicPlayChoiceRow(pl, MusicPlayChoice{
            QStringLiteral("随机播放模式"), {}, {}, {}, QVariantList{true, false},
            [pl] { return QVariant(pl->isReallyRand.value()); },
            [](const QVariant &v) { return v.toBool() ? QStringLiteral("真随机") : QStringLiteral("伪随机"); },
            [pl](const QVariant &v) { pl->setIsReallyRand(v.toBool()); }, QVariant(true),
            [](const QVariant &v) {
                return v.toBool() ? QStringLiteral("切换歌曲时随机定位") : QStringLiteral("将播放列表随机排序后进行顺序播放");
            }});
    }
    if (au) {
        // Unknown codes read as Awaly, which is also the default given to the row below, so a bad
        // code and a reset end at the same setting.
        const auto fade = [](const QVariant &v) {
            return WvnPlaybackEnums::fadeToEnum(v.toLongLong()).value_or(MyVolumeFadeType_e::Awaly);
        };
        rows << musicPlayChoiceRow(au, MusicPlayChoice{
            QStringLiteral("音量淡入淡出"), QStringLiteral("在播放/暂停时，音量会逐渐升高/降低"), {}, {},
            intValues({WvnPlaybackEnums::toCode(MyVolumeFadeType_e::Awaly), WvnPlaybackEnums::toCode(MyVolumeFadeType_e::Never),
                       WvnPlaybackEnums::toCode(MyVolumeFadeType_e::OnlyPlayPause),
                       WvnPlaybackEnums::toCode(MyVolumeFadeType_e::OnlySwitchSong)}),
            [au] { return QVariant(WvnPlaybackEnums::toCode(au->volumeFadeType)); },
            [fade](const QVariant &v) { return WvnPlaybackEnums::toName(fade(v)); },
            [au, fade](const QVariant &v) { au->setVolumeFade(fade(v)); },
            QVariant(WvnPlaybackEnums::toCode(MyVolumeFadeType_e::Awaly)), {}});
    }
    return rows;
}

// ---------------------------------------------------------------- the engine rows

QList<MySettingListItemData_c> WvnMusicPlaySettingPage::buildLibmkSettingList()
{
    // The engine rows all need the audio store, so one early return replaces the tests per row
    // used in the general list.
    QList<Row> rows;
    AudioStore *au = m_audio;
    if (!au)
        return rows;
    rows << withHelp(musicPlaySwitchRow(au, [au] { return au->enableMv.value(); }, QStringLiteral("视频画面支持"),
                                        [au] { au->setEnableMv(!au->enableMv); },
                                        QStringLiteral("• 当源文件是一个视频时播放视频画面而不是只有音乐；切换歌曲生效\n• 播放视频画面时会显著增加性能负担。")),
                     QStringLiteral("视频画面支持"),
                     QStringLiteral("* 默认开启。当源文件是一个视频时是否播放视频而不是只播放音乐。\n"
                                    "* 如果打开，在播放页面中，当播放视频文件时将会把歌曲图由圆变方，播放视频。\n"
                                    "* 如果关闭，将会仅播放音乐，而不播放视频画面。\n"),
                     true);
    rows << musicPlaySwitchRow(au, [au] { return au->enableAutoBiliMV.value(); }, QStringLiteral("Bili歌曲MV"),
                               [au] { au->setEnableAutoBiliMV(!au->enableAutoBiliMV); },
                               QStringLiteral("• 当歌曲来自bilibili时，播放其视频MV画面；切换歌曲生效。\n• 播放视频画面时会显著增加性能负担。"));
    // The fit is optional in the stored config. While it is unset, the row shows Contain, the same
    // value that is passed as the default.
    rows << musicPlayChoiceRow(au, MusicPlayChoice{
        QStringLiteral("视频填充方式"), {}, {}, {},
        intValues({int(WvnVideoFit_e::Contain), int(WvnVideoFit_e::Cover), int(WvnVideoFit_e::Fill),
                   int(WvnVideoFit_e::FitHeight), int(WvnVideoFit_e::FitWidth), int(WvnVideoFit_e::ScaleDown),
                   int(WvnVideoFit_e::None)}),
        [au] { return QVariant(int(au->videoConfig->fit.value_or(WvnVideoFit_e::Contain))); }, fitName,
        [au](const QVariant &v) {
            // The range test relies on Contain being the lowest and None the highest value of
            // WvnVideoFit_e. A value added after None would be refused here until the upper bound
            // is moved.
            const int code = v.toInt();
            if (code < int(WvnVideoFit_e::Contain) || code > int(WvnVideoFit_e::None))
                return;
            // This row has no single setter: it edits the config in place and then saves it with a
            // second call. The edit has to come first, so that the save works on the new fit.
            au->videoConfig.edit().fit = WvnVideoFit_e(code);
            au->saveVideoConfig();
        },
        QVariant(int(WvnVideoFit_e::Contain)), {}});
    rows << musicPlaySwitchRow(au, [au] { return au->enableMVAnime4K.value(); }, QStringLiteral("『Anime4K』实时画质提升"),
                               [au] { au->setEnableMVAnime4K(!au->enableMVAnime4K); },
                               QStringLiteral("• 显著提升视频画质，显著增加性能负担\n• 移动端设备谨慎开启，可能大幅增加耗电量和卡顿"));
    // The options are mode texts, not codes. The setter returns a task, so the row starts it
    // detached and does not wait for the mode to be applied.
    rows << musicPlayChoiceRow(au, MusicPlayChoice{
        QStringLiteral("『Anime4K』提升模式"), {}, {},
        QStringLiteral("分为 [高/低] 两类，效果有高低之分，性能负担当然也有高低之分。\n同一类中不同模式各有优劣，您可以尝试不同模式，选择您喜欢的效果使用\n"),
        textValues(MyMpvProperty_Anime4K_e::modes), [au] { return QVariant(au->mvAnime4KMode.value()); },
        [](const QVariant &v) { return MyMpvProperty_Anime4K_e::toName(v.toString()); },
        [au](const QVariant &v) { detach(au->setMVAnime4KMode(v.toString()), "WvnMusicPlaySettingPage.anime4K"); },
        QVariant(QStringLiteral("low4")), {}});
    // Unknown codes read as OnlyHFullScreen, again the same value as the row's default, for both
    // the label and the setter.
    const auto full = [](const QVariant &v) {
        return MyAudioSettingEnums::autoFullScreenToEnum(v.toLongLong()).value_or(MyAutoFullScreen_e::OnlyHFullScreen);
    };
    rows << musicPlayChoiceRow(au, MusicPlayChoice{
        QStringLiteral("自动进入全屏视频MV"), {}, {}, QStringLiteral("当播放视频时，指定在什么情况下允许自动进入全屏播放"),
        intValues({MyAudioSettingEnums::toCode(MyAutoFullScreen_e::Never),
                   MyAudioSettingEnums::toCode(MyAutoFullScreen_e::AwalyWhenFullScreen),
                   MyAudioSettingEnums::toCode(MyAutoFullScreen_e::OnlyHFullScreen),
                   MyAudioSettingEnums::toCode(MyAutoFullScreen_e::OnlyVFullScreen)}),
        [au] { return QVariant(MyAudioSettingEnums::toCode(au->autoFullScreen)); },
        [full](const QVariant &v) { return MyAudioSettingEnums::toName(full(v)); },
        [au, full](const QVariant &v) { au->setAutoFullScreen(full(v)); },
        QVariant(MyAudioSettingEnums::toCode(MyAutoFullScreen_e::OnlyHFullScreen)), {}});
    // A page row and not a setting: it holds no store value and only needs the route of the
    // equalizer page.
    Row eq = Row::buildPageRoute(QStringLiteral("均衡器"), QString::fromLatin1(eqRoute));
    // The kit's tap is replaced so that the route goes through the shared opener. The route is
    // read back from the row's trailingText, so that text must stay the route. The opener is
    // looked up at the tap, not when the row is built.
    eq.onTap = [](MySimpleListController *, const Row &row, int) { musicPlayRouteOpener()(row.trailingText); };
    rows << eq;
    // Values are stored as the decoder texts themselves. The name and the explanation of each
    // option both come from the tables of MyMpvProperty_hwdec_e, so a new value is added there and
    // not here.
    rows << musicPlayChoiceRow(au, MusicPlayChoice{
        QStringLiteral("解码-硬件加速"), QStringLiteral("选择是否启用硬件加速"), {},
        QStringLiteral("硬件加速可以有更好的性能表现，但可能出现不兼容的情况。当尝试硬件加速失败时将回退使用软件解码。"),
        textValues(MyMpvProperty_hwdec_e::values), [au] { return QVariant(au->mpvHwdec.value()); },
        [](const QVariant &v) { return MyMpvProperty_hwdec_e::ToName(v.toString()); },
        [au](const QVariant &v) { au->setMpvProperty_hwdec(v.toString()); }, QVariant(QStringLiteral("auto-safe")),
        [](const QVariant &v) { return MyMpvProperty_hwdec_e::toDepict(v.toString()); }});
    // The table holds plain integers, while the sheet takes variants, so they are copied over one
    // by one in table order.
    QVariantList rates;
    for (int r : MyMpvProperty_audioSamplerate_e::values)
        rates << r;
    // The one choice row that fills dialogTitle, so its sheet has a heading other than the row's
    // title. Its default is 0.
    rows << musicPlayChoiceRow(au, MusicPlayChoice{
        QStringLiteral("固定输出采样率"), QStringLiteral("选择输出采用率"), QStringLiteral("选择输出采样率"),
        QStringLiteral("声卡对此有限制。如果选择的采样频率与当前媒体的采样频率不同，则将插入音频滤波器层以补偿差异。"), rates,
        [au] { return QVariant(au->mpvAudioSamplerate.value()); },
        [](const QVariant &v) { return MyMpvProperty_audioSamplerate_e::ToName(v.toInt()); },
        [au](const QVariant &v) { au->setMpvProperty_audioSamplerate(v.toLongLong()); }, QVariant(0), {}});
    // The setter is a task here too. The opposite value is worked out at the tap, before the task
    // is detached.
    rows << musicPlaySwitchRow(au, [au] { return au->loudnessEnhancerEnable.value(); }, QStringLiteral("回放增益"),
                               [au] { detach(au->loudnessEnhancer_setEnable(!au->loudnessEnhancerEnable), "WvnMusicPlaySettingPage.replaygain"); },
                               QStringLiteral("自动平衡不同歌曲之间的音量大小"));
    rows << withHelp(musicPlaySwitchRow(au, [au] { return au->mpvAudioPitchCorrection.value(); }, QStringLiteral("音调矫正"),
                                        [au] { au->setMpvProperty_AudioPitchCorrection(!au->mpvAudioPitchCorrection); }),
                     QStringLiteral("音调矫正"),
                     QStringLiteral("* 默认开启。\n* 如果启用，不是正常速度播放时，会自动插入scaletempo2音频滤波器来矫正音调。\n"), false);
    // The tap captures a QPointer and not au, because switchExclusive can wait on a dialog for as
    // long as the user likes, and the store may be destroyed meanwhile.
    rows << withHelp(musicPlaySwitchRow(au, [au] { return au->enableAudioExclusive.value(); }, QStringLiteral("音乐独占输出"),
                                        [au = QPointer<AudioStore>(au)] {
                                            detach(switchExclusive(au), "WvnMusicPlaySettingPage.exclusive");
                                        },
                                        QStringLiteral("独占系统的音频输出")),
                     QStringLiteral("音乐独占输出"),
                     QStringLiteral("* 独占系统的音频输出。默认关闭。\n"
                                    "* 只有『塔文』可以输出声音；系统提示、其他App都将无声！\n"
                                    "* 该功能可以充分发挥硬件性能用于播放音乐，让您有更好的体验。\n"
                                    "* 在部分设备（或是缺乏支持的外设）上开启是无效的，因为可能他们根本没有独占的说法，或是还没实现。\n"),
                     false);
    return rows;
}

// Static and given its store by value, so the dialog depends on neither the page nor the row that
// opened it.
QCoro::Task<> WvnMusicPlaySettingPage::switchExclusive(QPointer<AudioStore> audio)
{
    if (!audio)
        co_return;
    // Turning it off has no side effects to warn about, so it happens at once and returns. Only
    // the way from off to on reaches the dialog.
    if (audio->enableAudioExclusive) {
        audio->setEnableAudioExclusive(false);
        co_return;
    }
    MyAlertOptions o;
    o.contentStr = QStringLiteral("• 如果该功能已经支持了您的设备，开启该功能会让其他App无法发出声音。\n"
                                  "• 有时会导致浏览器、视频会议等App无法播放音视频。\n"
                                  "⚠ 注意：开启可能部分音量调节将会失效，此时音量可能会变得很大或很小！\n");
    o.textCancel = QStringLiteral(" 取消 ");
    o.textConfirm = QStringLiteral(" 确定 ");
    // Confirming does the switching inside this callback. It holds its own copy of the guarded
    // pointer.
    o.onConfirm = [audio] {
        // the store may be gone while the dialog was open
        if (audio)
            audio->setEnableAudioExclusive(true);
        // Stands outside the test, so the sheet is popped even when the store has gone.
        MySheets::get().back();
        return std::optional<QVariant>(true);
    };
    auto asking = MySheets::showAlert(QStringLiteral("音乐独占输出"), std::move(o));
    // The result is not read: onConfirm has already switched the output by then, and after a
    // cancel there is nothing left to do.
    co_await std::move(asking);
}
