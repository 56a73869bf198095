/*
 * Backs the sheet in which songs are chosen from the music cloud. The picker and its list share
 * one choice object, so taps, select all and drops from the chosen-songs sheet change the same
 * state, and changed() then makes the bound texts re-read it. Opening is a coroutine that waits
 * for the sheet, then reads what confirm() stored.
 */
#include "app/cloud/music_cloud_picker.h"

#include "app/cloud/ask_confirm.h"
#include "app/shell/owned_sheet.h"
#include "app/shell/route_table.h"
#include "quillon/manager/sheet.h"

// Member order matters: the choice reads the options from the member, not from the moved-from
// parameter, and the list is given a pointer to the choice, which must be built before it and
// destroyed after it.
WvnMusicCloudPicker::WvnMusicCloudPicker(WvnMusicCloudList::Stores stores, Options options, bool autoInit,
                                         QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_choice(m_options.multiple, m_options.startSongs)
    , m_list(std::make_unique<WvnMusicCloudList>(stores, autoInit, &m_choice))
    , m_loadInfo(m_options.reDoLoadInfo ? *m_options.reDoLoadInfo : false)
{
    // The select-all text and state depend on the row count, so a change in the list must refresh
    // them too.
    connect(m_list->list(), &MyListBaseStore::changed, this, &WvnMusicCloudPicker::changed);
}

WvnMusicCloudPicker::~WvnMusicCloudPicker() = default;

void WvnMusicCloudPicker::setLoadInfo(bool on)
{
    if (m_loadInfo == on)
        return;
    m_loadInfo = on;
    emit changed();
}

void WvnMusicCloudPicker::tapRow(int index)
{
    m_list->onItemTap(index);
    emit changed();
}

QList<ChosenSong_c> WvnMusicCloudPicker::chosenSongs() const
{
    // Keys are places in the choice: three songs get "0", "1" and "2", and once the middle one is
    // dropped the next call gives "0" and "1", so a key holds for one snapshot.
    QList<ChosenSong_c> out;
    const QList<SongEntity_c> &chosen = m_choice.chosen();
    for (qsizetype i = 0; i < chosen.size(); ++i)
        out << ChosenSong_c{QString::number(i), chosen[i]};
    return out;
}

void WvnMusicCloudPicker::keepChosen(const QList<ChosenSong_c> &remaining)
{
    QList<SongEntity_c> songs;
    for (const ChosenSong_c &c : remaining)
        songs << c.song;
    m_choice.keepOnly(std::move(songs));
    m_list->list()->selectedChanged();
    m_list->list()->notify();
    emit changed();
}

void WvnMusicCloudPicker::showChosen()
{
    // The callbacks may run after this picker is gone; they then give an empty list and ignore the
    // drops.
    QPointer<WvnMusicCloudPicker> self(this);
    WvnChosenSongs::show([self] { return self ? self->chosenSongs() : QList<ChosenSong_c>(); },
                         [self](const QList<ChosenSong_c> &remaining) {
                             if (self)
                                 self->keepChosen(remaining);
                         });
}

void WvnMusicCloudPicker::toggleAll()
{
    m_choice.toggleAll(m_list->rows().list());
    m_list->list()->notify();
    emit changed();
}

void WvnMusicCloudPicker::search(const QString &text)
{
    m_list->search(text);
    emit changed();
}

void WvnMusicCloudPicker::confirm()
{
    // The result must be in place before the close request, since the waiting coroutine reads it
    // once the sheet is gone.
    m_result = m_choice.confirm();
    // Without a result the caller's switch keeps its old value.
    if (m_result && m_options.reDoLoadInfo)
        *m_options.reDoLoadInfo = m_loadInfo;
    emit closeRequested();
}

QCoro::Task<std::optional<QList<SongEntity_c>>> WvnMusicCloudPicker::showSelectMusicCloudSong(
    WvnMusicCloudList::Stores stores, Options options)
{
    // the caller's holder is written only while the caller waits for this
    auto *picker = new WvnMusicCloudPicker(stores, std::move(options), true, &MySheets::get());
    QPointer<WvnMusicCloudPicker> guard(picker);
    connect(picker, &WvnMusicCloudPicker::closeRequested, &MySheets::get(), [] { MySheets::get().back(); });
    MyBottomSheetOptions o;
    o.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    o.contentProperties = {{QStringLiteral("picker"), QVariant::fromValue<QObject *>(picker)}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("选择音乐云盘歌曲"),
                                             WvnRoute_c::shellPage(QStringLiteral("MusicCloudPickerContent.qml")),
                                             std::move(o));
    co_await showing;
    if (!guard)
        co_return std::nullopt;
    // Copied out, as result() refers into the picker that is about to be deleted.
    std::optional<QList<SongEntity_c>> result = guard->result();
    guard->deleteLater();
    co_return result;
}

void WvnMusicCloudPicker::showDemo(bool chosen)
{
    Options options;
    options.multiple = true;
    // generated rows over no stores: nothing is read or sent
    auto *picker = new WvnMusicCloudPicker({}, std::move(options), false, &MySheets::get());
    picker->cloud()->rows().update_list(WvnMusicCloudList::demoRows());
    picker->cloud()->list()->setIsAllShimmer(false);
    picker->tapRow(1);
    picker->tapRow(3);
    picker->tapRow(4);
    connect(picker, &WvnMusicCloudPicker::closeRequested, &MySheets::get(), [] { MySheets::get().back(); });
    // Detached, not awaited, so the chosen-songs sheet can open while this one is up.
    detach(showOwnedSheet(QStringLiteral("选择音乐云盘歌曲"), QStringLiteral("MusicCloudPickerContent.qml"),
                          QStringLiteral("picker"), picker),
           "WvnMusicCloudPicker.showDemo");
    if (chosen)
        picker->showChosen();
}
