#pragma once

#include "entity/playlist_entity.h"
#include "entity/script_entity.h"
#include "quillon/util/async.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <optional>

struct AppStores;
class AudioStore;
class MyRoute_c;
class WvnScriptManager;

Q_DECLARE_METATYPE(ScriptItem_c)

// The task sheet "自动任务" over one song's or one list's tasks. It edits its own deep
// copies: the owner's record changes only when the sheet is confirmed and its caller
// saves. Tasks of another person's list are shown, not edited, with the switch that
// lets them run.
class WvnScriptSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the task views")
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool foreign READ foreign CONSTANT)
    Q_PROPERTY(bool allowed READ allowed NOTIFY changed)
public:
    // `scripts` keeps which foreign lists may run; the add and edit pages open on `navigator`.
    WvnScriptSheet(ScriptEntity_c record, ScriptType_e kind, WvnScriptManager *scripts, MyRoute_c *navigator,
                   qint64 pid = 0, bool foreign = false, QObject *parent = nullptr);

    static QCoro::Task<std::optional<ScriptEntity_c>> showForSong(const AppStores &stores, ScriptEntity_c record);
    // another person's service list is shown without editing
    static QCoro::Task<std::optional<ScriptEntity_c>> showForPlaylist(const AppStores &stores, ScriptEntity_c record,
                                                                      PlaylistEntity_c list);
    // Opens the sheet and waits for it; the new record when confirmed (never for a foreign list).
    static QCoro::Task<std::optional<ScriptEntity_c>> show(std::unique_ptr<WvnScriptSheet> sheet);

    QVariantList rows() const;
    bool foreign() const { return m_foreign; }
    bool allowed() const;
    const QList<ScriptItem_c> &tasks() const;

    Q_INVOKABLE void add();
    Q_INVOKABLE void edit(int row);
    Q_INVOKABLE void remove(int row);
    Q_INVOKABLE void setAllowed(bool on);
    Q_INVOKABLE void confirm();
    QCoro::Task<> addDo();
    QCoro::Task<> editDo(int row);
    std::optional<ScriptEntity_c> result() const { return m_result; }

signals:
    void changed();

private:
    struct Entry {
        quint64 id;
        ScriptItem_c item;
    };
    ScriptEntity_c m_record;
    ScriptType_e m_kind;
    qint64 m_pid;
    bool m_foreign;
    QList<Entry> m_entries;
    quint64 m_nextId = 1;
    std::optional<ScriptEntity_c> m_result;
    QPointer<WvnScriptManager> m_scripts;
    QPointer<MyRoute_c> m_navigator;
    mutable QList<ScriptItem_c> m_tasksCache;
};

// The add and edit pages ("/script/addscript", "/script/editscript"): a task kind and
// its trigger and work lists, each added through a picker. The edit page works on the
// copy it was given and hands the changed task back.
class WvnScriptEditPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QVariant routeArgument READ routeArgument WRITE setRouteArgument)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(QVariantList conditionRows READ conditionRows NOTIFY changed)
    Q_PROPERTY(QVariantList workRows READ workRows NOTIFY changed)
public:
    // The time sheets read `audio`'s player; a text is asked on `navigator`.
    WvnScriptEditPage(AudioStore *audio, MyRoute_c *navigator, QObject *parent = nullptr);

    QVariant routeArgument() const { return m_argument; }
    // add: a ScriptType_e code (anything else is Song); edit: the task to change
    void setRouteArgument(const QVariant &argument);
    bool editing() const { return m_editing; }
    void setEditing(bool on);
    QString title() const;
    QString buttonText() const;
    QVariantList conditionRows() const;
    QVariantList workRows() const;
    const ScriptItem_c &item() const { return m_item; }

    Q_INVOKABLE void addCondition();
    Q_INVOKABLE void addWork();
    Q_INVOKABLE void removeCondition(int row);
    Q_INVOKABLE void removeWork(int row);
    // Toasts what is missing, else hands the task back (done).
    Q_INVOKABLE void submit();
    QCoro::Task<> addConditionDo();
    QCoro::Task<> addWorkDo();

signals:
    void changed();
    void done(const QVariant &result);

private:
    QVariant m_argument;
    bool m_editing = false;
    ScriptItem_c m_item;
    QPointer<AudioStore> m_audio;
    QPointer<MyRoute_c> m_navigator;
    AliveToken m_alive;
};

// The pickers and the small editors of the triggers' and works' data; the time sheet
// reads `audio`'s player, the text is asked on `navigator` (none: no text).
namespace WvnScriptPickers {
QCoro::Task<std::optional<ScriptCondition_c>> showSelectCondition(QList<ScriptConditionType_e> kinds, ScriptType_e task,
                                                                  AudioStore *audio);
QCoro::Task<std::optional<ScriptWork_c>> showSelectWork(QList<ScriptWorkType_e> kinds, AudioStore *audio,
                                                        MyRoute_c *navigator);
// The data an editor gives for a kind: none when it was left without a value.
QCoro::Task<std::optional<Json>> editCondition(ScriptConditionType_e kind, AudioStore *audio);
QCoro::Task<std::optional<Json>> editWork(ScriptWorkType_e kind, AudioStore *audio, MyRoute_c *navigator);
QCoro::Task<std::optional<qint64>> pickTime(QString title, AudioStore *audio);
QCoro::Task<std::optional<QString>> pickText(MyRoute_c *navigator);
} // namespace WvnScriptPickers

// The time sheet of a Seek trigger or work: the wheels, or the player's position now.
class WvnScriptTimeSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the pickers")
public:
    explicit WvnScriptTimeSheet(AudioStore *audio, QObject *parent = nullptr);
    Q_INVOKABLE void setWheels(int seconds) { m_ms = qint64(seconds) * 1000; }
    Q_INVOKABLE void usePlayerPosition();
    Q_INVOKABLE void confirm();
    std::optional<qint64> result;
    qint64 playerPositionMs() const;

private:
    QPointer<AudioStore> m_audio;
    qint64 m_ms = 0;
};

// The volume (percent, 0 .. 130) and speed (0.25 .. 3) editors: five buttons over one value.
class WvnScriptStepSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the pickers")
    Q_PROPERTY(QString valueText READ valueText NOTIFY changed)
    Q_PROPERTY(bool speed READ speed CONSTANT)
public:
    explicit WvnScriptStepSheet(bool speed, QObject *parent = nullptr);
    bool speed() const { return m_speed; }
    double value() const { return m_value; }
    QString valueText() const;
    // -2 big down, -1 small down, 0 back to the start value, 1 small up, 2 big up
    Q_INVOKABLE void step(int which);
    Q_INVOKABLE void confirm();
    std::optional<Json> result;

signals:
    void changed();

private:
    bool m_speed;
    double m_value;
};

// Sample states of the task sheets for their gallery pages ("/dev/sheets/script…"),
// made once, for people to look at.
namespace WvnScriptGallery {
QObject *taskSheet();
QObject *timeSheet();
QObject *volumeSheet();
// a task with a few triggers and works, for the edit page's gallery route
QVariant sampleTask();
} // namespace WvnScriptGallery
