#pragma once

#include "quillon/componets/global/list_store.h"
#include "store/playback/eq_presets.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>

class AudioStore;
class MySheet;

// The band editor's sheet: a copy of one band's gain, stepped and clamped to the
// equaliser's range; "确定" hands it on.
class WvnEqGainEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the equaliser page")
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString valueText READ valueText NOTIFY valueChanged)
public:
    WvnEqGainEditor(double gain, std::function<void(double)> onConfirm, QObject *parent = nullptr);

    double value() const { return m_value; }
    QString valueText() const;
    Q_INVOKABLE void step(double delta);
    Q_INVOKABLE void setTo(double gain);
    // The value typed on the text input page.
    Q_INVOKABLE void typeValue();
    QCoro::Task<> typeValueDo();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void confirm();

    QPointer<MySheet> sheet;

signals:
    void valueChanged();

private:
    double m_value;
    std::function<void(double)> m_onConfirm;
    AliveToken m_alive;
};

class WvnEqPresetSheet;

// The page "均衡器": the chosen preset's bands as gain bars, imported from and
// exported to text, the equaliser switch, and the presets' sheet. Every change of
// the bands reaches the player at once and is stored.
class MusicEQSettingPage : public QObject, public MyListAdapter {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MyListBaseStore *controller READ controller CONSTANT)
    Q_PROPERTY(QString presetName READ presetName NOTIFY presetsChanged)
    Q_PROPERTY(int chosenIndex READ chosenIndex NOTIFY presetsChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(QString helpText READ helpText CONSTANT)
public:
    // The audio store's equaliser is the one switched and fed; without it only the
    // stored presets change.
    explicit MusicEQSettingPage(AudioStore *audio, QObject *parent = nullptr);
    ~MusicEQSettingPage() override;

    MyListBaseStore *controller() const;
    QString presetName() const;
    int chosenIndex() const { return m_chosen; }
    bool enabled() const;
    static QString helpText();
    const QList<MyEQConfigPage_c> &presets() const { return m_presets; }
    const QList<MyEQConfigItem_c> &bands() const;
    // The stored list could not be read: the page does not write over it.
    bool holdsPagelist() const { return m_holdPagelist; }

    // The controller's initialising steps: the stored presets and the chosen one.
    Q_INVOKABLE void init();
    QCoro::Task<> initDo();
    Q_INVOKABLE void setEnable(bool on);
    // A new gain from a gain bar or the band editor.
    Q_INVOKABLE void setGain(int index, double gain);
    QCoro::Task<bool> setGainDo(int index, double gain);
    // The frequency editor of a band.
    Q_INVOKABLE void editFrequency(int index);
    QCoro::Task<> editFrequencyDo(int index);
    // The band editor of a band's gain bar.
    Q_INVOKABLE void editGain(int index, const QString &title);
    // The empty list's "添加频率".
    Q_INVOKABLE void addBands();
    Q_INVOKABLE void openPresets();

    QCoro::Task<bool> saveList(QList<MyEQConfigItem_c> bands);
    QCoro::Task<> showSelectPage();
    QCoro::Task<> showExport();
    static QCoro::Task<> showDetail(double gain, std::function<void(double)> onConfirm, QString title);

    // --- the band list's hooks
    MyListHooks_c hooks() const override;
    // a tap on a band's frequency
    void onItemTap(int index) override { editFrequency(index); }
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onAddTap() override;
    QString onRemoveDoItemTip(int index) override;
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onRemoveDo(QList<int> checks) override;
    QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit) override;
    QCoro::Task<bool> onEditSave(bool isChange) override;

signals:
    void presetsChanged();
    void enabledChanged();

private:
    friend class WvnEqPresetSheet;
    void setBands(QList<MyEQConfigItem_c> bands, bool doUpdate = true);
    QCoro::Task<bool> writePagelist();

    std::unique_ptr<MyListStore<MyEQConfigItem_c>> m_list;
    QList<MyEQConfigPage_c> m_presets = MyEQConfigPage_c::builtIn();
    QStringList m_kept; // stored entries that could not be read, written back as they are
    bool m_holdPagelist = false;
    int m_chosen = 0;
    QPointer<AudioStore> m_audio;
    AliveToken m_alive;
};

// The sheet "选择均衡器配置": the page's presets as a list to choose, rename, add,
// reorder and remove.
class WvnEqPresetSheet : public QObject, public MyListAdapter {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the equaliser page")
    Q_PROPERTY(MyListBaseStore *controller READ controller CONSTANT)
public:
    explicit WvnEqPresetSheet(MusicEQSettingPage *page, QObject *parent = nullptr);
    ~WvnEqPresetSheet() override;

    MyListBaseStore *controller() const;
    const QList<MyEQConfigPage_c> &presets() const;
    Q_INVOKABLE void rename(int index);
    QCoro::Task<> renameDo(int index);

    QPointer<MySheet> sheet;

    // --- hooks
    MyListHooks_c hooks() const override;
    bool selected(int index) override;
    void onItemTap(int index) override;
    void onPositionTap() override;
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onAddTap() override;
    QString onRemoveDoItemTip(int index) override;
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onRemoveDo(QList<int> checks) override;
    QCoro::Task<bool> onEditSave(bool isChange) override;

private:
    QPointer<MusicEQSettingPage> m_page;
    std::unique_ptr<MyListStore<MyEQConfigPage_c>> m_list;
    AliveToken m_alive;
};
