#pragma once

#include "app/songedit/song_choice.h"
#include "app/songedit/song_editor.h"
#include "quillon/componets/global/list_model.h"

#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

class LocalLibrary;

// The local song picker ("选择本地歌曲") over the local library's songs: search, the
// chosen marks keyed by the kind and path of each song's first source, single or multiple
// choice, select all over the rows shown, the chosen songs' own list, and the
// information switch. LocalSongPickerContent.qml lays it out.
class LocalSongPicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by LocalSongPicker::pick")
    Q_PROPERTY(QAbstractItemModel *rows READ rowsModel CONSTANT)
    Q_PROPERTY(bool multiple READ multiple CONSTANT)
    Q_PROPERTY(bool enableCheckLoadInfo READ enableCheckLoadInfo CONSTANT)
    Q_PROPERTY(bool loadInfo READ loadInfo WRITE setLoadInfo NOTIFY changed)
    Q_PROPERTY(int chosenCount READ chosenCount NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString allButtonText READ allButtonText NOTIFY changed)
    Q_PROPERTY(bool allButtonHighlighted READ allButtonHighlighted NOTIFY changed)
    Q_PROPERTY(QVariantList chosenRows READ chosenRows NOTIFY changed)
public:
    LocalSongPicker(QList<SongEntity_c> songs, SongPickOptions options, QObject *parent = nullptr);

    // The mark's key of a song: its first source's kind and path; none without a source.
    static std::optional<QString> markKey(const SongEntity_c &song);

    QAbstractItemModel *rowsModel() const { return m_rows; }
    const QList<SongEntity_c> &shown() const { return m_rows->items(); }
    bool multiple() const { return m_opt.multiple; }
    bool enableCheckLoadInfo() const { return m_opt.enableCheckLoadInfo; }
    bool loadInfo() const { return m_loadInfo; }
    void setLoadInfo(bool on);
    const QList<SongEntity_c> &chosen() const { return m_choice.chosen(); }
    int chosenCount() const { return int(m_choice.chosen().size()); }
    QString countText() const;
    bool allShownChosen() const;
    QString allButtonText() const;
    bool allButtonHighlighted() const { return allShownChosen(); }
    QVariantList chosenRows() const;
    bool isChosen(const SongEntity_c &song) const;

    // The rows shown: the songs that match the text (all for an empty one).
    Q_INVOKABLE void search(const QString &text);
    Q_INVOKABLE void tap(int row);
    Q_INVOKABLE void allTap();
    // The chosen list's "subtract" button.
    Q_INVOKABLE void removeChosen(int index);
    // The position button: the first chosen row shown, -1 (with the toast) when none.
    Q_INVOKABLE int firstChosenRow() const;
    // The button itself: the list scrolls to that row.
    Q_INVOKABLE void position();
    // "确定": the chosen songs become the result (none when nothing is chosen); closes.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void showChosen();
    std::optional<SongPickResult> result() const { return m_result; }

    // The picker's one entry: opens the sheet over the library's songs (none: no songs)
    // and gives the chosen songs in the order chosen, or none.
    static QCoro::Task<std::optional<SongPickResult>> pick(const LocalLibrary *library, SongPickOptions options);
    // That entry over `library`, as the editor and the imports ask for a picker.
    static SongPicker over(LocalLibrary *library);
    // The same over the songs given.
    static QCoro::Task<std::optional<SongPickResult>> pickFrom(QList<SongEntity_c> songs, SongPickOptions options);

signals:
    void changed();
    void closeRequested();
    void scrollTo(int row);

private:
    void marksChanged();

    QList<SongEntity_c> m_all;
    SongPickOptions m_opt;
    bool m_loadInfo = false;
    SongChoice m_choice;
    MyRecordListModel<SongEntity_c> *m_rows = nullptr;
    std::optional<SongPickResult> m_result;
};
