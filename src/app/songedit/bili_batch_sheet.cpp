#include "app/songedit/bili_batch_sheet.h"

#include "app/shell/route_table.h"
#include "app/shell/text_input_page.h"
#include "app/songedit/song_editor.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/clock.h"

#include <QVariantMap>

BiliBatchSheet::BiliBatchSheet(QPointer<WvnSongListStore> list, QString text, BiliBatchImport::VideoInfo videoInfo,
                               QObject *parent)
    : QObject(parent)
    , m_list(std::move(list))
    , m_text(std::move(text))
    , m_batch(videoInfo ? std::move(videoInfo)
                        : BiliBatchImport::VideoInfo([](QString bvid) { return SongEditorPorts::get().videoInfo(std::move(bvid)); }))
{
    connect(&m_batch, &BiliBatchImport::changed, this, &BiliBatchSheet::changed);
    connect(&m_batch, &BiliBatchImport::scrollTo, this, &BiliBatchSheet::scrollTo);
}

QVariantList BiliBatchSheet::rows() const
{
    QVariantList out;
    const auto &rows = m_batch.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const BiliVideoInfoEntity_c &r = rows[i];
        const QList<qint64> &sel = m_batch.selections().value(i);
        const bool loaded = !sel.isEmpty();
        out << QVariantMap{{QStringLiteral("title"), loaded ? r.title + QStringLiteral(" - ") + r.own : r.bvid},
                           {QStringLiteral("pages"), BiliBatchImport::selectionText(sel)},
                           {QStringLiteral("tag"), r.pages.isEmpty() ? QString()
                                                                     : QString::number(sel.size()) + u'/' + QString::number(r.pages.size())},
                           {QStringLiteral("loaded"), loaded}};
    }
    return out;
}

QCoro::Task<> BiliBatchSheet::start()
{
    const auto alive = m_alive.watch();
    co_await Clock::sleep(std::chrono::milliseconds(readDelayMs));
    if (!alive)
        co_return;
    m_batch.setIds(BiliBatchImport::readIds(m_text));
    if (!m_batch.rows().isEmpty()) {
        auto pass = m_batch.loadPass();
        co_await pass;
    }
}

void BiliBatchSheet::backTap()
{
    if (m_batch.loading())
        return;
    emit closeRequested();
}

void BiliBatchSheet::importTap()
{
    if (m_batch.loading())
        return;
    if (m_list)
        m_batch.importInto(*m_list);
    emit closeRequested();
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> BiliBatchSheet::show(QPointer<WvnSongListStore> list,
                                                                      MyRoute_c *navigator)
{
    MyRoute_c *nav = navigator ? navigator : &WvnRoute_c::to();
    auto confirmed = std::make_shared<std::optional<QString>>();
    TextInputPageOptions o;
    o.title = QStringLiteral("导入多首Bili歌曲");
    o.tip = QStringLiteral("每行输入一个bv号,或是包含一个bv号.\n一行中如果出现多个bv号将只提取第一个.");
    o.maxLines = 12;
    o.onConfirm = [confirmed, nav](TextInputPageArg_c *arg) {
        const QString text = arg->bindStr() ? arg->bindStr()->value() : QString();
        if (text.isEmpty()) {
            MyPopup::showSWinToast(QStringLiteral("请分行输入bv号"));
            return;
        }
        *confirmed = text;
        nav->back();
    };
    auto arg = std::make_unique<TextInputPageArg_c>(o);
    auto opening = nav->toNamed(QStringLiteral("/global/textInput"), QVariant::fromValue<QObject *>(arg.get()));
    co_await opening;
    if (!*confirmed || !list)
        co_return MyListCtrlBehavior_e::None;
    auto showing = showOver(list, **confirmed);
    co_return co_await showing;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> BiliBatchSheet::showOver(QPointer<WvnSongListStore> list, QString text,
                                                                          BiliBatchImport::VideoInfo videoInfo)
{
    auto *sheet = new BiliBatchSheet(std::move(list), std::move(text), std::move(videoInfo), &MySheets::get());
    QPointer<BiliBatchSheet> guard(sheet);
    QObject::connect(sheet, &BiliBatchSheet::closeRequested, sheet, [sheet] {
        for (MySheet *s : MySheets::get().sheets())
            if (s->contentProperties().value(QStringLiteral("sheet")).value<QObject *>() == sheet)
                MySheets::get().close(s);
    });
    detach(sheet->start(), "BiliBatchSheet.start");
    MyBottomSheetOptions options;
    options.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    options.contentProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet)}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("导入多个Bili歌曲"),
        WvnRoute_c::shellPage(QStringLiteral("BiliBatchSheetContent.qml")), std::move(options));
    co_await showing;
    bool imported = false;
    if (guard) {
        guard->batch().close(); // any way of closing ends the running pass
        imported = guard->batch().imported();
        guard->deleteLater();
    }
    co_return imported ? MyListCtrlBehavior_e::SaveAndUpdate : MyListCtrlBehavior_e::None;
}
