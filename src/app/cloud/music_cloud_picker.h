#pragma once

#include "app/cloud/music_cloud_choice.h"
#include "app/cloud/music_cloud_list.h"
#include "app/songedit/chosen_songs_sheet.h"

#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>
#include <memory>
#include <optional>

// "选择音乐云盘歌曲": the cloud list with a choice of one song or several, the
// import switch, select all and the search; "确定" gives the chosen songs.
class WvnMusicCloudPicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showSelectMusicCloudSong")
    Q_PROPERTY(WvnMusicCloudList *cloud READ cloud CONSTANT)
    Q_PROPERTY(bool multiple READ multiple CONSTANT)
    Q_PROPERTY(bool enableCheckLoadInfo READ enableCheckLoadInfo CONSTANT)
    Q_PROPERTY(bool loadInfo READ loadInfo WRITE setLoadInfo NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString allText READ allText NOTIFY changed)
    Q_PROPERTY(bool allChosen READ allChosen NOTIFY changed)
public:
    struct Options {
        bool enableCheckLoadInfo = true;
        bool multiple = false;
        bool *reDoLoadInfo = nullptr; // the caller's holder of the import switch
        QList<SongEntity_c> startSongs;
    };

    WvnMusicCloudPicker(WvnMusicCloudList::Stores stores, Options options, bool autoInit = true,
                        QObject *parent = nullptr);
    ~WvnMusicCloudPicker() override;

    WvnMusicCloudList *cloud() const { return m_list.get(); }
    MusicCloudChoice &choice() { return m_choice; }
    bool multiple() const { return m_choice.multiple(); }
    bool enableCheckLoadInfo() const { return m_options.enableCheckLoadInfo; }
    bool loadInfo() const { return m_loadInfo; }
    void setLoadInfo(bool on);
    QString countText() const { return m_choice.countText(); }
    QString allText() const { return m_choice.allButtonText(m_list->list()->count()); }
    bool allChosen() const { return m_choice.allChosen(m_list->list()->count()); }

    Q_INVOKABLE void tapRow(int index);
    // "已选择的歌曲": the chosen songs in selection mode; what it drops is unmarked here.
    Q_INVOKABLE void showChosen();
    // The sheet's rows (keyed by their place in the choice) and what it leaves.
    QList<ChosenSong_c> chosenSongs() const;
    void keepChosen(const QList<ChosenSong_c> &remaining);
    Q_INVOKABLE void toggleAll();
    Q_INVOKABLE void search(const QString &text);
    // "确定": the result is taken and the sheet closes.
    Q_INVOKABLE void confirm();
    const std::optional<QList<SongEntity_c>> &result() const { return m_result; }

    static QCoro::Task<std::optional<QList<SongEntity_c>>> showSelectMusicCloudSong(WvnMusicCloudList::Stores stores,
                                                                                   Options options);
    // The sheet over generated files with three chosen (and "已选择的歌曲" over it with
    // `chosen`), for people to look at; nothing is sent.
    static void showDemo(bool chosen = false);

signals:
    void changed();
    void closeRequested();

private:
    Options m_options;
    MusicCloudChoice m_choice;
    std::unique_ptr<WvnMusicCloudList> m_list;
    bool m_loadInfo = false;
    std::optional<QList<SongEntity_c>> m_result;
};
