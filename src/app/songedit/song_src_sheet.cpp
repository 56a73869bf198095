#include "app/songedit/song_src_sheet.h"

#include "app/shell/route_table.h"
#include "quillon/componets/global/list_prompts.h"
#include "quillon/componets/global/list_store.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

SongSrcSheet::SongSrcSheet(QList<SongAudioSrc_c> sources, int current, QObject *parent)
    : QObject(parent)
    , m_list(std::move(sources), current)
{
}

QVariantList SongSrcSheet::rows() const
{
    QVariantList out;
    const auto &sources = m_list.sources();
    for (int i = 0; i < sources.size(); ++i) {
        const SongAudioSrc_c &s = sources[i];
        out << QVariantMap{{QStringLiteral("title"), SongSrcList::itemTitle(s)},
                           {QStringLiteral("kind"), SongSrcKinds::label(s.info->type)},
                           {QStringLiteral("hasHash"), s.info->hasHash()},
                           {QStringLiteral("current"), i == m_list.current()},
                           {QStringLiteral("checked"), m_checked.contains(i)},
                           {QStringLiteral("removeLine"), SongSrcList::removeLine(s)}};
    }
    return out;
}

void SongSrcSheet::tap(int index)
{
    if (!m_list.tap(index))
        return;
    emit changed();
    emit closeRequested();
}

void SongSrcSheet::add()
{
    m_list.add();
    ++m_revision;
    emit changed();
}

void SongSrcSheet::toggleCheck(int index)
{
    if (index < 0 || index >= m_list.count())
        return;
    if (!m_checked.removeOne(index))
        m_checked << index;
    ++m_revision;
    emit changed();
}

void SongSrcSheet::removeChecked()
{
    detach(removeCheckedDo(), "SongSrcSheet.removeChecked");
}

QCoro::Task<bool> SongSrcSheet::removeCheckedDo()
{
    if (m_checked.isEmpty())
        co_return false;
    QList<int> asked = m_checked;
    std::sort(asked.begin(), asked.end());
    QString lines;
    for (int i = 0; i < asked.size(); ++i)
        lines += QString::number(i + 1) + QStringLiteral(". ") + SongSrcList::removeLine(m_list.sources().at(asked[i])) + u'\n';
    const auto alive = m_alive.watch();
    const quint64 revision = m_revision;
    auto asking = MyListPrompts::get().alert(QStringLiteral("确认删除?（") + QString::number(asked.size()) + QStringLiteral("）"), lines);
    const bool confirmed = co_await asking;
    if (!alive || !confirmed)
        co_return false;
    // the question named these rows: rows changed meanwhile remove nothing
    if (m_revision != revision) {
        MyPopup::showSWinToast(MyListBaseStore::changedTip());
        co_return false;
    }
    if (const auto refused = m_list.remove(m_checked)) {
        MyPopup::showSWinToast(*refused);
        co_return false;
    }
    m_checked.clear();
    ++m_revision;
    emit changed();
    co_return true;
}

void SongSrcSheet::move(int from, int to)
{
    if (!m_list.move(from, to))
        return;
    m_checked.clear();
    ++m_revision;
    emit changed();
}

QCoro::Task<SongSrcSheet::Answer> SongSrcSheet::show(QList<SongAudioSrc_c> sources, int current)
{
    auto *sheet = new SongSrcSheet(std::move(sources), current, &MySheets::get());
    QPointer<SongSrcSheet> guard(sheet);
    QObject::connect(sheet, &SongSrcSheet::closeRequested, sheet, [sheet] { MySheets::get().closeShowing(sheet); });
    MyBottomSheetOptions options;
    options.depict = QStringLiteral("可对一首歌指定多个音源，在播放失败时会从上往下依次尝试播放");
    options.contentProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet)}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("音源管理"),
        WvnRoute_c::shellPage(QStringLiteral("SongSrcListSheetContent.qml")), std::move(options));
    co_await showing;
    Answer answer = guard ? guard->answer() : Answer{};
    if (guard)
        guard->deleteLater();
    co_return answer;
}
