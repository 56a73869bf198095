#include "app/dev/lyric_demo.h"

#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"
#include "store/lyric/lyric_line_tracker.h"

#include <QDir>

// The picker's lyrics are rows of the lyric tables, written as the service's lyrics
// are kept offline, read back through the same collections, and removed with the page.
// The steps keep their state shared, so a page that goes mid-step frees nothing in use.
class WvnLyricDemo::Port final : public ILyricPickerPort {
public:
    static constexpr qint64 firstId = 990000001; // far above the service's ids
    static constexpr int count = 30;

    explicit Port(QString title) : m_state(std::make_shared<State>())
    {
        m_state->title = std::move(title);
        ++s_live;
    }
    ~Port() override
    {
        // the last page removes the rows; queued after every write, so whenever they land
        if (--s_live == 0 && m_state->queued)
            detach(removeRows(), "LyricDemo.removeRows");
    }

    QCoro::Task<std::optional<QList<LyricEntity_c>>> searchLyrics(QString text) override
    {
        return readRows(m_state, !text.isEmpty());
    }
    QCoro::Task<QList<LyricEntity_c>> createdLyrics() override
    {
        auto reading = readRows(m_state, false);
        co_return (co_await reading).value_or(QList<LyricEntity_c>());
    }
    bool isSignedIn() const override { return true; }
    QCoro::Task<std::optional<LyricSrcEntity_c>> loadLyricSrc(LyricEntity_c lyric) override
    {
        if (!WvnDataBase::isOpen())
            co_return std::nullopt;
        auto reading = WvnDataBase::lyricSrc().gets({lyric.lrcid});
        const auto rows = co_await reading;
        if (!rows || rows->isEmpty() || !rows->first() || !rows->first()->data())
            co_return std::nullopt;
        co_return *rows->first()->data();
    }
    void reportUse(const LyricEntity_c &, const SongLyricSrc_c &) override {}

private:
    struct State {
        QString title;
        bool queued = false;
    };

    static QList<qint64> ids()
    {
        QList<qint64> r;
        for (int k = 0; k < count; ++k)
            r << firstId + k;
        return r;
    }

    // The stored records; with `matching` those whose name holds the title.
    static QCoro::Task<std::optional<QList<LyricEntity_c>>> readRows(std::shared_ptr<State> state, bool matching)
    {
        auto storing = storeRows(state);
        if (!co_await storing)
            co_return std::nullopt;
        auto reading = WvnDataBase::lyric().gets(ids());
        const auto rows = co_await reading;
        if (!rows)
            co_return std::nullopt;
        QList<LyricEntity_c> found;
        for (const auto &row : *rows)
            if (row && row->data() && (!matching || row->data()->name.contains(state->title)))
                found << *row->data();
        co_return found;
    }

    // Once per page; false without a database. The writes are queued before any read
    // that follows, so a read never meets the rows half written.
    static QCoro::Task<bool> storeRows(std::shared_ptr<State> state)
    {
        if (!WvnDataBase::isOpen())
            co_return false;
        if (state->queued)
            co_return true;
        state->queued = true;
        QList<LyricEntityDB> records;
        QList<LyricSrcEntityDB> texts;
        for (int k = 0; k < count; ++k) {
            LyricEntity_c l;
            l.lrcid = firstId + k;
            l.type = 200;
            l.name = state->title + QStringLiteral(" · 版本 %1").arg(k + 1);
            l.artist = QStringLiteral("歌手 %1").arg(k % 4 + 1);
            LyricEntityDB row;
            row.id = l.lrcid;
            row.updateData(l);
            records << std::move(row);
            LyricSrcEntityDB text;
            text.id = l.lrcid;
            text.updateData(WvnLyricDemo::generate(120 + k));
            texts << std::move(text);
        }
        auto writingRecords = WvnDataBase::lyric().sets(std::move(records));
        auto writingTexts = WvnDataBase::lyricSrc().sets(std::move(texts));
        const bool ok = (co_await writingRecords).has_value();
        co_return (co_await writingTexts).has_value() && ok;
    }

    static QCoro::Task<> removeRows()
    {
        if (!WvnDataBase::isOpen())
            co_return;
        // both queued at once, before any later page's writes
        auto removingTexts = WvnDataBase::lyricSrc().removes(ids());
        auto removingRecords = WvnDataBase::lyric().removes(ids());
        co_await removingTexts;
        co_await removingRecords;
    }

    static inline int s_live = 0; // pages sharing the rows
    std::shared_ptr<State> m_state;
};

LyricSrcEntity_c WvnLyricDemo::generate(int n)
{
    static const QStringList words{QStringLiteral("窗外的麻雀在电线杆上多嘴"), QStringLiteral("你说这一句很有夏天的感觉"),
        QStringLiteral("手中的铅笔在纸上来来回回"), QStringLiteral("我用几行字形容你是我的谁"),
        QStringLiteral("秋刀鱼的滋味猫跟你都想了解"), QStringLiteral("初恋的香味就这样被我们寻回")};
    LyricSrcEntity_c lyric;
    int line = 0;
    for (int k = 0; line < n; ++k) {
        const double t = 3.0 * k + 1;
        lyric.lrc << LyricSrcItemEntity_c{t, words[k % words.size()]};
        ++line;
        if (k % 5 == 0 && line < n) {
            lyric.lrc << LyricSrcItemEntity_c{t, QStringLiteral("The sparrows chatter on the wire (%1)").arg(k)};
            ++line;
        }
    }
    return lyric;
}

WvnLyricDemo::WvnLyricDemo(QObject *parent)
    : QObject(parent)
    , m_port(std::make_unique<Port>(QStringLiteral("晴天")))
    , m_tracker(std::make_unique<LyricLineTracker>())
{
    LyricEntity_c lyric;
    lyric.lrcid = 4242;
    lyric.srcAvailable = true;
    lyric.src = generate(300);
    const SongLyricSrc_c binding(QStringLiteral("4242"), SongAppendLyricInfo_c(MySrcType_e::MyId, 1.5));
    m_tracker->setCurrentLyric(lyric, binding, false);
    m_source = new WvnTrackerLyricSource(m_tracker.get(), nullptr, this);
    m_tracker->set_slrcIndex_byIndex(12);

    // a generated song bound to the first of the stored lyrics
    SongEntity_c song(1, QStringLiteral("晴天"), QStringLiteral("周二"), std::nullopt, {},
        {SongAudioSrc_c(QDir::temp().filePath(QStringLiteral("晴天.flac")), SongAudioSrcInfo_c(MySrcType_e::Local))});
    song.lyric = SongLyricSrc_c(QString::number(Port::firstId), SongAppendLyricInfo_c(MySrcType_e::MyId, 1.5));
    m_picker = new WvnLyricPicker(song.lyric, song.name + u' ' + song.artist, m_port.get(),
        [](LyricEntity_c, SongLyricSrc_c) -> QCoro::Task<> {
            MySheets::get().back();
            co_return;
        },
        this);
    m_picker->song = song;
    m_picker->loadSearch();
    m_offset = new WvnLyricOffsetSheet(lyric.src, SongAppendLyricInfo_c::copySrcItem(binding), true, nullptr, this);
    m_offset->set_slrcIndex_byTime(30);
}

WvnLyricDemo::~WvnLyricDemo()
{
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
