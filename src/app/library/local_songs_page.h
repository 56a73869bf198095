#pragma once

#include "app/library/local_songs.h"
#include "app/library/local_scan_sheet.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

class IFileShell;
class LocalLibrary;
class PlaylistStore;

// The desktop's folder dialog (not modal, awaited) and file manager.
IFileShell &desktopFileShell();

// The state of the page "本地歌曲", made by its route: the page's logic over the local
// library it is given, or, for people to look at, over generated songs of its own.
class WvnLocalSongsPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(WvnLocalSongs *view READ view NOTIFY viewChanged)
    Q_PROPERTY(QString tip READ tip NOTIFY tipChanged)
public:
    // Shows `library`, playing in `queue`.
    WvnLocalSongsPage(LocalLibrary *library, PlaylistStore *queue, QObject *parent = nullptr);
    ~WvnLocalSongsPage() override;


    WvnLocalSongs *view() const { return m_view.get(); }
    QString tip() const { return LocalSongsTip::get().text(); }

    // Makes the page's logic: over `demoSongs` generated songs when above 0, opening `tab`.
    Q_INVOKABLE void init(int demoSongs = 0, int tab = 0);
    // A new opening of the scan sheet, owned by this page.
    Q_INVOKABLE WvnLocalScanSheet *newScanSheet();
    Q_INVOKABLE void close();
    // The text-input page for a folder typed by hand; an accepted path goes first in
    // the sheet's folders (or left-out locations).
    Q_INVOKABLE void typePath(WvnLocalScanSheet *sheet, bool ignore);

    // Songs with folders, artists and albums, for the demonstration route.
    static QList<SongEntity_c> demoSongs(int n);

signals:
    void viewChanged();
    void tipChanged();

private:
    QPointer<LocalLibrary> m_library;
    QPointer<PlaylistStore> m_queue;
    std::unique_ptr<LocalLibrary> m_demo;
    std::unique_ptr<WvnLocalSongs> m_view;
};
