/*
 * Lets the user choose songs from a copied list and gives the result to an awaiting caller.
 * pickFrom creates the picker, opens its sheet and suspends; the QML content then calls search,
 * tap, allTap and confirm. m_all keeps the full list, m_rows the rows that match the search, and
 * m_choice the chosen songs, independent of what is shown. Changes to the choice go through
 * marksChanged so that ticks and counts follow. confirm stores the result before asking for the
 * close, because pickFrom reads it when the sheet has closed.
 */
#include "app/songedit/local_song_picker.h"

#include "app/shell/route_table.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "store/library/local_library.h"
#include "store/playlists/song_list_rules.h"

#include <QPointer>
#include <QVariantMap>

// The options are moved into m_opt first, so the later initialisers read m_opt. This depends on
// m_opt being declared before m_loadInfo and m_choice.
LocalSongPicker::LocalSongPicker(QList<SongEntity_c> songs, SongPickOptions options, QObject *parent)
    : QObject(parent)
    , m_all(std::move(songs))
    , m_opt(std::move(options))
    , m_loadInfo(m_opt.loadInfo)
    , m_choice(m_opt.multiple, m_opt.startSongs, &LocalSongPicker::markKey)
{
    // "chosen" must stay third, as marksChanged refreshes it by its offset of 2.
    QList<MyListRole_c<SongEntity_c>> roles{
        {"name", [](const SongEntity_c &s) { return QVariant(s.name); }},
        {"artist", [](const SongEntity_c &s) { return QVariant(s.artist); }},
        {"chosen", [this](const SongEntity_c &s) { return QVariant(isChosen(s)); }},
    };
    m_rows = new MyRecordListModel<SongEntity_c>(std::move(roles), this);
    m_rows->setItems(m_all);
}

std::optional<QString> LocalSongPicker::markKey(const SongEntity_c &song)
{
    const auto source = song.tryGetAudioSrc(0);
    if (!source)
        return std::nullopt;
    // kind and path only: the editor's song names its file without the size or the
    // duration that the library's song carries
    return source->info->typeStr() + u'\n' + source->src;
}

bool LocalSongPicker::isChosen(const SongEntity_c &song) const
{
    return m_choice.isChosen(song);
}

void LocalSongPicker::marksChanged()
{
    // All rows are refreshed because one tap can change others: in single choice, the row chosen
    // before loses its mark.
    if (m_rows->size() > 0)
        m_rows->rowsLookChanged(0, m_rows->size() - 1, MyListModel::FirstItemRole + 2);
    emit changed();
}

void LocalSongPicker::setLoadInfo(bool on)
{
    // An unchanged value sends no signal, so a QML binding that writes back cannot loop.
    if (on == m_loadInfo)
        return;
    m_loadInfo = on;
    emit changed();
}

QString LocalSongPicker::countText() const
{
    return m_choice.countText();
}

bool LocalSongPicker::allShownChosen() const
{
    return m_choice.allChosen(m_rows->size());
}

QString LocalSongPicker::allButtonText() const
{
    return m_choice.allButtonText(m_rows->size());
}

QVariantList LocalSongPicker::chosenRows() const
{
    QVariantList out;
    for (const SongEntity_c &s : m_choice.chosen())
        out << QVariantMap{{QStringLiteral("name"), s.name}, {QStringLiteral("artist"), s.artist}};
    return out;
}

void LocalSongPicker::search(const QString &text)
{
    // Filters the full list each time, so a shorter text brings rows back. Songs chosen earlier
    // stay chosen while hidden.
    m_rows->setItems(WvnSongListRules::searchSongs(m_all, text));
    emit changed();
}

void LocalSongPicker::tap(int row)
{
    if (row < 0 || row >= m_rows->size())
        return;
    // A tap is refused only for a song without a source, which has no key to mark.
    if (!m_choice.tap(m_rows->at(row))) {
        MyPopup::showSWinToast(QStringLiteral("这首歌曲不可用"));
        return;
    }
    marksChanged();
}

void LocalSongPicker::allTap()
{
    // Works on the rows shown but replaces the whole choice, so songs chosen under another search
    // text drop out.
    m_choice.toggleAll(m_rows->items());
    marksChanged();
}

void LocalSongPicker::removeChosen(int index)
{
    m_choice.removeAt(index);
    marksChanged();
}

int LocalSongPicker::firstChosenRow() const
{
    if (m_choice.chosen().isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("还没有选择歌曲"));
        return -1;
    }
    for (int i = 0; i < m_rows->size(); ++i)
        if (isChosen(m_rows->at(i)))
            return i;
    // Songs are chosen, but the search hides them all; no toast is shown in this case.
    return -1;
}

void LocalSongPicker::position()
{
    if (const int row = firstChosenRow(); row >= 0)
        emit scrollTo(row);
}

void LocalSongPicker::confirm()
{
    // With nothing chosen m_result stays unset, so the caller gets the same answer as from a
    // dismissed sheet.
    if (const auto chosen = m_choice.confirm())
        m_result = SongPickResult{*chosen, m_loadInfo};
    emit closeRequested();
}

void LocalSongPicker::showChosen()
{
    MyBottomSheetOptions options;
    options.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    options.contentProperties = {{QStringLiteral("picker"), QVariant::fromValue<QObject *>(this)}};
    detach(MySheets::showBottomSheet(QStringLiteral("已选择的歌曲"),
                                     WvnRoute_c::shellPage(QStringLiteral("LocalPickerChosenContent.qml")),
                                     std::move(options)),
           "LocalSongPicker.showChosen");
}

QCoro::Task<std::optional<SongPickResult>> LocalSongPicker::pick(const LocalLibrary *library, SongPickOptions options)
{
    // the songs are copied before the sheet opens: nothing here outlives the call
    QList<SongEntity_c> songs;
    if (library)
        songs = library->localSongsList.song;
    return pickFrom(std::move(songs), std::move(options));
}

SongPicker LocalSongPicker::over(LocalLibrary *library)
{
    // The returned function may outlive the library; the weak pointer then gives null and the
    // picker opens without songs.
    return [library = QPointer<LocalLibrary>(library)](SongPickOptions options) {
        return pick(library.data(), std::move(options));
    };
}

QCoro::Task<std::optional<SongPickResult>> LocalSongPicker::pickFrom(QList<SongEntity_c> songs, SongPickOptions options)
{
    auto *picker = new LocalSongPicker(std::move(songs), std::move(options), &MySheets::get());
    QPointer<LocalSongPicker> guard(picker);
    // The chosen songs' sheet carries the same "picker" property, so the title is needed to tell
    // the two apart.
    QObject::connect(picker, &LocalSongPicker::closeRequested, picker, [picker] {
        // the sheet that shows this picker, wherever it stands in the stack
        for (MySheet *s : MySheets::get().sheets())
            if (s->contentProperties().value(QStringLiteral("picker")).value<QObject *>() == picker
                && s->title() == QStringLiteral("选择本地歌曲"))
                MySheets::get().close(s);
    });
    MyBottomSheetOptions sheet;
    sheet.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    sheet.contentProperties = {{QStringLiteral("picker"), QVariant::fromValue<QObject *>(picker)}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("选择本地歌曲"),
        WvnRoute_c::shellPage(QStringLiteral("LocalSongPickerContent.qml")), std::move(sheet));
    co_await showing;
    std::optional<SongPickResult> result;
    if (guard) {
        result = guard->result();
        // Deferred deletion keeps the picker valid if the close resumes this coroutine while
        // confirm is still emitting.
        guard->deleteLater();
    }
    co_return result;
}
