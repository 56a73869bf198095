/*
 * Fills the lyric views with made-up data, so they can be shown without a lyric service or a
 * player. The constructor prepares everything: one generated lyric goes to a tracker, whose source
 * the views read, and its text to an offset sheet, while a picker searches through the nested
 * port. The show methods only open what is already there.
 */
#include "app/lyric_demo.h"

#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"
#include "store/lyric_line_tracker.h"

class WvnLyricDemo::Port final : public ILyricPickerPort {
public:
    QCoro::Task<std::optional<QList<LyricEntity_c>>> searchLyrics(QString text) override
    {
        QList<LyricEntity_c> r;
        for (int k = 0; k < 30; ++k) {
            LyricEntity_c l;
            l.lrcid = 1000 + k;
            l.type = 200;
            l.name = text + QStringLiteral(" · 版本 %1").arg(k + 1);
            l.artist = QStringLiteral("歌手 %1").arg(k % 4 + 1);
            r << l;
        }
        co_return r;
    }
    QCoro::Task<QList<LyricEntity_c>> createdLyrics() override { co_return {}; }
    bool isSignedIn() const override { return false; }
    QCoro::Task<std::optional<LyricSrcEntity_c>> loadLyricSrc(LyricEntity_c) override
    {
        co_return WvnLyricDemo::generate(300);
    }
    void reportUse(const LyricEntity_c &, const SongLyricSrc_c &) override {}
};

LyricSrcEntity_c WvnLyricDemo::generate(int n)
{
    static const QStringList words{QStringLiteral("窗外的麻雀在电线杆上多嘴"), QStringLiteral("你说这一句很有夏天的感觉"),
        QStringLiteral("手中的铅笔在纸上来来回回"), QStringLiteral("我用几行字形容你是我的谁"),
        QStringLiteral("秋刀鱼的滋味猫跟你都想了解"), QStringLiteral("初恋的香味就这样被我们寻回")};
    LyricSrcEntity_c lyric;
    int line = 0;
    // k counts time steps and line counts rows. Every fifth step adds a second row with the same
    // time, as a translation has, so five steps give six rows: 300 rows take 250 steps, the last
    // at 748 s.
    for (int k = 0; line < n; ++k) {
        const double t = 3.0 * k + 1;
        lyric.lrc << LyricSrcItemEntity_c{t, words[k % words.size()]};
        ++line;
        // The second bound test keeps the result at exactly n rows: with n = 1 the translation is
        // left out.
        if (k % 5 == 0 && line < n) {
            lyric.lrc << LyricSrcItemEntity_c{t, QStringLiteral("The sparrows chatter on the wire (%1)").arg(k)};
            ++line;
        }
    }
    return lyric;
}

WvnLyricDemo::WvnLyricDemo(QObject *parent)
    : QObject(parent)
    , m_port(std::make_unique<Port>())
    , m_tracker(std::make_unique<LyricLineTracker>())
{
    LyricEntity_c lyric;
    lyric.lrcid = 4242;
    lyric.srcAvailable = true;
    lyric.src = generate(300);
    const SongLyricSrc_c binding(QStringLiteral("4242"), SongAppendLyricInfo_c(MySrcType_e::MyId, 1.5));
    m_tracker->setCurrentLyric(lyric, binding, false);
    m_source = new WvnTrackerLyricSource(m_tracker.get(), nullptr, this);
    // An index means something only once the tracker holds the lyric, so this follows
    // setCurrentLyric().
    m_tracker->set_slrcIndex_byIndex(12);

    m_picker = new WvnLyricPicker(binding, QStringLiteral("晴天 周二"), m_port.get(),
        [](LyricEntity_c, SongLyricSrc_c) -> QCoro::Task<> {
            MySheets::get().back();
            co_return;
        },
        this);
    m_picker->loadSearch();
    m_offset = new WvnLyricOffsetSheet(lyric.src, SongAppendLyricInfo_c::copySrcItem(binding), true, nullptr, this);
    m_offset->set_slrcIndex_byTime(30);
}

WvnLyricDemo::~WvnLyricDemo()
{
    // As a child of this object it would otherwise be deleted by the QObject base, after the
    // members are gone.
    delete m_source; // before the tracker it listens to
    m_source = nullptr;
}

void WvnLyricDemo::showPicker()
{
    m_picker->show();
}

void WvnLyricDemo::showOffset()
{
    detach(WvnLyricSheets::showOffset(m_offset), "LyricDemo.showOffset");
}

WvnLyricSource *WvnLyricDemo::source() const
{
    return m_source;
}
