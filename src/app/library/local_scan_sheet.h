#pragma once

#include "entity/local_file_config.h"
#include "quillon/util/async.h"
#include "quillon/util/event.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class LocalLibrary;
class WvnLocalSongs;

// One opening of the scan sheet: the folders to scan and to leave out (changed in the
// configuration at once), the switches (written into it when the scan starts), and
// the scan itself, which goes on after the sheet closed.
class WvnLocalScanSheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ignoreSmall READ ignoreSmall WRITE setIgnoreSmall NOTIFY changed)
    Q_PROPERTY(bool incremental READ incremental WRITE setIncremental NOTIFY changed)
    Q_PROPERTY(bool calcHash READ calcHash WRITE setCalcHash NOTIFY changed)
    Q_PROPERTY(bool findBySoft READ findBySoft NOTIFY changed)
    Q_PROPERTY(QString pathsTip READ pathsTip NOTIFY changed)
    Q_PROPERTY(QStringList paths READ paths NOTIFY changed)
    Q_PROPERTY(QStringList ignorePaths READ ignorePaths NOTIFY changed)
    Q_PROPERTY(bool scanning READ scanning NOTIFY progressChanged)
    Q_PROPERTY(qint64 filesSeen READ filesSeen NOTIFY progressChanged)
    Q_PROPERTY(qint64 filesToProbe READ filesToProbe NOTIFY progressChanged)
    Q_PROPERTY(qint64 filesProbed READ filesProbed NOTIFY progressChanged)
public:
    static constexpr double smallLimit = 512000.0;

    WvnLocalScanSheet(LocalLibrary *library, WvnLocalSongs *view, QObject *parent = nullptr);

    bool ignoreSmall() const { return m_ignoreSmall; }
    void setIgnoreSmall(bool on);
    bool incremental() const { return m_incremental; }
    void setIncremental(bool on);
    bool calcHash() const { return m_hash == SongHashCalcType_e::Increment; }
    void setCalcHash(bool on);
    bool findBySoft() const { return m_find == WvnLocalFileFindType_e::BySoft; }
    // The line under an empty list of folders: what a scan without folders walks here.
    QString pathsTip() const;
    QStringList paths() const;
    QStringList ignorePaths() const;
    bool scanning() const;
    qint64 filesSeen() const;
    qint64 filesToProbe() const;
    qint64 filesProbed() const;

    // "添加目录": the system's folder picker; a second tap within 2 s offers advice.
    Q_INVOKABLE void addFolder(bool ignore = false);
    QCoro::Task<bool> addFolderDo(bool ignore);
    // The manual entry's check: the toast text, empty when the path is accepted.
    Q_INVOKABLE QString checkManualPath(const QString &text) const;
    // An accepted path goes first in its list.
    Q_INVOKABLE bool addPath(const QString &path, bool ignore = false);
    Q_INVOKABLE void removePath(int index, bool ignore = false);
    // "扫描": writes the switches, starts the scan and asks the sheet to close.
    Q_INVOKABLE void scan();
    QCoro::Task<bool> scanDo();
    // The sheet closed, however it closed: the configuration is saved.
    Q_INVOKABLE void closed();

signals:
    void changed();
    void progressChanged();
    void closeRequested();
    // the view opens the text-input page for a path typed by hand
    void manualEntryRequested(bool ignore);

private:
    QPointer<LocalLibrary> m_library;
    QPointer<WvnLocalSongs> m_view;
    bool m_ignoreSmall = false;
    bool m_incremental = true;
    SongHashCalcType_e m_hash = SongHashCalcType_e::None;
    WvnLocalFileFindType_e m_find = WvnLocalFileFindType_e::BySoft;
    std::unique_ptr<MyEventRepeat_c> m_repeat;
    AliveToken m_alive;
};
